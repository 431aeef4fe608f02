import { fireEvent, render, screen, waitFor, within } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import type { ReactNode } from 'react';
import { MemoryRouter } from 'react-router-dom';
import type { Product } from '../../api';
import { AppSettingsProvider } from '../../contexts/AppSettingsContext';
import { installFakeBackend, type FakeBackend } from '../../testing/fakeBackend';
import { ProductsList } from './ProductsList';
import { CategoriesPanel } from './CategoriesPanel';

const cola: Product = {
  id: 5,
  item_code: 'BEV001',
  name: 'Cola 500ml',
  sku: null,
  barcode: '8901234567890',
  hsn_code: '2202',
  category_id: 2,
  category_name: 'Beverages',
  price: 40,
  cost_price: 30,
  gst_rate: 12,
  cess_rate: 0,
  unit: 'pcs',
  stock_quantity: 24,
  low_stock_threshold: 6,
  track_inventory: true,
  is_active: true,
};
const beverages = { id: 2, name: 'Beverages', description: null, color: '#00838F', sort_order: 1, is_active: true };

let backend: FakeBackend;

beforeEach(() => {
  backend = installFakeBackend({
    settings_get_all: () => ({ setup_completed: 'true', currency_symbol: '₹' }),
    categories_get_all: () => [beverages],
    products_get_all: () => [cola],
  });
});

afterEach(() => backend.remove());

function renderIn(node: ReactNode) {
  render(
    <AppSettingsProvider>
      <MemoryRouter>{node}</MemoryRouter>
    </AppSettingsProvider>,
  );
}

describe('products list', () => {
  it('sends the search and category filters, and an empty object without them', async () => {
    renderIn(<ProductsList />);
    await screen.findByText('Cola 500ml');
    expect(backend.callsOf('products_get_all')[0]).toEqual({ filters: {} });
    expect(screen.getByText('1 product')).toBeTruthy();
    expect(screen.getByText('24 pcs')).toBeTruthy();

    fireEvent.mouseDown(screen.getByRole('combobox', { name: 'Category' }));
    fireEvent.click(await screen.findByRole('option', { name: 'Beverages' }));
    await waitFor(() => expect(backend.callsOf('products_get_all').at(-1)).toEqual({ filters: { category_id: 2 } }));
    fireEvent.change(screen.getByPlaceholderText('Search products...'), { target: { value: 'col' } });
    await waitFor(() =>
      expect(backend.callsOf('products_get_all').at(-1)).toEqual({ filters: { search: 'col', category_id: 2 } }),
    );
  });

  it('shows a failed delete and keeps the question open', async () => {
    backend.set('products_delete', () => {
      throw 'database is locked';
    });
    renderIn(<ProductsList />);
    await screen.findByText('Cola 500ml');
    fireEvent.click(screen.getByRole('button', { name: 'Delete' }));
    const question = screen.getByRole('dialog');
    expect(within(question).getByText('Are you sure you want to delete "Cola 500ml"?')).toBeTruthy();
    fireEvent.click(within(question).getByRole('button', { name: 'Delete' }));
    await screen.findByText('database is locked');
    expect(screen.getByRole('dialog')).toBe(question);
  });

  it('reloads the list after a delete', async () => {
    backend.set('products_delete', () => null);
    renderIn(<ProductsList />);
    await screen.findByText('Cola 500ml');
    fireEvent.click(screen.getByRole('button', { name: 'Delete' }));
    fireEvent.click(within(screen.getByRole('dialog')).getByRole('button', { name: 'Delete' }));
    await waitFor(() => expect(backend.callsOf('products_get_all')).toHaveLength(2));
    expect(backend.callsOf('products_delete')).toEqual([{ id: 5 }]);
  });
});

describe('categories panel', () => {
  it('counts products per category and shows a failed delete', async () => {
    backend.set('categories_delete', () => {
      throw 'FOREIGN KEY constraint failed';
    });
    renderIn(<CategoriesPanel />);
    await screen.findByText('1 items');
    expect(screen.getByText('1 total')).toBeTruthy();
    fireEvent.click(screen.getByRole('button', { name: 'Delete Beverages' }));
    fireEvent.click(within(screen.getByRole('dialog')).getByRole('button', { name: 'Delete' }));
    await screen.findByText('FOREIGN KEY constraint failed');
    expect(screen.getByRole('dialog')).toBeTruthy();
  });

  it('proposes the next sort order and sends the record as held', async () => {
    backend.set('categories_create', () => 3);
    renderIn(<CategoriesPanel />);
    await screen.findByText('1 items');
    fireEvent.click(screen.getAllByRole('button', { name: 'Add Category' })[0]);
    const dialog = screen.getByRole('dialog');
    expect((within(dialog).getByLabelText('Sort Order') as HTMLInputElement).value).toBe('2');
    fireEvent.change(within(dialog).getByLabelText('Category Name'), { target: { value: 'Snacks' } });
    fireEvent.click(within(dialog).getByRole('button', { name: '#AD1457' }));
    fireEvent.change(within(dialog).getByLabelText('Sort Order'), { target: { value: '7.9' } });
    fireEvent.click(within(dialog).getByRole('button', { name: 'Create' }));
    await waitFor(() => expect(backend.callsOf('categories_create')).toHaveLength(1));
    expect(backend.callsOf('categories_create')[0]).toEqual({
      data: { name: 'Snacks', description: '', color: '#AD1457', sort_order: 7 },
    });
  });
});
