import { act, fireEvent, render, screen, waitFor, within } from '@testing-library/react';
import { afterEach, describe, expect, it } from 'vitest';
import { MemoryRouter, useLocation } from 'react-router-dom';
import type { HeldBill } from '../../api';
import type { DiscountType } from '../../contexts/cartTotals';
import { AppSettingsProvider, defaultSettings } from '../../contexts/AppSettingsContext';
import { AuthProvider } from '../../contexts/AuthContext';
import { CartProvider, useCart, type CartContextValue } from '../../contexts/CartContext';
import { installFakeBackend, type FakeBackend } from '../../testing/fakeBackend';
import { BillingPage, TABLE_HOLD_HINT } from './BillingPage';

let backend: FakeBackend;
afterEach(() => backend.remove());

const user = { id: 3, username: 'asha', full_name: 'Asha', role: 'cashier', is_active: true };
const tea = { product_id: 1, item_code: 'T1', product_name: 'Tea', hsn_code: '', unit_price: 10, gst_rate: 0, cess_rate: 0 };
const savedSugar = JSON.stringify({
  items: [{ ...tea, product_id: 2, product_name: 'Sugar', quantity: 4, discount: 0, notes: '' }],
  discountAmount: 5,
  discountType: 'flat',
  notes: '',
});

function mountPage(held: HeldBill[]) {
  const store = { held: [...held], nextId: 50, counter: null as HeldBill | null };
  const refuse = (reason: string) => ({ message: 'refused', reason });
  backend = installFakeBackend({
    counter_bill_get: () => store.counter,
    counter_bill_keep: ({ data }) => {
      const d = data as { revision: number | null; items_json?: string };
      if (d.revision !== (store.counter?.id ?? null)) throw refuse('changed');
      store.counter = d.items_json === undefined ? null : { ...heldBill(store.nextId++, 'counter', d.items_json), user_id: 3 };
      return store.counter?.id ?? null;
    },
    held_bills_hold_counter: ({ data }) => {
      const d = data as { revision: number | null; label: string };
      if (store.counter === null || d.revision !== store.counter.id) throw refuse('changed');
      store.held.unshift({ ...store.counter, id: store.nextId, label: d.label });
      store.counter = null;
      return store.nextId++;
    },
    held_bills_resume: ({ data }) => {
      const d = data as { id: number; counter_revision: number | null };
      const taken = store.held.find((b) => b.id === d.id);
      if (!taken) throw refuse('resumed');
      if (d.counter_revision !== (store.counter?.id ?? null)) throw refuse('changed');
      if (store.counter) store.held.unshift({ ...store.counter, label: 'Auto-held' });
      store.held = store.held.filter((b) => b.id !== d.id);
      store.counter = { ...taken, id: store.nextId++ };
      return { bill: store.counter, parked_id: null };
    },
    held_bills_get_all: () => store.held,
    held_bills_create: ({ data }) => {
      const d = data as { label: string; user_id: number; items_json: string };
      store.held.unshift({ id: store.nextId, ...d, table_id: null, customer_id: null, discount_amount: 0,
        discount_type: null, notes: null, created_at: '2026-03-14 10:00:00' });
      return store.nextId++;
    },
    held_bills_delete: ({ id }) => {
      store.held = store.held.filter((b) => b.id !== id);
    },
    held_bills_take: ({ id }) => {
      const taken = store.held.find((b) => b.id === id);
      if (!taken) throw 'This bill was already resumed at another till';
      store.held = store.held.filter((b) => b.id !== id);
      return taken;
    },
    products_get_all: () => [],
    categories_get_all: () => [],
  });
  const cart: { current: CartContextValue } = { current: null as unknown as CartContextValue };
  function Probe() {
    cart.current = useCart();
    const location = useLocation();
    return <div data-testid="where">{location.pathname + location.search}</div>;
  }
  render(
    <AppSettingsProvider loaded={defaultSettings}>
      <AuthProvider restored={{ user, token: 't' }}>
        <CartProvider>
          <MemoryRouter>
            <Probe />
            <BillingPage />
          </MemoryRouter>
        </CartProvider>
      </AuthProvider>
    </AppSettingsProvider>,
  );
  return Object.assign(cart, { store });
}

