import { fireEvent, screen, waitFor, within } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import type { StockLevel } from '../../api';
import { installFakeBackend, type FakeBackend } from '../../testing/fakeBackend';
import { renderScreen } from '../../testing/renderScreen';
import { InventoryPage } from './InventoryPage';

const manager = { id: 7, username: 'meera', full_name: 'Meera Iyer', role: 'manager', is_active: true };

const rice: StockLevel = {
  id: 11,
  name: 'Basmati Rice',
  sku: 'RICE-5',
  stock_quantity: 3,
  low_stock_threshold: 10,
  unit: 'kg',
  category_name: 'Grocery',
  price: 90,
  cost_price: 70,
};

let backend: FakeBackend;

beforeEach(() => {
  sessionStorage.setItem('pos_token', 'tok');
  backend = installFakeBackend({
    settings_get_all: () => ({ setup_completed: 'true', currency_symbol: '₹' }),
    auth_get_session: ({ token }) => ({ success: true, user: manager, token, error: null }),
    inventory_get_levels: () => [rice],
    inventory_get_movements: () => [],
    inventory_adjust: () => null,
    categories_get_all: () => [],
    settings_set: () => null,
  });
});

afterEach(() => {
  backend.remove();
  sessionStorage.clear();
});

function renderPage() {
  renderScreen(<InventoryPage />);
}

async function openAdjustment() {
  renderPage();
  await screen.findByText('Basmati Rice');
  fireEvent.click(screen.getByRole('button', { name: 'Adjust Stock' }));
  return screen.getByRole('dialog');
}

describe('stock adjustment from the inventory screen', () => {
  it('sends the typed quantity with its sign, whatever the type, and a null reason when empty', async () => {
    const dialog = await openAdjustment();
    expect(within(dialog).getByText('Basmati Rice')).toBeTruthy();
    const apply = within(dialog).getByRole('button', { name: 'Apply' }) as HTMLButtonElement;
    expect(apply.disabled).toBe(true);

    fireEvent.change(within(dialog).getByLabelText('Quantity'), { target: { value: '0' } });
    expect(apply.disabled).toBe(true);
    fireEvent.change(within(dialog).getByLabelText('Quantity'), { target: { value: '-5' } });
    expect(apply.disabled).toBe(false);
    const levelLoads = backend.callsOf('inventory_get_levels').length;
    fireEvent.click(apply);

    await waitFor(() => expect(backend.callsOf('inventory_adjust')).toHaveLength(1));
    expect(backend.callsOf('inventory_adjust')[0]).toEqual({
      data: { product_id: 11, adjustment_type: 'purchase', quantity_change: -5, reason: null, user_id: 7 },
    });
    await waitFor(() => expect(backend.callsOf('inventory_get_levels').length).toBe(levelLoads + 1));
    await waitFor(() => expect(screen.queryByRole('dialog')).toBeNull());
  });

  it('keeps the dialog and its entries when the adjustment fails', async () => {
    backend.set('inventory_adjust', () => {
      throw 'FOREIGN KEY constraint failed';
    });
    const dialog = await openAdjustment();
    fireEvent.change(within(dialog).getByLabelText('Quantity'), { target: { value: '4' } });
    fireEvent.change(within(dialog).getByLabelText('Reason (optional)'), { target: { value: 'recount' } });
    fireEvent.click(within(dialog).getByRole('button', { name: 'Apply' }));
    await waitFor(() => expect(backend.callsOf('settings_set')).toHaveLength(1));
    expect(screen.getByRole('dialog')).toBeTruthy();
    expect((within(dialog).getByLabelText('Reason (optional)') as HTMLInputElement).value).toBe('recount');
    await waitFor(() =>
      expect(backend.callsOf('settings_set')).toContainEqual({
        key: 'last_frontend_error',
        value: '[unhandledrejection] FOREIGN KEY constraint failed',
      }),
    );
  });
});
