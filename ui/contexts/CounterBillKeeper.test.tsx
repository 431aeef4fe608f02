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
const ravi = { ...manju, id: 4, username: 'ravi', full_name: 'Ravi' } as SessionUser;

let backend: FakeBackend;
beforeEach(() => {
  sessionStorage.clear();
  backend = installFakeBackend({
    held_bills_create: () => 70,
    auth_logout: () => null,
    held_bills_get_all: () => [],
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

describe("the counter's bill at sign-out", () => {
  it('is held under the user\'s name and the time, and the sign-in page is told so', async () => {
    const { seen } = mount(manju);
    act(() => seen.cart.addItem(tea, 2));
    await act(() => seen.auth.logout());
    const [held] = backend.callsOf('held_bills_create').map((c) => c.data as Record<string, unknown>);
    expect(held.label).toMatch(/^Manju's bill, \d\d:\d\d$/);
    expect(held.user_id).toBe(3);
    expect(JSON.parse(held.items_json as string).items.map((l: { quantity: number }) => l.quantity)).toEqual([2]);
    expect(backend.calls.map((c) => c.cmd).filter((cmd) => cmd !== 'held_bills_get_all')).toEqual([
      'held_bills_create',
      'auth_logout',
    ]);
    expect(seen.auth.user).toBeNull();
    expect(seen.auth.signOutNote).toBe(signOutHeldNote(held.label as string));
  });

  it('when the hold fails, stops the sign-out and keeps the bill', async () => {
    backend.set('held_bills_create', () => {
      throw 'database is locked';
    });
    const { seen } = mount(manju);
    act(() => seen.cart.addItem(tea));
    await expect(act(() => seen.auth.logout())).rejects.toThrow(
      "The counter's bill could not be held, so you are still signed in: database is locked",
    );
    expect(backend.callsOf('auth_logout')).toEqual([]);
    expect(seen.auth.user?.id).toBe(3);
    expect(lines(seen.cart)).toEqual(['Tea×1']);
  });

  it('holds nothing when the counter has no lines', async () => {
    const { seen } = mount(manju);
    await act(() => seen.auth.logout());
    expect(backend.callsOf('held_bills_create')).toEqual([]);
    expect(seen.auth.signOutNote).toBeNull();
  });

  it('labels with the local clock time', () => {
    const at = new Date(2026, 2, 14, 14, 5);
    expect(signOutLabel('Manju', at)).toBe("Manju's bill, 14:05");
  });
});

describe("the counter's bill over a reload", () => {
  it.each([
    { who: 'the same user gets it back', next: manju, back: ['Tea×3'] },
    { who: 'another user never sees it', next: ravi, back: [] },
  ])('$who', async ({ next, back }) => {
    const first = mount(manju);
    act(() => first.seen.cart.addItem(tea, 3));
    act(() => {
      window.dispatchEvent(new Event('pagehide'));
    });
    first.view.unmount();
    const again = mount(next);
    await waitFor(() => expect(lines(again.seen.cart)).toEqual(back));
    // Taken once: a later mount of the same user starts empty.
    again.view.unmount();
    expect(lines(mount(manju).seen.cart)).toEqual(next === manju ? [] : ['Tea×3']);
  });

  it('writes nothing while the page lives, only as it goes', () => {
    const { seen } = mount(manju);
    act(() => seen.cart.addItem(tea));
    expect(sessionStorage.length).toBe(0);
  });
});