const heldBill = (id: number, label: string, items_json: string): HeldBill => ({
  id, label, user_id: 9, table_id: null, customer_id: null, items_json, discount_amount: 0, discount_type: null,
  notes: null, created_at: '2026-03-14 09:30:00',
});

describe('held bills on the billing screen', { timeout: 20_000 }, () => {
  it('holds the written bill under a time label when the label is emptied, in one step', async () => {
    const cart = mountPage([heldBill(1, 'Bill #1', savedSugar)]);
    await screen.findByText('Bill #1');
    await waitFor(() => expect(cart.current.billLoaded).toBe(true));
    act(() => cart.current.addItem(tea, 2));
    fireEvent.click(screen.getByRole('button', { name: 'Hold' }));
    const label = (await screen.findByLabelText('Bill Label')) as HTMLInputElement;
    expect(label.value).toBe('Bill #2');
    fireEvent.change(label, { target: { value: '' } });
    fireEvent.click(screen.getByRole('button', { name: 'Hold Bill' }));
    await screen.findByText('Bill held successfully');
    const sent = backend.callsOf('held_bills_hold_counter')[0].data as { label: string; revision: number };
    expect(sent.label).toMatch(/^Bill #\d{13}$/);
    const [bill] = cart.store.held;
    expect([bill.label, JSON.parse(bill.items_json).items[0].quantity, cart.store.counter]).toEqual([sent.label, 2, null]);
    expect(backend.callsOf('held_bills_create')).toEqual([]);
    expect(cart.current.items).toEqual([]);
  });

  it('resumes onto an empty cart in one step, naming the counter bill it replaces', async () => {
    const cart = mountPage([heldBill(1, 'Sugar bill', savedSugar)]);
    await waitFor(() => expect(cart.current.billLoaded).toBe(true));
    fireEvent.click(await screen.findByText('Sugar bill'));
    await waitFor(() => expect(backend.callsOf('held_bills_resume')).toEqual([{ data: { id: 1, counter_revision: null } }]));
    await waitFor(() => expect(cart.current.items.map((l) => [l.product_name, l.quantity])).toEqual([['Sugar', 4]]));
    expect(backend.calls.map((c) => c.cmd).filter((cmd) => /create|take|delete/.test(cmd))).toEqual([]);
    expect(cart.current.discountAmount).toBe(5);
    await waitFor(() => expect(screen.queryByText('Sugar bill')).toBeNull());
  });

  it('a bill another till resumed first: says so, reloads the list and leaves the counter as it was', async () => {
    const cart = mountPage([heldBill(1, 'Sugar bill', savedSugar), heldBill(2, 'Parcel Suresh', savedSugar)]);
    await waitFor(() => expect(cart.current.billLoaded).toBe(true));
    act(() => cart.current.addItem(tea, 2));
    const chip = await screen.findByText('Parcel Suresh');
    // The other till takes it meanwhile.
    cart.store.held = cart.store.held.filter((b) => b.id !== 2);
    fireEvent.click(chip);
    await screen.findByText('This bill was already resumed at another till');
    await waitFor(() => expect(screen.queryByText('Parcel Suresh')).toBeNull());
    await waitFor(() => expect(cart.current.billLoaded).toBe(true));
    expect(cart.current.items.map((l) => [l.product_name, l.quantity])).toEqual([['Tea', 2]]);
    expect(cart.store.held.map((b) => b.label)).toEqual(['Sugar bill']);
    expect(JSON.parse(cart.store.counter!.items_json).items).toHaveLength(1);
  });

  it('reads the list again each time it opens, by its button or F7', async () => {
    const cart = mountPage([]);
    await waitFor(() => expect(cart.current.billLoaded).toBe(true));
    fireEvent.keyDown(window, { key: 'F7' });
    await screen.findByText('No held bills');
    fireEvent.click(screen.getByRole('button', { name: 'Close' }));
    await waitFor(() => expect(screen.queryByRole('dialog')).toBeNull());
    // Another till holds a bill: this screen has not moved.
    cart.store.held.unshift(heldBill(9, 'Parcel Suresh', savedSugar));
    fireEvent.keyDown(window, { key: 'F7' });
    await within(await screen.findByRole('dialog')).findByText('Parcel Suresh');
    fireEvent.click(screen.getByRole('button', { name: 'Close' }));
    await waitFor(() => expect(screen.queryByRole('dialog')).toBeNull());
    cart.store.held.unshift(heldBill(10, 'Rao family', savedSugar));
    fireEvent.click(screen.getByRole('button', { name: 'Held Bills' }));
    await within(await screen.findByRole('dialog')).findByText('Rao family');
  });

  it('lists every held bill with its line count and time, an unreadable one counting none', async () => {
    mountPage([heldBill(1, 'Sugar bill', savedSugar), heldBill(2, 'Broken', 'not json')]);
    fireEvent.click(await screen.findByRole('button', { name: 'Held Bills' }));
    await screen.findByText('Held Bills (2)');
    expect(screen.getByText('1 items — 2026-03-14 09:30')).toBeTruthy();
    expect(screen.getByText('0 items — 2026-03-14 09:30')).toBeTruthy();
  });
});

describe('the till from the keyboard', { timeout: 20_000 }, () => {
  const codeField = () => screen.getByLabelText('Item Code / Barcode');

  it("offers no Hold at a table; F6 there says why and holds nothing", async () => {
    const cart = mountPage([]);
    backend.set('held_bills_keep_for_table', () => 60);
    await waitFor(() => expect(cart.current.billLoaded).toBe(true));
    act(() => cart.current.openTable({ tableId: 4, label: 'G4', userId: 3 }));
    await waitFor(() => expect(cart.current.billLoaded).toBe(true));
    act(() => cart.current.addItem(tea));
    await screen.findByRole('button', { name: 'Clear' });
    expect(screen.queryByRole('button', { name: 'Hold' })).toBeNull();
    fireEvent.keyDown(window, { key: 'F6' });
    await screen.findByText(TABLE_HOLD_HINT);
    expect(screen.queryByText('Bill Label')).toBeNull();
    expect(backend.callsOf('held_bills_create')).toEqual([]);
    expect(cart.current.items.map((l) => l.product_name)).toEqual(['Tea']);

    // Back at the counter, F6 holds as before.
    act(() => cart.current.leaveTable(4));
    act(() => cart.current.addItem(tea));
    await screen.findByRole('button', { name: 'Hold' });
    fireEvent.keyDown(window, { key: 'F6' });
    await screen.findByLabelText('Bill Label');
  });

  it('opens the payment by its key only with lines and no dialog open, and Clear asks first', async () => {
    const cart = mountPage([]);
    await screen.findByText(/Cart is empty/);
    await waitFor(() => expect(cart.current.billLoaded).toBe(true));
    expect(screen.getByRole('button', { name: /^Charge/ }).getAttribute('aria-keyshortcuts')).toBe('F9');
    fireEvent.keyDown(window, { key: 'F9' });
    await act(() => cart.current.billSaved());
    expect(screen.queryByRole('dialog')).toBeNull();

    act(() => cart.current.addItem(tea, 2));
    fireEvent.keyDown(window, { key: 'F9' });
    await screen.findByText('Payment');
    fireEvent.click(screen.getByRole('button', { name: 'Cancel' }));
    await waitFor(() => expect(screen.queryByRole('dialog')).toBeNull());

    // Kept: the bill stays and the focus goes back to the code field, not to the button.
    fireEvent.click(screen.getByRole('button', { name: 'Clear' }));
    const dialog = await screen.findByRole('dialog');
    expect(dialog.textContent).toContain('Clear the 1 item of this bill?');
    fireEvent.click(screen.getByRole('button', { name: 'Cancel' }));
    await waitFor(() => expect(screen.queryByRole('dialog')).toBeNull());
    await waitFor(() => expect(document.activeElement).toBe(codeField()));
    expect(cart.current.items).toHaveLength(1);

    // Cleared: the answer that clears is the one Enter gives, the focused button.
    act(() => cart.current.addItem({ ...tea, product_id: 2, product_name: 'Sugar' }));
    screen.getByRole('button', { name: /^Charge/ }).focus();
    fireEvent.click(screen.getByRole('button', { name: 'Clear' }));
    await screen.findByText('Clear the 2 items of this bill?');
    const confirm = within(screen.getByRole('dialog')).getByRole('button', { name: 'Clear' });
    await waitFor(() => expect(document.activeElement).toBe(confirm));
    fireEvent.click(confirm);
    await waitFor(() => expect(document.activeElement).toBe(codeField()));
    expect(cart.current.items).toEqual([]);
  });
});

describe('the till keys', { timeout: 20_000 }, () => {
  const press = (key: string) => fireEvent.keyDown(window, { key });

  it('each reaches its control, and none acts while a dialog is open', async () => {
    const cart = mountPage([heldBill(1, 'Sugar bill', savedSugar)]);
    await screen.findByText('Sugar bill');
    await waitFor(() => expect(cart.current.billLoaded).toBe(true));
    const search = screen.getByPlaceholderText('Customer name or phone...');
    expect(search.getAttribute('aria-keyshortcuts')).toBe('F2');
    press('F2');
    expect(document.activeElement).toBe(search);

    act(() => cart.current.addItem(tea, 2));
    press('F8');
    expect(document.activeElement).toBe(screen.getByLabelText('Discount'));

    press('F6');
    await screen.findByLabelText('Bill Label');
    // Behind the dialog the keys do nothing, and never reach the browser.
    expect(press('F4')).toBe(false);
    expect(cart.current.items).toHaveLength(1);
    fireEvent.keyDown(screen.getByLabelText('Bill Label'), { key: 'Escape' });
    await waitFor(() => expect(screen.queryByRole('dialog')).toBeNull());

    press('F7');
    await screen.findByText('Held Bills (1)');
    fireEvent.click(screen.getByRole('button', { name: 'Close' }));
    await waitFor(() => expect(screen.queryByRole('dialog')).toBeNull());

    press('F4');
    await screen.findByText('Clear the 1 item of this bill?');
    expect(cart.current.items).toHaveLength(1);
    fireEvent.click(screen.getByRole('button', { name: 'Clear' }));
    await waitFor(() => expect(screen.queryByRole('dialog')).toBeNull());
    expect(cart.current.items).toEqual([]);
    await waitFor(() => expect(document.activeElement).toBe(codeFieldOf()));
    press('F4');
    expect(screen.queryByRole('dialog')).toBeNull();
    // With a modifier the key is the browser's.
    expect(fireEvent.keyDown(window, { key: 'F4', altKey: true })).toBe(true);
  });
});

const codeFieldOf = () => screen.getByLabelText('Item Code / Barcode');

describe('the bill discount', { timeout: 60_000 }, () => {
  const field = () => screen.getByLabelText('Discount') as HTMLInputElement;
  const charge = () => screen.getByRole('button', { name: /^Charge/ }) as HTMLButtonElement;
  const shown = () => ({
    field: field().value,
    discount: within(screen.getByTestId('cart-totals')).queryByText('Discount') !== null,
    total: screen.getByTestId('grand-total').textContent,
    message: screen.queryByText(/^Discount (cannot|must)/)?.textContent ?? null,
    charge: !charge().disabled,
  });
  // No GST and the round-off on: the bill is 2 x 10 + 50 = 70.
  async function billOf70() {
    const cart = mountPage([]);
    await screen.findByText(/Cart is empty/);
    await waitFor(() => expect(cart.current.billLoaded).toBe(true));
    act(() => {
      cart.current.addItem(tea, 2);
      cart.current.addItem({ ...tea, product_id: 2, product_name: 'Sugar', unit_price: 50 });
    });
    return cart;
  }
  const OVER = 'Discount cannot exceed the bill';
  const NOT_AN_AMOUNT = 'Discount must be an amount, like 50 or 12.50';

  // [typed, total shown, message]: a discount is shown and Charge offered exactly when there is no message.
  const typed: Record<DiscountType, [string, string, string | null][]> = {
    flat: [
      ['30', '₹40.00', null],
      ['12.5', '₹58.00', null],
      ['70', '₹0.00', null],
      ['70.01', '₹70.00', OVER],
      ['99999', '₹70.00', OVER],
      ['0', '₹70.00', null],
      ['', '₹70.00', null],
      [' 20 ', '₹50.00', null],
      ['abc', '₹70.00', NOT_AN_AMOUNT],
      ['-5', '₹70.00', NOT_AN_AMOUNT],
      ['1e3', '₹70.00', NOT_AN_AMOUNT],
      ['5,0', '₹70.00', NOT_AN_AMOUNT],
      ['12.', '₹58.00', null],
    ],
    percent: [
      ['10', '₹63.00', null],
      ['12.5', '₹61.00', null],
      ['100', '₹0.00', null],
      ['100.5', '₹70.00', OVER],
      ['150', '₹70.00', OVER],
      ['15%', '₹70.00', NOT_AN_AMOUNT],
    ],
  };
  it.each(['flat', 'percent'] as const)('a %s discount: the field shows what was typed, the bill only a valid one', async (type) => {
    const cart = await billOf70();
    if (type === 'percent') act(() => cart.current.setDiscount(0, 'percent', ''));
    for (const [text, total, message] of typed[type]) {
      fireEvent.change(field(), { target: { value: text } });
      const discounted = text.trim() !== '' && Number(text) > 0 && message === null;
      expect({ text, ...shown() }).toEqual({ text, field: text, discount: discounted, total, message, charge: message === null });
      if (message === null) continue;
      // F9 does nothing either.
      fireEvent.keyDown(window, { key: 'F9' });
      await act(() => cart.current.billSaved());
      expect(screen.queryByRole('dialog')).toBeNull();
    }
  });

  it('a refused entry stays refused when lines make the bill larger, until it is edited', async () => {
    const cart = await billOf70();
    fireEvent.change(field(), { target: { value: '99' } });
    expect(shown()).toMatchObject({ total: '₹70.00', message: OVER, charge: false });
    act(() => cart.current.addItem({ ...tea, product_id: 3, product_name: 'Rice', unit_price: 500 }));
    expect(shown()).toMatchObject({ field: '99', discount: false, total: '₹570.00', message: OVER, charge: false });
    // Typed again, it is taken.
    fireEvent.change(field(), { target: { value: '9' } });
    fireEvent.change(field(), { target: { value: '99' } });
    expect(shown()).toMatchObject({ field: '99', discount: true, total: '₹471.00', message: null, charge: true });
  });

  it('a discount that a removed line leaves above the bill is refused, and stays so when the line comes back', async () => {
    const cart = await billOf70();
    fireEvent.change(field(), { target: { value: '60' } });
    expect(shown()).toMatchObject({ total: '₹10.00', charge: true });
    act(() => cart.current.removeItem(2));
    expect(shown()).toMatchObject({ field: '60', discount: false, total: '₹20.00', message: OVER, charge: false });
    act(() => cart.current.addItem({ ...tea, product_id: 2, product_name: 'Sugar', unit_price: 50 }));
    expect(shown()).toMatchObject({ field: '60', discount: false, total: '₹70.00', message: OVER, charge: false });
  });

  it('the typed text goes with the bill when it is held and taken up again', async () => {
    const cart = await billOf70();
    fireEvent.change(field(), { target: { value: '99999' } });
    await act(() => cart.current.billSaved());
    await act(() => cart.current.holdCounter('Later'));
    const held = cart.store.held.find((b) => b.label === 'Later')!;
    expect(JSON.parse(held.items_json)).toMatchObject({ discountEntry: '99999', discountAmount: 0 });
    await screen.findByText(/Cart is empty/);
    await act(async () => void (await cart.current.resumeHeld(held)));
    await waitFor(() => expect(shown()).toMatchObject({ field: '99999', total: '₹70.00', message: OVER, charge: false }));
  });
});

describe("a table's kept bill in the held-bill lists", { timeout: 20_000 }, () => {
  it('is listed under the table name and taken up at its table, leaving the counter bill alone', async () => {
    const kept = { ...heldBill(7, 'T4', savedSugar), table_id: 4 };
    const cart = mountPage([kept, heldBill(1, 'Bill #1', savedSugar)]);
    act(() => cart.current.addItem(tea));
    fireEvent.click(await screen.findByText('T4'));
    await waitFor(() => expect(screen.getByTestId('where').textContent).toBe('/orders?tableId=4&tableName=T4'));
    expect(backend.callsOf('held_bills_delete')).toEqual([]);
    expect(backend.callsOf('held_bills_create')).toEqual([]);
    expect(cart.current.items.map((l) => l.product_name)).toEqual(['Tea']);
  });
});


describe('a long bill on the billing screen', { timeout: 20_000 }, () => {
  const shownLines = () =>
    screen.getAllByTestId('cart-line').map((line) => {
      const name = line.querySelector('p')?.textContent;
      return `${name} x${line.querySelector('[data-testid="line-quantity"]')?.textContent}`;
    });

  it('shows every line in order as lines are added, changed and removed across the screen\'s runs of lines', async () => {
    const cart = mountPage([]);
    await screen.findByText(/Cart is empty/);
    const names = Array.from({ length: 60 }, (_, i) => `Item ${i + 1}`);
    act(() => names.forEach((name, i) => cart.current.addItem({ ...tea, product_id: 100 + i, product_name: name })));
    expect(shownLines()).toEqual(names.map((name) => `${name} x1`));

    // A line early in the bill, and the last one, change where they stand.
    act(() => cart.current.updateItemQuantity(102, 5));
    act(() => cart.current.addItem({ ...tea, product_id: 159, product_name: 'Item 60' }, 2));
    // Removing the first line moves every later line one place up.
    act(() => cart.current.removeItem(100));
    const expected = names.slice(1).map((name) => `${name} x1`);
    expected[1] = 'Item 3 x5';
    expected[58] = 'Item 60 x3';
    expect(shownLines()).toEqual(expected);
    // The title counts lines, whatever their quantities.
    expect(screen.getByText('Cart (59)')).toBeTruthy();
  });

  it('offers no step up that would take a line past what the back end takes', async () => {
    const cart = mountPage([]);
    await screen.findByText(/Cart is empty/);
    act(() => {
      cart.current.addItem({ ...tea, product_id: 7, product_name: 'Nails' }, 999_999_999);
      cart.current.addItem({ ...tea, product_id: 8, product_name: 'Rice', unit: 'kg' }, 2.5);
    });
    const more = screen.getAllByRole('button', { name: 'More' }) as HTMLButtonElement[];
    expect(more.map((button) => button.disabled)).toEqual([false, false]);
    fireEvent.click(more[0]);
    expect(cart.current.items[0].quantity).toBe(1e9);
    expect((screen.getAllByRole('button', { name: 'More' })[0] as HTMLButtonElement).disabled).toBe(true);
    // Two lines, two items: a billion nails and the rice.
    expect(screen.getByText('Cart (2)')).toBeTruthy();
  });
});

describe('leaving the customer picker', { timeout: 20_000 }, () => {
  const search = () => screen.getByPlaceholderText('Customer name or phone...') as HTMLInputElement;

  it('by Escape from its list or from New Customer, drops the typed text and gives the focus to the code field', async () => {
    const cart = mountPage([]);
    backend.set('parties_get_all', () => []);
    await screen.findByText(/Cart is empty/);
    act(() => cart.current.addItem(tea, 1));
    search().focus();
    fireEvent.change(search(), { target: { value: 'Suma' } });
    await screen.findByRole('option', { name: 'Create "Suma"' });

    // Over the open list the till keys do nothing.
    expect(fireEvent.keyDown(window, { key: 'F9' })).toBe(false);
    await act(() => cart.current.billSaved());
    expect(screen.queryByRole('dialog')).toBeNull();

    fireEvent.keyDown(search(), { key: 'Escape' });
    await waitFor(() => expect(document.activeElement).toBe(codeFieldOf()));
    expect([search().value, screen.queryByRole('listbox'), cart.current.customer]).toEqual(['', null, null]);

    // Again in the empty picker: back to the code field, nothing else.
    search().focus();
    fireEvent.keyDown(search(), { key: 'Escape' });
    await waitFor(() => expect(document.activeElement).toBe(codeFieldOf()));
    expect([search().value, cart.current.customer, cart.current.items.length]).toEqual(['', null, 1]);

    search().focus();
    fireEvent.change(search(), { target: { value: 'Suma' } });
    fireEvent.click(await screen.findByRole('option', { name: 'Create "Suma"' }));
    const name = await screen.findByLabelText(/^Name/);
    fireEvent.keyDown(name, { key: 'Escape' });
    await waitFor(() => expect(document.activeElement).toBe(codeFieldOf()));
    expect(search().value).toBe('');
    expect(backend.callsOf('parties_create')).toEqual([]);
  });
});
