import { fireEvent, render, screen, waitFor, within } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { MemoryRouter, Route, Routes, useLocation } from 'react-router-dom';
import type { RestaurantTable } from '../../api';
import { AppSettingsProvider } from '../../contexts/AppSettingsContext';
import { AuthProvider } from '../../contexts/AuthContext';
import { CartProvider, useCart } from '../../contexts/CartContext';
import { installFakeBackend, type FakeBackend } from '../../testing/fakeBackend';
import { TableOrderPage } from './TableOrderPage';
import { TablesPage } from './TablesPage';

const cashier = { id: 3, username: 'ravi', full_name: 'Ravi', role: 'cashier', is_active: true };
const table = (id: number, name: string, floor: string, status: string): RestaurantTable => ({
  id, name, capacity: 4, status, position_x: 0, position_y: 0, floor, is_active: true,
});

let backend: FakeBackend;
let tables: RestaurantTable[];

beforeEach(() => {
  sessionStorage.setItem('pos_token', 'tok');
  tables = [
    table(1, 'G1', 'Ground', 'vacant'),
    table(2, 'G2 & Bar', 'Ground', 'occupied'),
    table(3, 'G3', 'Ground', 'reserved'),
    table(4, 'M1', 'Main', 'vacant'),
  ];
  backend = installFakeBackend({
    settings_get_all: () => ({ setup_completed: 'true', currency_symbol: '₹', business_mode: 'restaurant' }),
    auth_get_session: ({ token }) => ({ success: true, user: cashier, token, error: null }),
    tables_get_all: () => tables,
    tables_update_status: ({ id, status }) => {
      tables = tables.map((t) => (t.id === id ? { ...t, status: String(status) } : t));
      return null;
    },
    tables_create: ({ data }) => {
      const d = data as { name: string };
      if (tables.some((t) => t.name === d.name)) throw 'UNIQUE constraint failed: tables_restaurant.name';
      return 9;
    },
  });
});

afterEach(() => {
  backend.remove();
  sessionStorage.clear();
});

function Where() {
  const location = useLocation();
  return <div data-testid="where">{location.pathname + location.search}</div>;
}

function renderTables() {
  render(
    <AppSettingsProvider>
      <AuthProvider>
        <CartProvider>
          <MemoryRouter initialEntries={['/tables']}>
            <Routes>
              <Route path="/tables" element={<TablesPage />} />
              <Route path="*" element={<Where />} />
            </Routes>
          </MemoryRouter>
        </CartProvider>
      </AuthProvider>
    </AppSettingsProvider>,
  );
}

const card = (name: string) => screen.getByText(name).closest('[data-testid="table-card"]') as HTMLElement;

describe('tables page', { timeout: 20_000 }, () => {
  it('counts over all floors, shows one tab per floor and the chosen floor only', async () => {
    renderTables();
    await screen.findByText('G1');
    expect(screen.getByText('2 Available')).toBeTruthy();
    expect(screen.getByText('1 Occupied')).toBeTruthy();
    expect(screen.getAllByRole('tab').map((t) => t.textContent)).toEqual(['Ground', 'Main']);
    expect(screen.queryByText('M1')).toBeNull();
    fireEvent.click(screen.getByRole('tab', { name: 'Main' }));
    expect(screen.getByText('M1')).toBeTruthy();
    expect(screen.queryByText('G1')).toBeNull();
  });

  it('opens a vacant table without writing its status: its first kept line seats it', async () => {
    renderTables();
    fireEvent.click(within(await waitFor(() => card('G1'))).getByRole('button'));
    await waitFor(() => expect(screen.getByTestId('where').textContent).toBe('/orders?tableId=1&tableName=G1'));
    expect(backend.callsOf('tables_update_status')).toEqual([]);
  });

  it('opens an occupied table without a status change, with its name encoded', async () => {
    renderTables();
    fireEvent.click(within(await waitFor(() => card('G2 & Bar'))).getByRole('button'));
    await waitFor(() =>
      expect(screen.getByTestId('where').textContent).toBe('/orders?tableId=2&tableName=G2+%26+Bar'),
    );
    expect(backend.callsOf('tables_update_status')).toEqual([]);
  });

  it('does nothing for a reserved table', async () => {
    renderTables();
    const button = within(await waitFor(() => card('G3'))).getByRole('button');
    expect(button.hasAttribute('disabled') || button.getAttribute('aria-disabled') === 'true').toBe(true);
    fireEvent.click(button);
    expect(screen.queryByTestId('where')).toBeNull();
    expect(backend.callsOf('tables_update_status')).toEqual([]);
  });

  it('creates a table with the default capacity, and keeps the dialog with the failure on a taken name', async () => {
    renderTables();
    await screen.findByText('G1');
    fireEvent.click(screen.getByRole('button', { name: 'Add Table' }));
    const dialog = screen.getByRole('dialog');
    const create = within(dialog).getByRole('button', { name: 'Create' });
    expect(create.hasAttribute('disabled')).toBe(true);
    fireEvent.change(within(dialog).getByLabelText('Table Name'), { target: { value: 'G1' } });
    fireEvent.click(create);
    await within(dialog).findByText('UNIQUE constraint failed: tables_restaurant.name');

    fireEvent.change(within(dialog).getByLabelText('Table Name'), { target: { value: 'T5' } });
    fireEvent.change(within(dialog).getByLabelText('Capacity'), { target: { value: '0' } });
    fireEvent.change(within(dialog).getByLabelText('Floor'), { target: { value: '' } });
    fireEvent.click(create);
    await waitFor(() => expect(screen.queryByRole('dialog')).toBeNull());
    expect(backend.callsOf('tables_create')[1]).toEqual({ data: { name: 'T5', capacity: 4, floor: 'Main' } });
  });
});

function CartTable() {
  return <div data-testid="cart-table">{String(useCart().tableId)}</div>;
}

describe('table order screen', { timeout: 20_000 }, () => {
  function renderOrder(address: string) {
    backend.set('held_bills_get_all', () => []);
    backend.set('products_get_all', () => []);
    backend.set('categories_get_all', () => []);
    render(
      <AppSettingsProvider>
        <AuthProvider>
          <CartProvider>
            <MemoryRouter initialEntries={[address]}>
              <Routes>
                <Route path="/orders" element={<TableOrderPage><div>billing screen</div></TableOrderPage>} />
              </Routes>
            </MemoryRouter>
            <CartTable />
          </CartProvider>
        </AuthProvider>
      </AppSettingsProvider>,
    );
  }

  it('names the table from the address and gives its id to the cart', async () => {
    renderOrder('/orders?tableId=2&tableName=G2+%26+Bar+%231');
    await waitFor(() => expect(screen.getByTestId('cart-table').textContent).toBe('2'));
    expect(screen.getByText('Order for Table').textContent).toBe('Order for Table G2 & Bar #1');
    expect(screen.getByText('Table G2 & Bar #1')).toBeTruthy();
    expect(screen.getByText('billing screen')).toBeTruthy();
  });

  it('is the plain billing screen without a table', async () => {
    renderOrder('/orders');
    await screen.findByText('billing screen');
    expect(screen.queryByText(/Order for Table/)).toBeNull();
    expect(screen.getByTestId('cart-table').textContent).toBe('null');
  });
});
