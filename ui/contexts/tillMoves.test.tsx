import { act, render, waitFor } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import type { HeldBill } from '../api';
import { installFakeBackend, type FakeBackend } from '../testing/fakeBackend';
import { AppSettingsProvider, defaultSettings } from './AppSettingsContext';
import { CartProvider, useCart, type CartContextValue, type NewCartLine } from './CartContext';
import { keepRequest } from './tillMoves';

const tea: NewCartLine = {
  product_id: 1, item_code: 'TEA', product_name: 'Tea', hsn_code: '', unit_price: 20, gst_rate: 0, cess_rate: 0,
};
const dosa: NewCartLine = { ...tea, product_id: 2, item_code: 'DOSA', product_name: 'Dosa', unit_price: 60 };
const soda: NewCartLine = { ...tea, product_id: 3, item_code: 'SODA', product_name: 'Soda', unit_price: 30 };

const T1 = { tableId: 1, label: 'T1', userId: 4 };
const T2 = { tableId: 2, label: 'T2', userId: 4 };

let backend: FakeBackend;
let held: HeldBill[];
let nextId: number;
let statuses: Record<number, string>;

// The back end's held bills and tables, as far as the cart touches them.
beforeEach(() => {
  held = [];
  nextId = 10;
  statuses = { 1: 'occupied', 2: 'occupied', 3: 'occupied' };
  backend = installFakeBackend({
    held_bills_get_all: () => held,
    held_bills_keep_for_table: ({ data }) => {
      const d = data as { table_id: number; label: string; user_id: number; items_json?: string };
      held = held.filter((b) => b.table_id !== d.table_id);
      if (d.items_json === undefined) return null;
      held.unshift({
        id: nextId, label: d.label, user_id: d.user_id, table_id: d.table_id, customer_id: null,
        items_json: d.items_json, discount_amount: 0, discount_type: null, notes: null, created_at: '2026-03-14 10:00:00',
      });
      return nextId++;
    },
    tables_update_status: ({ id, status }) => {
      statuses[id as number] = String(status);
      return null;
    },
  });
});

afterEach(() => backend.remove());

function mountCart() {
  const seen: { current: CartContextValue } = { current: null as unknown as CartContextValue };
  function Probe() {
    seen.current = useCart();
    return null;
  }
  render(
    <AppSettingsProvider loaded={defaultSettings}>
      <CartProvider>
        <Probe />
      </CartProvider>
    </AppSettingsProvider>,
  );
  return seen;
}

const lines = (cart: { current: CartContextValue }) =>
  cart.current.items.map((line) => `${line.product_name}×${line.quantity}`);

async function open(cart: { current: CartContextValue }, table: typeof T1) {
  act(() => cart.current.openTable(table));
  await waitFor(() => expect(cart.current.tableBillLoaded).toBe(true));
}

async function settled(cart: { current: CartContextValue }) {
  await act(() => cart.current.tableBillSaved());
}

const keptLines = (tableId: number) =>
  held.filter((b) => b.table_id === tableId).map((b) => (JSON.parse(b.items_json) as { items: unknown[] }).items.length);

