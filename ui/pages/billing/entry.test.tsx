import { act, fireEvent, render, screen, waitFor } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import type { Party, Product } from '../../api';
import { AppSettingsProvider, defaultSettings } from '../../contexts/AppSettingsContext';
import { CartProvider, useCart, type CartContextValue } from '../../contexts/CartContext';
import { installFakeBackend, type FakeBackend } from '../../testing/fakeBackend';
import { buildCodeIndex } from './codeIndex';
import { ItemCodeEntry } from './ItemCodeEntry';
import { PartyPicker } from './PartyPicker';

let backend: FakeBackend;
afterEach(() => backend.remove());

const product = (id: number, item_code: string, barcode: string | null): Product => ({
  id, item_code, name: `Item ${item_code}`, sku: null, barcode, hsn_code: null, category_id: null, category_name: null,
  price: 25, cost_price: 0, gst_rate: 5, cess_rate: 0, unit: 'pcs', stock_quantity: 5, low_stock_threshold: 1,
  track_inventory: true, is_active: true,
});

describe('item code entry', { timeout: 20_000 }, () => {
  function mountEntry(rows: Product[], byBarcode: Product | null = null, catalogue?: Product[], currency = '₹') {
    backend = installFakeBackend({
      products_search_by_code: () => rows,
      products_get_by_barcode: () => byBarcode,
    });
    const select = vi.fn();
    render(
      <AppSettingsProvider loaded={{ ...defaultSettings, currency_symbol: currency }}>
        <ItemCodeEntry onProductSelect={select} codeIndex={catalogue && buildCodeIndex(catalogue)} />
      </AppSettingsProvider>,
    );
    return {
      select,
      code: screen.getByLabelText('Item Code / Barcode') as HTMLInputElement,
      qty: screen.getByLabelText('Qty') as HTMLInputElement,
    };
  }

  it('upper-cases and searches, takes an exact code at once, and adds the typed quantity in one call', async () => {
    const tea = { ...product(1, 'TEA1', '890'), unit: 'kg' };
    const { select, code, qty } = mountEntry([tea, product(2, 'TEA10', null)]);
    fireEvent.change(code, { target: { value: 'tea1' } });
    expect(code.value).toBe('TEA1');
    expect(backend.callsOf('products_search_by_code')).toEqual([{ code: 'TEA1' }]);
    await screen.findByText('Item TEA1 — ₹25.00');
    fireEvent.keyDown(code, { key: 'Enter' });
    expect(document.activeElement).toBe(qty);
    fireEvent.change(qty, { target: { value: '2.5' } });
    fireEvent.keyDown(qty, { key: 'Enter' });
    expect(select.mock.calls).toEqual([[tea, 2.5]]);
    expect([code.value, qty.value, document.activeElement]).toEqual(['', '1', code]);
  });

  // WebKit lays out and repaints the whole window when the text of the focused
  // field is replaced, so the fields change while neither holds the focus.
  it.each([
    ['Enter adds', 'Enter', 1],
    ['Escape drops', 'Escape', 0],
  ])('%s, and the fields are emptied before the code field takes the focus back', async (_name, key, added) => {
    const tea = product(1, 'TEA1', '890');
    const { select, code, qty } = mountEntry([tea]);
    fireEvent.change(code, { target: { value: 'tea1' } });
    await screen.findByText('Item TEA1 — ₹25.00');
    fireEvent.keyDown(code, { key: 'Enter' });
    fireEvent.change(qty, { target: { value: '3' } });
    const seen: string[][] = [];
    qty.addEventListener('blur', () => seen.push(['qty left', qty.value]));
    code.addEventListener('focus', () => seen.push(['code focused', code.value, qty.value]));
    fireEvent.keyDown(qty, { key });
    expect(select).toHaveBeenCalledTimes(added);
    expect(seen).toEqual([['qty left', '3'], ['code focused', '', '1']]);
    expect(document.activeElement).toBe(code);
  });

  it('shows prices in the currency of the settings', async () => {
    const { code } = mountEntry([product(1, 'TEA1', '890'), product(2, 'TEA10', null)], null, undefined, 'Rs.');
    fireEvent.change(code, { target: { value: 'TEA' } });
    expect((await screen.findByRole('listbox', { name: 'Suggestions' })).textContent).toContain('Rs.25.00');
    fireEvent.change(code, { target: { value: 'TEA1' } });
    await screen.findByText('Item TEA1 — Rs.25.00');
    expect(document.body.textContent).not.toContain('₹');
  });

  it('falls back to the barcode lookup when several suggestions match none exactly', async () => {
    const found = product(3, 'RICE1', '8901');
    const { code, qty } = mountEntry([product(4, 'RICE10', null), product(5, 'RICE11', null)], found);
    fireEvent.change(code, { target: { value: 'ric' } });
    await screen.findAllByRole('option');
    fireEvent.keyDown(code, { key: 'Enter' });
    await waitFor(() => expect(document.activeElement).toBe(qty));
    expect(backend.callsOf('products_get_by_barcode')).toEqual([{ barcode: 'RIC' }]);
    await screen.findByText('Item RICE1 — ₹25.00');
  });

  it('reports a code that matches nothing, keeps it selected, and forgets the report on the next change', async () => {
    const { select, code } = mountEntry([product(4, 'RICE10', null), product(5, 'RICE11', null)], null);
    fireEvent.change(code, { target: { value: 'zz9' } });
    fireEvent.keyDown(code, { key: 'Enter' });
    expect((await screen.findByRole('alert')).textContent).toBe('No product found for ZZ9');
    expect([document.activeElement, code.selectionStart, code.selectionEnd]).toEqual([code, 0, 3]);
    expect(select).not.toHaveBeenCalled();
    fireEvent.change(code, { target: { value: 'r' } });
    expect(screen.queryByRole('alert')).toBeNull();
  });

  it('takes a scanned code from the loaded catalogue at once, and asks the back end for one it lacks', async () => {
    const milk = product(6, 'MILK1', '8906');
    const fresh = product(7, 'NEW1', '8907');
    const { select, code, qty } = mountEntry([], fresh, [milk]);
    fireEvent.change(code, { target: { value: '8906' } });
    fireEvent.keyDown(code, { key: 'Enter' });
    expect(document.activeElement).toBe(qty);
    fireEvent.keyDown(qty, { key: 'Enter' });
    expect(select.mock.calls).toEqual([[milk, 1]]);
    expect(backend.calls).toEqual([]);

    fireEvent.change(code, { target: { value: '8907' } });
    fireEvent.keyDown(code, { key: 'Enter' });
    await waitFor(() => expect(document.activeElement).toBe(qty));
    expect(backend.callsOf('products_get_by_barcode')).toEqual([{ barcode: '8907' }]);
  });

  it('refuses a quantity the unit or the bill cannot take, says why, and keeps the entry to correct', async () => {
    const ac = { ...product(1, 'AC1', null), name: 'Air Conditioner' };
    const { select, code, qty } = mountEntry([ac]);
    fireEvent.change(code, { target: { value: 'AC1' } });
    await screen.findByText('Air Conditioner — ₹25.00');
    fireEvent.change(qty, { target: { value: '1.5' } });
    fireEvent.keyDown(qty, { key: 'Enter' });
    expect(screen.getByRole('alert').textContent).toBe('Air Conditioner is sold in whole pcs');
    expect(select).not.toHaveBeenCalled();
    expect([code.value, qty.value]).toEqual(['AC1', '1.5']);
    // Typing again takes the message away; the bill's own refusal is shown the same way.
    fireEvent.change(qty, { target: { value: '2' } });
    expect(screen.queryByRole('alert')).toBeNull();
    select.mockReturnValueOnce('Amount out of range');
    fireEvent.keyDown(qty, { key: 'Enter' });
    expect(select.mock.calls).toEqual([[ac, 2]]);
    expect(screen.getByRole('alert').textContent).toBe('Amount out of range');
    expect(code.value).toBe('AC1');
  });

  it.each([
    { keys: 'Tab', text: '', shiftKey: false, taken: false },
    { keys: 'Tab', text: 'TEA1', shiftKey: false, taken: true },
    { keys: 'Shift+Tab', text: '', shiftKey: true, taken: false },
    { keys: 'Shift+Tab', text: 'TEA1', shiftKey: true, taken: false },
  ])('$keys in the code field holding "$text" is taken from the browser: $taken', ({ text, shiftKey, taken }) => {
    const { code } = mountEntry([]);
    if (text) fireEvent.change(code, { target: { value: text } });
    // fireEvent answers false when a handler prevented the key's default.
    expect(!fireEvent.keyDown(code, { key: 'Tab', shiftKey })).toBe(taken);
  });

  it('keeps the entry on a negative quantity and clears it on Escape', async () => {
    const tea = product(1, 'TEA1', null);
    const { select, code, qty } = mountEntry([tea]);
    fireEvent.change(code, { target: { value: 'TEA1' } });
    await screen.findByText('Item TEA1 — ₹25.00');
    fireEvent.change(qty, { target: { value: '-1' } });
    fireEvent.keyDown(qty, { key: 'Enter' });
    expect(select).not.toHaveBeenCalled();
    expect([code.value, qty.value]).toEqual(['TEA1', '-1']);
    fireEvent.keyDown(qty, { key: 'Escape' });
    expect([code.value, qty.value, document.activeElement]).toEqual(['', '1', code]);
    expect(screen.getByText('Enter code → Tab → Qty → Enter')).toBeTruthy();
  });
});

