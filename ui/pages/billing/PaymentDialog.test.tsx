import { act, fireEvent, render, screen, waitFor } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { installFakeBackend, type FakeBackend } from '../../testing/fakeBackend';
import { AppSettingsProvider, defaultSettings } from '../../contexts/AppSettingsContext';
import { AuthProvider } from '../../contexts/AuthContext';
import { CartProvider, useCart, type CartContextValue } from '../../contexts/CartContext';
import { NOT_READ_YET } from '../../contexts/tillBill';
import { PaymentDialog } from './PaymentDialog';

let backend: FakeBackend;
afterEach(() => backend.remove());

const user = { id: 3, username: 'asha', full_name: 'Asha', role: 'cashier', is_active: true };

// The back end with the user's counter bill kept as written: each write answers the next revision.
let revision = 70;
const tillBackend = (handlers: Parameters<typeof installFakeBackend>[0] = {}) =>
  installFakeBackend({ counter_bill_get: () => null, counter_bill_keep: () => ++revision, ...handlers });

function mount(onComplete: () => void) {
  const cart: { current: CartContextValue } = { current: null as unknown as CartContextValue };
  function Probe() {
    cart.current = useCart();
    return null;
  }
  render(
    <AppSettingsProvider loaded={{ ...defaultSettings, gst_enabled: 'true' }}>
      <AuthProvider restored={{ user, token: 't' }}>
        <CartProvider>
          <Probe />
          <PaymentDialog open onClose={() => {}} onComplete={onComplete} />
        </CartProvider>
      </AuthProvider>
    </AppSettingsProvider>,
  );
  act(() =>
    cart.current.addItem({
      product_id: 1, item_code: 'T1', product_name: 'Tea', hsn_code: '', unit_price: 100, gst_rate: 18, cess_rate: 0,
    }, 2),
  );
  return cart;
}

/** The counter's kept bill has been read: the till charges nothing before. */
const read = (cart: { current: CartContextValue }) => waitFor(() => expect(cart.current.billLoaded).toBe(true));

describe("a table's sale", { timeout: 20_000 }, () => {
  const kept = (id: number, quantity: number) => ({
    id, label: 'G1', user_id: 3, table_id: 1, customer_id: null, discount_amount: 0, discount_type: null, notes: null,
    created_at: '2026-03-14 09:00:00',
    items_json: JSON.stringify({
      items: [{ product_id: 1, item_code: 'T1', product_name: 'Tea', hsn_code: '', unit_price: 100, gst_rate: 18,
        cess_rate: 0, quantity, discount: 0, notes: '' }],
      discountAmount: 0, discountType: 'flat', notes: '',
    }),
  });

  function mountTable(held: ReturnType<typeof kept>[], sale: () => unknown, read: () => unknown = () => held) {
    backend = tillBackend({ held_bills_get_all: read, sales_create: sale });
    const cart: { current: CartContextValue } = { current: null as unknown as CartContextValue };
    function Probe() {
      cart.current = useCart();
      return null;
    }
    const onComplete = vi.fn();
    render(
      <AppSettingsProvider loaded={defaultSettings}>
        <AuthProvider restored={{ user, token: 't' }}>
          <CartProvider>
            <Probe />
            <PaymentDialog open onClose={() => {}} onComplete={onComplete} />
          </CartProvider>
        </AuthProvider>
      </AppSettingsProvider>,
    );
    act(() => cart.current.openTable({ tableId: 1, label: 'G1', userId: 3 }));
    return { cart, onComplete };
  }

  it('names the revision of the kept order it charges', async () => {
    const { cart, onComplete } = mountTable([kept(41, 2)], () => ({ id: 9, invoice_number: 'INV-1' }));
    await waitFor(() => expect(cart.current.items).toHaveLength(1));
    fireEvent.click(screen.getByRole('button', { name: 'Complete Sale' }));
    await waitFor(() => expect(onComplete).toHaveBeenCalledTimes(1));
    const [{ data }] = backend.callsOf('sales_create') as { data: Record<string, unknown> }[];
    expect([data.table_id, data.table_revision]).toEqual([1, 41]);
  });

  it.each([
    { reason: 'charged', invoice_number: 'INV-0009', says: 'Table G1 was charged at another till as INV-0009', after: [] },
    { reason: 'changed', says: "Table G1's order was changed at another till", after: [kept(42, 5)] },
    { reason: 'deleted', says: "Table G1's order was deleted at another till", after: [] },
  ])('refused as $reason: says so in its own words, shows no total nor change, and shows the order as it now stands', async ({ says, after, ...refusal }) => {
    let held = [kept(41, 2)];
    const { cart, onComplete } = mountTable(held, () => {
      held = after;
      throw { message: 'the back end words it otherwise', ...refusal };
    });
    backend.set('held_bills_get_all', () => held);
    await waitFor(() => expect(cart.current.items).toHaveLength(1));
    fireEvent.change(screen.getByLabelText('Amount Tendered'), { target: { value: '500' } });
    fireEvent.click(screen.getByRole('button', { name: 'Complete Sale' }));
    expect((await screen.findByTestId('sale-refused')).textContent).toBe(`${says}. Nothing was charged here.`);
    expect(onComplete).not.toHaveBeenCalled();
    await waitFor(() => expect(cart.current.items.map((l) => l.quantity)).toEqual(after.length ? [5] : []));
    expect(cart.current.keptNow().tableRevision).toBe(after.length ? 42 : null);
    // Nothing to pay is offered: no total, no count, no change, no Complete Sale.
    expect(screen.queryByTestId('change-box')).toBeNull();
    expect(screen.queryByText(/items?$/)).toBeNull();
    expect(screen.queryByRole('button', { name: 'Complete Sale' })).toBeNull();
    expect(screen.getByRole('button', { name: 'Close' })).toBeTruthy();
  });

  it('is not made before the order is read: says so and sends nothing', async () => {
    const { cart, onComplete } = mountTable([kept(41, 2)], () => ({ id: 9, invoice_number: 'INV-1' }), () => new Promise(() => {}));
    // A scan while the order is read shows at once; its sale waits for the order.
    act(() => cart.current.addItem({ product_id: 3, item_code: 'S', product_name: 'Soda', hsn_code: '', unit_price: 30, gst_rate: 0, cess_rate: 0 }));
    fireEvent.click(screen.getByRole('button', { name: 'Complete Sale' }));
    expect((await screen.findByTestId('sale-refused')).textContent).toBe(NOT_READ_YET);
    expect(backend.callsOf('sales_create')).toEqual([]);
    expect(onComplete).not.toHaveBeenCalled();
  });
});