describe('table bills', () => {
  it('keeps each table to its own lines when switching between them', async () => {
    const cart = mountCart();
    await open(cart, T1);
    act(() => cart.current.addItem(tea, 2));
    await open(cart, T2);
    expect(lines(cart)).toEqual([]);
    act(() => cart.current.addItem(dosa));
    await open(cart, T1);
    expect(lines(cart)).toEqual(['Tea×2']);
    expect(cart.current.tableId).toBe(1);
    await open(cart, T2);
    expect(lines(cart)).toEqual(['Dosa×1']);
    await settled(cart);
    expect(held.map((b) => [b.label, b.table_id])).toEqual([
      ['T2', 2],
      ['T1', 1],
    ]);
  });

  it('brings back a bill kept before the cart was made, as after a restart', async () => {
    held = [
      {
        id: 3, label: 'T2', user_id: 9, table_id: 2, customer_id: null, discount_amount: 0, discount_type: null,
        notes: null, created_at: '2026-03-14 09:00:00',
        items_json: keepRequest(T2, {
          items: [{ ...soda, quantity: 3, discount: 0, notes: '' }], discountAmount: 5, discountType: 'flat', notes: '',
        }).items_json!,
      },
    ];
    const cart = mountCart();
    await open(cart, T2);
    expect(lines(cart)).toEqual(['Soda×3']);
    expect(cart.current.discountAmount).toBe(5);
    act(() => cart.current.addItem(soda));
    await settled(cart);
    expect(held).toHaveLength(1);
    expect(JSON.parse(held[0].items_json).items[0].quantity).toBe(4);
  });

  it('puts the counter bill away while a table is open and brings it back after', async () => {
    const cart = mountCart();
    act(() => cart.current.addItem(soda, 5));
    await open(cart, T1);
    expect(lines(cart)).toEqual([]);
    act(() => cart.current.addItem(tea));
    act(() => cart.current.leaveTable(T1.tableId));
    expect(lines(cart)).toEqual(['Soda×5']);
    expect(cart.current.tableId).toBeNull();
    await settled(cart);
    // The counter bill is never written as a table's, nor as a held bill.
    expect(held.map((b) => b.table_id)).toEqual([1]);
    expect(keptLines(1)).toEqual([1]);
    act(() => cart.current.clearCart());
    await open(cart, T1);
    expect(lines(cart)).toEqual(['Tea×1']);
  });

  it('keeps the counter bill when one table is left for another in the same tick, as a chip does', async () => {
    const cart = mountCart();
    act(() => cart.current.addItem(soda, 2));
    await open(cart, T1);
    act(() => cart.current.addItem(dosa, 2));
    // The order screen stays mounted: its cleanup leaves T1, then its effect opens T2.
    act(() => {
      cart.current.leaveTable(T1.tableId);
      cart.current.openTable(T2);
    });
    await waitFor(() => expect(cart.current.tableBillLoaded).toBe(true));
    act(() => cart.current.leaveTable(T2.tableId));
    expect(lines(cart)).toEqual(['Soda×2']);
    expect(cart.current.tableId).toBeNull();
    await settled(cart);
    expect(keptLines(1)).toEqual([1]);
  });

  it("removes a paid table's kept bill and keeps the emptied cart on that table", async () => {
    const cart = mountCart();
    await open(cart, T1);
    act(() => cart.current.addItem(tea));
    await settled(cart);
    // The sale itself removes the kept bill; the cart is then cleared.
    held = held.filter((b) => b.table_id !== 1);
    act(() => cart.current.billCharged());
    await settled(cart);
    expect(cart.current.tableId).toBe(1);
    expect(held).toEqual([]);
    act(() => cart.current.leaveTable(1));
    await settled(cart);
    await open(cart, T1);
    expect(lines(cart)).toEqual([]);
  });

  it.each([
    { what: 'left with no lines', steps: [], status: 'vacant' },
    { what: 'left with lines', steps: [tea], status: 'occupied' },
    { what: 'emptied line by line', steps: [tea, 'remove'], status: 'vacant' },
  ] as const)('a table $what ends $status', async ({ steps, status }) => {
    const cart = mountCart();
    await open(cart, { tableId: 3, label: 'T3', userId: 4 });
    for (const step of steps) {
      act(() => (step === 'remove' ? cart.current.removeItem(tea.product_id) : cart.current.addItem(step)));
    }
    act(() => cart.current.leaveTable(3));
    await settled(cart);
    expect(statuses[3]).toBe(status);
    expect(held).toHaveLength(status === 'vacant' ? 0 : 1);
  });

  it.each([
    { what: 'a kept bill is neither freed nor overwritten', kept: true, status: 'occupied' },
    { what: 'no kept bill is freed', kept: false, status: 'vacant' },
  ])('a table left before its kept bill was read: $what', async ({ kept, status }) => {
    const stored: HeldBill = {
      id: 3, label: 'T2', user_id: 9, table_id: 2, customer_id: null, discount_amount: 0, discount_type: null,
      notes: null, created_at: '2026-03-14 09:00:00', items_json: '{"items":[{"product_id":3}]}',
    };
    held = kept ? [stored] : [];
    let answer: (bills: HeldBill[]) => void = () => {};
    backend.set('held_bills_get_all', () => new Promise<HeldBill[]>((resolve) => (answer = resolve)));
    const cart = mountCart();
    act(() => cart.current.openTable(T2));
    await waitFor(() => expect(backend.callsOf('held_bills_get_all')).toHaveLength(1));
    act(() => cart.current.leaveTable(T2.tableId));
    await act(async () => answer(held));
    await waitFor(() => expect(statuses[2]).toBe(status));
    await settled(cart);
    expect(backend.callsOf('held_bills_keep_for_table')).toEqual([]);
    expect(held).toHaveLength(kept ? 1 : 0);
    expect(cart.current.tableId).toBeNull();
    expect(lines(cart)).toEqual([]);
  });
});