const party = (id: number, name: string, gstin: string, state_code: string): Party => ({
  id, name, mobile: '98450', email: '', gstin, pan: '', type: 'customer', billing_address: '', shipping_address: '',
  state_code, opening_balance: 0, total_purchases: 0, total_sales: 0, notes: '', created_at: '', updated_at: '',
});

describe('customer picker', { timeout: 20_000 }, () => {
  function mountPicker(handlers: Parameters<typeof installFakeBackend>[0]) {
    backend = installFakeBackend(handlers);
    const cart: { current: CartContextValue } = { current: null as unknown as CartContextValue };
    function Probe() {
      cart.current = useCart();
      return null;
    }
    render(
      <AppSettingsProvider loaded={{ ...defaultSettings, business_state_code: '27' }}>
        <CartProvider>
          <Probe />
          <PartyPicker />
        </CartProvider>
      </AppSettingsProvider>,
    );
    return { cart, field: screen.getByPlaceholderText('Customer name or phone...') };
  }

  it('searches from two characters and makes a party from another state inter-state', async () => {
    const { cart, field } = mountPicker({ parties_get_all: () => [party(8, 'Meena', '29ABCDE1234F1Z5', '')] });
    fireEvent.change(field, { target: { value: 'M' } });
    expect(backend.callsOf('parties_get_all')).toEqual([]);
    fireEvent.change(field, { target: { value: 'Me' } });
    fireEvent.click(await screen.findByText('Meena'));
    expect([cart.current.customer?.id, cart.current.isInterstate]).toEqual([8, true]);
    expect(backend.callsOf('parties_get_all')).toEqual([{ search: 'Me', partyType: 'customer' }]);
    act(() => fireEvent.click(screen.getByRole('button', { name: 'Remove customer' })));
    expect([cart.current.customer, cart.current.isInterstate]).toEqual([null, false]);
  });

  it('offers to create a missing customer and takes the state from a short GSTIN', async () => {
    let created: Record<string, unknown> | null = null;
    const { cart, field } = mountPicker({
      parties_get_all: () => (created ? [party(12, 'Ravi', '29AB', '29')] : []),
      parties_create: ({ data }) => {
        created = data as Record<string, unknown>;
        return 12;
      },
    });
    fireEvent.change(field, { target: { value: 'Ravi' } });
    await screen.findByText('No customer found');
    fireEvent.click(screen.getByRole('option', { name: 'Create "Ravi"' }));
    const dialog = await screen.findByRole('dialog');
    expect((screen.getByLabelText(/^Name/) as HTMLInputElement).value).toBe('Ravi');
    fireEvent.change(screen.getByLabelText('GSTIN (optional)'), { target: { value: '29ab' } });
    expect(dialog.textContent).toContain('For B2B invoices');
    fireEvent.click(screen.getByRole('button', { name: 'Create & Select' }));
    await waitFor(() => expect(cart.current.customer?.id).toBe(12));
    expect(created).toEqual({
      name: 'Ravi', mobile: '', email: '', gstin: '29AB', pan: '', type: 'customer', billing_address: '',
      shipping_address: '', state_code: '29', opening_balance: 0, notes: '',
    });
    expect(cart.current.isInterstate).toBe(true);
  });

  it('is a combobox: the arrows move through the rows, Enter takes the highlighted one or the only one', async () => {
    const rows = [party(8, 'Meena', '', '27'), party(9, 'Meera', '', '27')];
    const { cart, field } = mountPicker({
      parties_get_all: ({ search }) => (search === 'Mee' ? rows : rows.slice(0, 1)),
    });
    const highlighted = () => document.getElementById(field.getAttribute('aria-activedescendant') ?? '')?.textContent;
    fireEvent.change(field, { target: { value: 'Mee' } });
    await waitFor(() => expect(screen.getAllByRole('option')).toHaveLength(2));
    expect(field.getAttribute('role')).toBe('combobox');
    expect(field.getAttribute('aria-controls')).toBe(screen.getByRole('listbox').id);
    // Two rows and none highlighted: Enter takes nothing.
    expect(field.getAttribute('aria-activedescendant')).toBeNull();
    fireEvent.keyDown(field, { key: 'Enter' });
    expect(cart.current.customer).toBeNull();
    expect(field.getAttribute('aria-expanded')).toBe('true');
    const moves = [['ArrowDown', 'Meena'], ['ArrowDown', 'Meera'], ['ArrowUp', 'Meena'], ['ArrowDown', 'Meera']];
    for (const [key, row] of moves) {
      fireEvent.keyDown(field, { key });
      expect(highlighted()).toContain(row);
    }

    // One row listed: it is highlighted, so Enter alone takes it.
    fireEvent.change(field, { target: { value: 'Me' } });
    await waitFor(() => expect(screen.getAllByRole('option')).toHaveLength(1));
    await waitFor(() => expect(highlighted()).toContain('Meena'));
    fireEvent.keyDown(field, { key: 'Enter' });
    await waitFor(() => expect(cart.current.customer?.id).toBe(8));
  });
});
