import { act, render, waitFor } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import type { HeldBill } from '../api';
import { installFakeBackend, type FakeBackend } from '../testing/fakeBackend';
import { AppSettingsProvider, defaultSettings } from './AppSettingsContext';
import {
  CartProvider,
  useCart,
  useTableMessages,
  type CartContextValue,
  type NewCartLine,
  type TableMessages,
} from './CartContext';
import { CHANGED_ELSEWHERE } from './tillBill';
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
      const d = data as { table_id: number; label: string; user_id: number; items_json?: string; revision: number | null };
      const current = held.find((b) => b.table_id === d.table_id)?.id ?? null;
      if (d.revision !== current) throw CHANGED_ELSEWHERE;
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

let tableMessages: { current: TableMessages } = { current: null as unknown as TableMessages };

function mountCart() {
  const seen: { current: CartContextValue } = { current: null as unknown as CartContextValue };
  tableMessages = { current: null as unknown as TableMessages };
  const messages = tableMessages;
  function Probe() {
    seen.current = useCart();
    messages.current = useTableMessages();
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

/** The shown table's messages, of the cart mounted last. */
const mountMessages = () => tableMessages;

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
        }, null).items_json!,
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

  it('a scan made while the table opens lands on top of its kept order, however slow the read', async () => {
    held = [keptAt(2, 3, [{ ...soda, quantity: 2 }])];
    const slow = slowReads();
    const cart = mountCart();
    act(() => cart.current.openTable(T2));
    await waitFor(() => expect(slow.waiting()).toBe(1));
    act(() => cart.current.addItem(soda));
    act(() => cart.current.addItem(tea));
    expect(lines(cart)).toEqual(['Soda×1', 'Tea×1']);
    expect(backend.callsOf('held_bills_keep_for_table')).toEqual([]);
    await act(async () => slow.answer());
    await waitFor(() => expect(cart.current.tableBillLoaded).toBe(true));
    expect(lines(cart)).toEqual(['Soda×3', 'Tea×1']);
    await settled(cart);
    expect(keptItems(2)).toEqual(['Soda×3', 'Tea×1']);
    expect(backend.callsOf('held_bills_keep_for_table').map((c) => (c.data as { revision: unknown }).revision)).toEqual([3]);
  });

  it('a scan made while the table opens is kept when the table is left before the read answers', async () => {
    held = [keptAt(2, 3, [{ ...soda, quantity: 2 }])];
    const slow = slowReads();
    const cart = mountCart();
    act(() => cart.current.openTable(T2));
    await waitFor(() => expect(slow.waiting()).toBe(1));
    act(() => cart.current.addItem(tea));
    act(() => cart.current.leaveTable(T2.tableId));
    await act(async () => slow.answer());
    await waitFor(() => expect(keptItems(2)).toEqual(['Soda×2', 'Tea×1']));
    expect(statuses[2]).toBe('occupied');
  });

  it('a failed read says why, keeps what was scanned, and the table can be read again', async () => {
    held = [keptAt(1, 4, [{ ...dosa, quantity: 1 }])];
    backend.set('held_bills_get_all', () => {
      throw 'database is locked';
    });
    const cart = mountCart();
    const messages = mountMessages();
    act(() => cart.current.openTable(T1));
    await waitFor(() => expect(messages.current.failure).toBe('database is locked'));
    act(() => cart.current.addItem(tea));
    expect(lines(cart)).toEqual(['Tea×1']);
    backend.set('held_bills_get_all', () => held);
    act(() => messages.current.readAgain());
    await waitFor(() => expect(cart.current.tableBillLoaded).toBe(true));
    expect(messages.current.failure).toBeNull();
    expect(lines(cart)).toEqual(['Dosa×1', 'Tea×1']);
    await settled(cart);
    expect(keptItems(1)).toEqual(['Dosa×1', 'Tea×1']);
  });

  it('a write refused because another till changed the order shows the order as it stands and names what was not kept', async () => {
    const cart = mountCart();
    const messages = mountMessages();
    await open(cart, T1);
    act(() => cart.current.addItem(tea));
    await settled(cart);
    // Another till writes over the same kept order.
    held = [keptAt(1, 50, [{ ...tea, quantity: 1 }, { ...dosa, quantity: 1 }])];
    act(() => cart.current.addItem(soda));
    act(() => cart.current.addItem(soda));
    await waitFor(() => expect(messages.current.notice).not.toBeNull());
    await waitFor(() => expect(cart.current.tableBillLoaded).toBe(true));
    expect(lines(cart)).toEqual(['Tea×1', 'Dosa×1']);
    expect(messages.current.notice!.message).toBe(CHANGED_ELSEWHERE);
    expect(messages.current.notice!.notKept.map((l) => `${l.product_name}×${l.quantity}`)).toEqual(['Soda×2']);
    // The other till's order was not written over, and the next change goes over its revision.
    expect(keptItems(1)).toEqual(['Tea×1', 'Dosa×1']);
    expect(cart.current.tableRevision).toBe(50);
    act(() => cart.current.addItem(soda));
    await settled(cart);
    expect(keptItems(1)).toEqual(['Tea×1', 'Dosa×1', 'Soda×1']);
  });
});

function keptAt(tableId: number, id: number, items: (NewCartLine & { quantity: number })[]): HeldBill {
  return {
    id, label: `T${tableId}`, user_id: 9, table_id: tableId, customer_id: null, discount_amount: 0, discount_type: null,
    notes: null, created_at: '2026-03-14 09:00:00',
    items_json: JSON.stringify({
      items: items.map((item) => ({ ...item, discount: 0, notes: '' })), discountAmount: 0, discountType: 'flat', notes: '',
    }),
  };
}

const keptItems = (tableId: number) =>
  held
    .filter((b) => b.table_id === tableId)
    .flatMap((b) => (JSON.parse(b.items_json) as { items: { product_name: string; quantity: number }[] }).items)
    .map((item) => `${item.product_name}×${item.quantity}`);

// Reads of the held bills that answer only when told.
function slowReads() {
  const answers: (() => void)[] = [];
  backend.set('held_bills_get_all', () => new Promise<HeldBill[]>((resolve) => answers.push(() => resolve(held))));
  return {
    waiting: () => answers.length,
    answer: () => {
      for (const answer of answers.splice(0)) answer();
      backend.set('held_bills_get_all', () => held);
    },
  };
}