describe('payment dialog', { timeout: 20_000 }, () => {
  it.each([
    ['the failure text', 'FOREIGN KEY constraint failed', 'FOREIGN KEY constraint failed'],
    ['its own sentence for an empty failure', '', 'Failed to complete sale'],
  ])('shows %s and keeps the cart', async (_label, failure, shown) => {
    backend = tillBackend({
      sales_create: () => {
        throw failure;
      },
    });
    const onComplete = vi.fn();
    const cart = mount(onComplete);
    await read(cart);
    fireEvent.click(screen.getByRole('button', { name: 'Complete Sale' }));
    expect((await screen.findByRole('alert')).textContent).toBe(shown);
    expect(onComplete).not.toHaveBeenCalled();
    expect(cart.current.items).toHaveLength(1);
    expect(cart.current.items[0].quantity).toBe(2);
    await waitFor(() => expect((screen.getByRole('button', { name: 'Complete Sale' }) as HTMLButtonElement).disabled).toBe(false));
  });

  it('records the sale as the signed-in user and reports the change', async () => {
    backend = tillBackend({ sales_create: () => ({ id: 9, invoice_number: 'INV-20260314-0001' }) });
    const onComplete = vi.fn();
    await read(mount(onComplete));
    fireEvent.change(screen.getByLabelText('Amount Tendered'), { target: { value: '200' } });
    expect((screen.getByRole('button', { name: 'Complete Sale' }) as HTMLButtonElement).disabled).toBe(true);
    fireEvent.change(screen.getByLabelText('Amount Tendered'), { target: { value: '300' } });
    expect(screen.getByTestId('change-box').textContent).toContain('64.00');
    fireEvent.click(screen.getByRole('button', { name: 'Complete Sale' }));
    await waitFor(() => expect(onComplete).toHaveBeenCalledTimes(1));
    expect(onComplete.mock.calls[0][0]).toEqual({
      id: 9, invoice_number: 'INV-20260314-0001', paymentMethod: 'cash', amountTendered: 300, change: 64,
    });
    const sent = backend.callsOf('sales_create')[0].data as Record<string, unknown>;
    expect([sent.user_id, sent.total, sent.payment_method]).toEqual([3, 236, 'cash']);
  });

  it("writes a change still on its way first, and charges the counter's bill at the revision that write returned", async () => {
    backend = tillBackend({ sales_create: () => ({ id: 9, invoice_number: 'INV-20260314-0001' }) });
    const onComplete = vi.fn();
    const cart = mount(onComplete);
    await read(cart);
    await act(() => cart.current.billSaved());
    act(() => cart.current.addItem({ product_id: 2, item_code: 'S', product_name: 'Sugar', hsn_code: '', unit_price: 50, gst_rate: 0, cess_rate: 0 }));
    fireEvent.click(screen.getByRole('button', { name: 'Complete Sale' }));
    await waitFor(() => expect(onComplete).toHaveBeenCalledTimes(1));
    const keeps = backend.calls.filter((c) => c.cmd === 'counter_bill_keep' || c.cmd === 'sales_create').map((c) => c.cmd);
    expect(keeps).toEqual(['counter_bill_keep', 'counter_bill_keep', 'sales_create']);
    const sent = backend.callsOf('sales_create')[0].data as Record<string, unknown>;
    expect([sent.counter_revision, sent.table_revision, (sent.items as unknown[]).length]).toEqual([revision, undefined, 2]);
  });

  it('completes from the keyboard: Enter in the tendered field or the dialog, never on a button or an invalid amount', async () => {
    backend = tillBackend({ sales_create: () => ({ id: 9, invoice_number: 'INV-20260314-0001' }) });
    const onComplete = vi.fn();
    await read(mount(onComplete));
    const tendered = screen.getByLabelText('Amount Tendered');
    expect(document.activeElement).toBe(tendered);
    fireEvent.change(tendered, { target: { value: '100' } });
    fireEvent.keyDown(tendered, { key: 'Enter' });
    fireEvent.keyDown(screen.getByRole('button', { name: /Card/ }), { key: 'Enter' });
    fireEvent.keyDown(screen.getByRole('button', { name: 'Cancel' }), { key: 'Enter' });
    fireEvent.change(tendered, { target: { value: '250' } });
    fireEvent.keyDown(screen.getByRole('button', { name: /UPI/ }), { key: 'Enter' });
    expect(backend.callsOf('sales_create')).toEqual([]);
    fireEvent.keyDown(tendered, { key: 'Enter' });
    await waitFor(() => expect(onComplete).toHaveBeenCalledTimes(1));
    expect(onComplete.mock.calls[0][0]).toMatchObject({ paymentMethod: 'cash', amountTendered: 250, change: 14 });
    expect(backend.callsOf('sales_create')).toHaveLength(1);
  });

  it('sends the focus to "Complete Sale" once a method without fields is chosen, again when it is chosen again', async () => {
    backend = tillBackend({});
    mount(vi.fn());
    const complete = screen.getByRole('button', { name: 'Complete Sale' });
    fireEvent.change(screen.getByLabelText('Amount Tendered'), { target: { value: '10' } });
    fireEvent.click(screen.getByRole('button', { name: /UPI/ }));
    await waitFor(() => expect(document.activeElement).toBe(complete));
    screen.getByRole('button', { name: /UPI/ }).focus();
    fireEvent.click(screen.getByRole('button', { name: /UPI/ }));
    await waitFor(() => expect(document.activeElement).toBe(complete));
    expect(screen.getByRole('button', { name: /UPI/ }).getAttribute('aria-pressed')).toBe('true');
    fireEvent.click(screen.getByRole('button', { name: /Cash/ }));
    await waitFor(() => expect(document.activeElement).toBe(screen.getByLabelText('Amount Tendered')));
  });

  it('keeps what was typed for a bill across Cancel, and starts afresh on the next bill', () => {
    backend = tillBackend({});
    const cart: { current: CartContextValue } = { current: null as unknown as CartContextValue };
    function Till({ open }: { open: boolean }) {
      cart.current = useCart();
      return <PaymentDialog open={open} onClose={() => {}} onComplete={() => {}} />;
    }
    const tree = (open: boolean) => (
      <AppSettingsProvider loaded={defaultSettings}>
        <AuthProvider restored={{ user, token: 't' }}>
          <CartProvider>
            <Till open={open} />
          </CartProvider>
        </AuthProvider>
      </AppSettingsProvider>
    );
    const { rerender } = render(tree(false));
    const tea = { product_id: 1, item_code: 'T1', product_name: 'Tea', hsn_code: '', unit_price: 67, gst_rate: 0, cess_rate: 0 };
    act(() => cart.current.addItem(tea));
    const tendered = () => screen.queryByLabelText('Amount Tendered') as HTMLInputElement | null;
    const pressed = () => screen.getAllByRole('button', { pressed: true }).map((b) => b.textContent?.trim());

    rerender(tree(true));
    fireEvent.change(tendered()!, { target: { value: '50' } });
    rerender(tree(false));
    rerender(tree(true));
    expect(tendered()!.value).toBe('50');
    expect(document.activeElement).toBe(tendered());

    // The bill is paid by another way and a new one begins: nothing typed for the old one is left.
    fireEvent.click(screen.getByRole('button', { name: /Other/ }));
    rerender(tree(false));
    act(() => cart.current.billCharged());
    act(() => cart.current.addItem({ ...tea, unit_price: 279 }));
    rerender(tree(true));
    expect(pressed()).toEqual(['Cash']);
    expect(tendered()!.value).toBe('');
    expect((screen.getByRole('button', { name: 'Complete Sale' }) as HTMLButtonElement).disabled).toBe(false);
  });
});
