import { render, screen } from '@testing-library/react';
import { MemoryRouter } from 'react-router-dom';
import { describe, expect, it } from 'vitest';
import type { StockLevel } from '../../api';
import { LowStockTab } from './LowStockTab';
import { levelFigures, lowStockRows } from './stockFigures';

const level = (id: number, stock: number, threshold: number, cost: number): StockLevel => ({
  id,
  name: `Item ${id}`,
  sku: `SKU-${id}`,
  stock_quantity: stock,
  low_stock_threshold: threshold,
  unit: 'kg',
  category_name: 'Grocery',
  price: cost * 2,
  cost_price: cost,
});

describe('low-stock tab', () => {
  it('shows the reorder value in paise on its card, as the rows add it up', () => {
    // 2.5 kg short at 4.50 and 0.125 kg short at 2.00: 11.25 + 0.25.
    const levels = [level(1, 7.5, 10, 4.5), level(2, 0.875, 1, 2)];
    render(
      <MemoryRouter>
        <LowStockTab figures={levelFigures(levels)} rows={lowStockRows(levels)} currency="₹" onAdjust={() => {}} />
      </MemoryRouter>,
    );
    expect(document.querySelector('[data-label="Est. Reorder Value"]')?.textContent).toBe('₹11.50');
    expect(screen.getByText('11.25')).toBeTruthy();
  });
});
