import { afterEach, describe, expect, it, vi } from 'vitest';
import type { StockLevel, StockMovement } from '../../api';
import {
  levelFigures,
  localMonth,
  lowStockRows,
  monthFigures,
  movementsCsv,
  movementsFileName,
  reorderCost,
  shortage,
  shownLevels,
  shownMovements,
  stockBarFill,
} from './stockFigures';

function level(id: number, name: string, stock: number, threshold: number, extra: Partial<StockLevel> = {}): StockLevel {
  return {
    id,
    name,
    sku: null,
    stock_quantity: stock,
    low_stock_threshold: threshold,
    unit: 'pcs',
    category_name: null,
    price: 0,
    cost_price: 0,
    ...extra,
  };
}

function movement(id: number, createdAt: string, change: number, extra: Partial<StockMovement> = {}): StockMovement {
  return {
    id,
    product_id: 1,
    product_name: 'Cola',
    sku: null,
    type: 'adjustment',
    quantity_change: change,
    reason: null,
    user_id: 1,
    user_name: 'Asha Admin',
    created_at: createdAt,
    ...extra,
  };
}

describe('stock levels', () => {
  it.each([
    [4, 0, 100],
    [-2, 5, 0],
    [45, 10, 100],
    [15, 10, 50],
    [10, 10, 33],
  ])('stock %d with alert %d fills %d%%', (stock, threshold, fill) => {
    expect(stockBarFill(level(1, 'x', stock, threshold))).toBe(fill);
  });

  it('counts healthy, low and out and adds up the values', () => {
    const levels = [
      level(1, 'Out', 0, 10, { cost_price: 5, price: 8 }),
      level(2, 'Low', 10, 10, { cost_price: 2, price: 3 }),
      level(3, 'Ok', 4, 0, { cost_price: 1.5, price: 2 }),
      level(4, 'Neg', -2, 5, { cost_price: 1, price: 1 }),
    ];
    expect(levelFigures(levels)).toEqual({
      total: 4,
      healthy: 1,
      low: 1,
      out: 2,
      costValue: 0 + 20 + 6 - 2,
      retailValue: 0 + 30 + 8 - 2,
    });
  });

  it('filters out-of-stock rows and searches name, SKU and category in lower case', () => {
    const levels = [
      level(1, 'Basmati Rice', 0, 10, { sku: 'RICE-5', category_name: 'Grocery' }),
      level(2, 'Cola', 30, 10, { category_name: 'Drinks' }),
      level(3, 'Soap', -1, 5),
    ];
    expect(shownLevels(levels, 'out', '').map((l) => l.id)).toEqual([1, 3]);
    expect(shownLevels(levels, 'all', 'rice-').map((l) => l.id)).toEqual([1]);
    expect(shownLevels(levels, 'all', 'DRINK').map((l) => l.id)).toEqual([2]);
    expect(shownLevels(levels, 'low', '').map((l) => l.id)).toEqual([1, 2, 3]);
  });

  it('orders low stock with out rows first, then emptiest first, keeping ties in loaded order', () => {
    const levels = [
      level(1, 'A half', 5, 10),
      level(2, 'B out', 0, 10),
      level(3, 'C full', 12, 10),
      level(4, 'D at level', 10, 10),
      level(5, 'E tenth', 1, 10),
      level(6, 'F out too', -3, 10),
      level(7, 'G half', 2, 4),
      level(8, 'H zero alert', 0, 0),
    ];
    expect(lowStockRows(levels).map((l) => l.id)).toEqual([6, 2, 8, 5, 1, 7, 4]);
  });

  it('gives a row at its alert level no shortage', () => {
    const atLevel = level(1, 'x', 10, 10, { cost_price: 7 });
    const below = level(2, 'y', 4, 10, { cost_price: 2.5 });
    expect([shortage(atLevel), reorderCost(atLevel)]).toEqual([0, 0]);
    expect([shortage(below), reorderCost(below)]).toEqual([6, 15]);
  });
});

afterEach(() => {
  vi.unstubAllEnvs();
});

describe('stock log', () => {
  it('counts this month by the stored text and the local month', () => {
    const rows = [
      movement(1, '2026-04-01 08:00:00', 5),
      movement(2, '2026-04-02 09:00:00', -3),
      movement(3, '2026-03-31 23:30:00', 7),
      movement(4, '2026-04-03 10:00:00', -1.5),
    ];
    expect(monthFigures(rows, '2026-04')).toEqual({ count: 3, added: 5, removed: 4.5 });
    expect(localMonth(new Date(2026, 0, 15))).toBe('2026-01');
  });

  it('puts a row in the local month of its stored UTC time', () => {
    // India is 5½ hours ahead: 18:30 UTC on the last of a month is the next month's first minute.
    vi.stubEnv('TZ', 'Asia/Kolkata');
    const rows = [
      movement(1, '2026-03-31 18:30:00', 5),
      movement(2, '2026-03-31 18:29:59', 7),
      movement(3, '2026-04-30 18:30:00', -1),
    ];
    expect(monthFigures(rows, '2026-04')).toEqual({ count: 1, added: 5, removed: 0 });
    expect(movementsCsv(rows).split('\n')[1].split(',')[0]).toBe('"2026-04-01 00:00"');
  });

  it('searches product name and SKU only', () => {
    const rows = [
      movement(1, '2026-04-01 08:00:00', 1, { product_name: 'Cola', sku: 'DRK-1' }),
      movement(2, '2026-04-01 08:00:00', 1, { product_name: 'Rice', reason: 'cola spill' }),
    ];
    expect(shownMovements(rows, 'drk').map((r) => r.id)).toEqual([1]);
    expect(shownMovements(rows, 'COLA').map((r) => r.id)).toEqual([1]);
    expect(shownMovements(rows, '').map((r) => r.id)).toEqual([1, 2]);
  });

  it('exports the shown rows as CSV', () => {
    const rows = [
      movement(1, '2026-04-01T08:05:09', 3, { sku: 'DRK-1', type: 'purchase', reason: 'Supplier "A"' }),
      movement(2, '2026-04-01 09:10:00', -1.5, { product_name: 'Rice', reason: null, type: 'sale' }),
    ];
    expect(movementsCsv(rows)).toBe(
      'Date,Product,SKU,Type,Qty Change,Reason,User\n' +
        '"2026-04-01 08:05","Cola","DRK-1","purchase","3","Supplier ""A""","Asha Admin"\n' +
        '"2026-04-01 09:10","Rice","","sale","-1.5","","Asha Admin"',
    );
    expect(movementsFileName(new Date(Date.UTC(2026, 3, 1, 23, 0)))).toBe('inventory-adjustments-2026-04-01.csv');
  });
});
