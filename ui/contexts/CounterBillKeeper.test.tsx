import { act, render, waitFor } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import type { SessionUser } from '../api';
import { installFakeBackend, type FakeBackend } from '../testing/fakeBackend';
import { AppSettingsProvider, defaultSettings } from './AppSettingsContext';
import { AuthProvider, useAuth, type AuthContextValue } from './AuthContext';
import { CartProvider, useCart, type CartContextValue, type NewCartLine } from './CartContext';
import { CounterBillKeeper, signOutHeldNote, signOutLabel } from './CounterBillKeeper';

const tea: NewCartLine = {
  product_id: 1, item_code: 'TEA', product_name: 'Tea', hsn_code: '', unit_price: 20, gst_rate: 0, cess_rate: 0,
};
const manju = { id: 3, username: 'manju', full_name: 'Manju', role: 'cashier', is_active: true } as SessionUser;

let backend: FakeBackend;
// The user's kept counter bill as the back end holds it, by revision.
let kept: { id: number; items_json: string } | null;
let nextId: number;
beforeEach(() => {
  sessionStorage.clear();
  kept = null;
  nextId = 50;
  backend = installFakeBackend({
    auth_logout: () => null,
    held_bills_get_all: () => [],
    counter_bill_get: () => kept && { ...kept, label: 'counter', user_id: 3, table_id: null, customer_id: null },
    counter_bill_keep: ({ data }) => {
      const d = data as { revision: number | null; items_json?: string };
      if (d.revision !== (kept?.id ?? null)) throw { message: 'stale', reason: 'changed' };
      kept = d.items_json === undefined ? null : { id: nextId++, items_json: d.items_json };
      return kept?.id ?? null;
    },
    held_bills_hold_counter: ({ data }) => {
      const d = data as { revision: number | null };
      if (kept === null || d.revision !== kept.id) throw { message: 'stale', reason: 'changed' };
      kept = null;
      return 70;
    },
  });
});
afterEach(() => backend.remove());

function mount(user: SessionUser) {
  const seen = { cart: null as unknown as CartContextValue, auth: null as unknown as AuthContextValue };
  function Probe() {
    seen.cart = useCart();
    seen.auth = useAuth();
    return null;
  }
  const view = render(
    <AppSettingsProvider loaded={defaultSettings}>
      <AuthProvider restored={{ user, token: `token-${user.id}` }}>
        <CartProvider>
          <CounterBillKeeper />
          <Probe />
        </CartProvider>
      </AuthProvider>
    </AppSettingsProvider>,
  );
  return { seen, view };
}

const lines = (cart: CartContextValue) => cart.items.map((l) => `${l.product_name}×${l.quantity}`);

const loaded = (seen: { cart: CartContextValue }) => waitFor(() => expect(seen.cart.billLoaded).toBe(true));

describe("the counter's bill at sign-out", () => {
  it("is written, then held under the user's name and the time in one step, and the sign-in page is told so", async () => {
    const { seen } = mount(manju);
    await loaded(seen);
    act(() => seen.cart.addItem(tea, 2));
    await act(() => seen.auth.logout());
    const [held] = backend.callsOf('held_bills_hold_counter').map((c) => c.data as { label: string; revision: number });
    expect(held.label).toMatch(/^Manju's bill, \d\d:\d\d$/);
    expect(held.revision).toBe(50);
    expect(backend.calls.map((c) => c.cmd).filter((cmd) => cmd !== 'held_bills_get_all')).toEqual([
      'counter_bill_get',
      'counter_bill_keep',
      'held_bills_hold_counter',
      'auth_logout',
    ]);
    expect(kept).toBeNull();
    expect(seen.auth.user).toBeNull();
    expect(seen.auth.signOutNote).toBe(signOutHeldNote(held.label));
  });

  it.each([
    ['the hold fails', () => { throw 'database is locked'; }, 'database is locked'],
    ['the bill was held at another till', () => { throw { message: 'gone', reason: 'held' }; }, 'Your bill was held at another till'],
  ])('when %s, stops the sign-out, says why and keeps the bill', async (_what, hold, why) => {
    backend.set('held_bills_hold_counter', hold);
    const { seen } = mount(manju);
    await loaded(seen);
    act(() => seen.cart.addItem(tea));
    let failure: unknown = null;
    await act(() => seen.auth.logout().catch((reason: unknown) => void (failure = reason)));
    expect((failure as Error | null)?.message).toBe(`The counter's bill could not be held, so you are still signed in: ${why}`);
    expect(backend.callsOf('auth_logout')).toEqual([]);
    expect(seen.auth.user?.id).toBe(3);
    expect(JSON.parse(kept!.items_json).items).toHaveLength(1);
  });

  it('holds nothing when the counter has no lines', async () => {
    const { seen } = mount(manju);
    await loaded(seen);
    await act(() => seen.auth.logout());
    expect(backend.callsOf('held_bills_hold_counter')).toEqual([]);
    expect(seen.auth.signOutNote).toBeNull();
  });

  it('labels with the local clock time', () => {
    const at = new Date(2026, 2, 14, 14, 5);
    expect(signOutLabel('Manju', at)).toBe("Manju's bill, 14:05");
  });
});

describe("the counter's bill over a reload or a closed window", () => {
  it('comes back from the back end at the next start, and the page keeps no copy of its own', async () => {
    const first = mount(manju);
    await loaded(first.seen);
    act(() => first.seen.cart.addItem(tea, 3));
    await act(() => first.seen.cart.billSaved());
    first.view.unmount();
    expect(sessionStorage.length).toBe(0);
    const again = mount(manju);
    await waitFor(() => expect(lines(again.seen.cart)).toEqual(['Tea×3']));
  });
});
