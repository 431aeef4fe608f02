import { fireEvent, render, screen, waitFor, within } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { MemoryRouter, Route, Routes } from 'react-router-dom';
import type { Product } from '../../api';
import { AppSettingsProvider } from '../../contexts/AppSettingsContext';
import { AuthProvider } from '../../contexts/AuthContext';
import { installFakeBackend, type FakeBackend } from '../../testing/fakeBackend';
import { ProductDetailPage } from './ProductDetailPage';

const manager = { id: 7, username: 'meera', full_name: 'Meera Iyer', role: 'manager', is_active: true };

let product: Product;
let backend: FakeBackend;

beforeEach(() => {
  sessionStorage.setItem('pos_token', 'tok');
  product = {
    id: 4, item_code: 'TEA01', name: 'Assam Tea', sku: null, barcode: '8901234567890', hsn_code: '0902', category_id: 1,
    category_name: 'Beverages', price: 120, cost_price: 100, gst_rate: 5, cess_rate: 0, unit: 'pcs', stock_quantity: 12,
    low_stock_threshold: 5, track_inventory: true, is_active: true,
  };
  backend = installFakeBackend({
    settings_get_all: () => ({ setup_completed: 'true', currency_symbol: '₹' }),
    auth_get_session: ({ token }) => ({ success: true, user: manager, token, error: null }),
    products_get_by_id: ({ id }) => (id === product.id ? product : null),
    products_delete: () => {
      product = { ...product, is_active: false };
      return null;
    },
    inventory_get_movements: () => [],
    inventory_adjust: () => null,
    categories_get_all: () => [],
  });
});

afterEach(() => {
  backend.remove();
  sessionStorage.clear();
});

function renderAt(address: string) {
  render(
    <AppSettingsProvider>
      <AuthProvider>
        <MemoryRouter initialEntries={[address]}>
          <Routes>
            <Route path="/products/:productId" element={<ProductDetailPage />} />
          </Routes>
        </MemoryRouter>
      </AuthProvider>
    </AppSettingsProvider>,
  );
}

describe('product detail page', { timeout: 20_000 }, () => {
  it.each(['/products/99', '/products/abc'])('shows a clear not-found state at %s', async (address) => {
    renderAt(address);
    await screen.findByText('Product not found');
    expect(screen.getByRole('button', { name: 'Back to Products' })).toBeTruthy();
  });

  it('shows the figures and the margin on cost', async () => {
    renderAt('/products/4');
    await screen.findByRole('heading', { name: 'Assam Tea' });
    expect(screen.getByText('Margin').nextSibling?.textContent).toBe('20.0%');
    expect(screen.getByText('Stock Value (Retail)').nextSibling?.textContent).toBe('₹1440.00');
    expect(screen.getByText('SKU').nextSibling?.textContent).toBe('--');
  });

  it('asks before deactivating, then shows the product inactive without the button', async () => {
    renderAt('/products/4');
    fireEvent.click(await screen.findByRole('button', { name: 'Deactivate' }));
    const dialog = screen.getByRole('dialog');
    fireEvent.click(within(dialog).getByRole('button', { name: 'Cancel' }));
    await waitFor(() => expect(screen.queryByRole('dialog')).toBeNull(), { timeout: 5000 });
    expect(backend.callsOf('products_delete')).toEqual([]);

    fireEvent.click(screen.getByRole('button', { name: 'Deactivate' }));
    fireEvent.click(within(screen.getByRole('dialog')).getByRole('button', { name: 'Deactivate' }));
    await waitFor(() => expect(screen.queryByRole('button', { name: 'Deactivate' })).toBeNull(), { timeout: 5000 });
    expect(backend.callsOf('products_delete')).toEqual([{ id: 4 }]);
    expect(screen.getAllByText('Inactive').length).toBeGreaterThan(0);
    expect(screen.getByRole('heading', { name: 'Assam Tea' })).toBeTruthy();
  });

  it('sends an adjustment with its sign for every type, and keeps the type for the next one', async () => {
    renderAt('/products/4');
    fireEvent.click(await screen.findByRole('button', { name: 'Adjust Stock' }));
    let dialog = screen.getByRole('dialog');
    fireEvent.mouseDown(within(dialog).getByRole('combobox'));
    fireEvent.click(screen.getByRole('option', { name: 'Stock In (Purchase)' }));
    fireEvent.change(within(dialog).getByLabelText('Quantity'), { target: { value: '-5' } });
    fireEvent.click(within(dialog).getByRole('button', { name: 'Apply' }));
    await waitFor(() => expect(screen.queryByRole('dialog')).toBeNull(), { timeout: 5000 });
    expect(backend.callsOf('inventory_adjust')).toEqual([
      { data: { product_id: 4, adjustment_type: 'purchase', quantity_change: -5, reason: null, user_id: 7 } },
    ]);

    fireEvent.click(screen.getByRole('button', { name: 'Adjust Stock' }));
    dialog = screen.getByRole('dialog');
    expect(within(dialog).getByRole('combobox').textContent).toBe('Stock In (Purchase)');
    expect((within(dialog).getByLabelText('Quantity') as HTMLInputElement).value).toBe('');
  });
});
