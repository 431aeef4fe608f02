import { act, render, waitFor } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import type { HeldBill } from '../api';
import { installFakeBackend, type FakeBackend, type FakeHandler } from '../testing/fakeBackend';
import { AppSettingsProvider, defaultSettings } from './AppSettingsContext';
import {
  CartProvider,
  useCart,
  useTillMessages,
  type CartContextValue,
  type NewCartLine,
  type TillMessages,
} from './CartContext';
import { keepRequest } from './tillMoves';

const tea: NewCartLine = {
  product_id: 1, item_code: 'TEA', product_name: 'Tea', hsn_code: '', unit_price: 20, gst_rate: 0, cess_rate: 0,
};
const dosa: NewCartLine = { ...tea, product_id: 2, item_code: 'DOSA', product_name: 'Dosa', unit_price: 60 };
const soda: NewCartLine = { ...tea, product_id: 3, item_code: 'SODA', product_name: 'Soda', unit_price: 30 };

const T1 = { tableId: 1, label: 'T1', userId: 4 };
const T2 = { tableId: 2, label: 'T2', userId: 4 };

let backend: FakeBackend;
/** Held bills and tables' kept orders; the user's kept counter bill apart, as the back end keeps them. */
let held: HeldBill[];
let counter: HeldBill | null;
let nextId: number;
/** How each revision that went away ended. */
let endings: Record<number, { reason: string; invoice_number?: string }>;
let handlers: Record<string, FakeHandler>;

type Kept = { items_json?: string; customer_id?: number | null };
const refusal = (revision: number | null) => {
  const ended = revision === null ? undefined : endings[revision];
  return { message: 'refused', reason: ended?.reason ?? 'changed', ...(ended?.invoice_number ? { invoice_number: ended.invoice_number } : {}) };
};
const row = (label: string, table_id: number | null, d: Kept): HeldBill => ({
  id: nextId++, label, user_id: 4, table_id, customer_id: d.customer_id ?? null, items_json: d.items_json!,
  discount_amount: 0, discount_type: null, notes: null, created_at: '2026-03-14 10:00:00',
});

// The back end's kept bills, as far as the cart touches them: every write names the revision it replaces.
beforeEach(() => {
  held = [];
  counter = null;
  nextId = 10;
  endings = {};
  handlers = {
    held_bills_get_all: () => held,
    held_bills_create: ({ data }) => {
      const d = data as Kept & { label: string };
      const bill = row(d.label, null, d);
      held.unshift(bill);
      return bill.id;
    },
    held_bills_keep_for_table: ({ data }) => {
      const d = data as Kept & { table_id: number; label: string; revision: number | null };
      const current = held.find((b) => b.table_id === d.table_id)?.id ?? null;
      if (d.revision !== current) throw refusal(d.revision);
      held = held.filter((b) => b.table_id !== d.table_id);
      if (current !== null) endings[current] = { reason: 'changed' };
      if (d.items_json === undefined) return null;
      const bill = row(d.label, d.table_id, d);
      held.unshift(bill);
      return bill.id;
    },
    counter_bill_get: () => counter,
    counter_bill_keep: ({ data }) => {
      const d = data as Kept & { revision: number | null };
      if (d.revision !== (counter?.id ?? null)) throw refusal(d.revision);
      if (counter) endings[counter.id] = { reason: 'changed' };
      counter = d.items_json === undefined ? null : row('counter', null, d);
      return counter?.id ?? null;
    },
    held_bills_hold_counter: ({ data }) => {
      const d = data as { revision: number | null; label: string };
      if (counter === null || d.revision !== counter.id) throw refusal(d.revision);
      endings[counter.id] = { reason: 'held' };
      const bill = { ...counter, id: nextId++, label: d.label };
      held.unshift(bill);
      counter = null;
      return bill.id;
    },
    held_bills_resume: ({ data }) => {
      const d = data as { id: number; counter_revision: number | null };
      const taken = held.find((b) => b.id === d.id);
      if (!taken) throw refusal(d.id);
      if (d.counter_revision !== (counter?.id ?? null)) throw refusal(d.counter_revision);
      let parked: number | null = null;
      if (counter) {
        endings[counter.id] = { reason: 'held' };
        parked = nextId;
        held.unshift({ ...counter, id: nextId++, label: 'Auto-held' });
      }
      held = held.filter((b) => b.id !== d.id);
      endings[taken.id] = { reason: 'resumed' };
      counter = { ...taken, id: nextId++ };
      return { bill: counter, parked_id: parked };
    },
  };
  backend = installFakeBackend(handlers);
});

afterEach(() => backend.remove());

let tableMessages: { current: TillMessages } = { current: null as unknown as TillMessages };

function mountCart() {
  const seen: { current: CartContextValue } = { current: null as unknown as CartContextValue };
  tableMessages = { current: null as unknown as TillMessages };
  const messages = tableMessages;
  function Probe() {
    seen.current = useCart();
    messages.current = useTillMessages();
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
  await waitFor(() => expect(cart.current.billLoaded).toBe(true));
}

async function settled(cart: { current: CartContextValue }) {
  await act(() => cart.current.billSaved());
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
    // The counter bill is kept as the counter's, never as a table's nor as a held bill.
    expect(held.map((b) => b.table_id)).toEqual([1]);
    expect(keptLines(1)).toEqual([1]);
    expect(JSON.parse(counter!.items_json).items.map((l: { quantity: number }) => l.quantity)).toEqual([5]);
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
    await waitFor(() => expect(cart.current.billLoaded).toBe(true));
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
  ] as const)('a table $what keeps an order for a $status table, and the page writes no status', async ({ steps, status }) => {
    const cart = mountCart();
    await open(cart, { tableId: 3, label: 'T3', userId: 4 });
    for (const step of steps) {
      act(() => (step === 'remove' ? cart.current.removeItem(tea.product_id) : cart.current.addItem(step)));
    }
    act(() => cart.current.leaveTable(3));
    await settled(cart);
    expect(backend.callsOf('tables_update_status')).toEqual([]);
    expect(held).toHaveLength(status === 'vacant' ? 0 : 1);
  });

  it.each([
    { what: 'a kept bill is not overwritten', kept: true },
    { what: 'none is kept', kept: false },
  ])('a table left before its kept bill was read: $what', async ({ kept }) => {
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
    await settled(cart);
    expect(backend.callsOf('held_bills_keep_for_table')).toEqual([]);
    expect(backend.callsOf('tables_update_status')).toEqual([]);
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
    await waitFor(() => expect(cart.current.billLoaded).toBe(true));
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
    await waitFor(() => expect(cart.current.billLoaded).toBe(true));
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
    await waitFor(() => expect(cart.current.billLoaded).toBe(true));
    expect(lines(cart)).toEqual(['Tea×1', 'Dosa×1']);
    expect(messages.current.notice!.message).toBe("Table T1's order was changed at another till");
    expect(messages.current.notice!.notKept.map((l) => `${l.product_name}×${l.quantity}`)).toEqual(['Soda×2']);
    // The other till's order was not written over, and the next change goes over its revision.
    expect(keptItems(1)).toEqual(['Tea×1', 'Dosa×1']);
    expect(cart.current.keptNow().tableRevision).toBe(50);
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

const counterItems = () =>
  counter
    ? (JSON.parse(counter.items_json) as { items: { product_name: string; quantity: number }[] }).items.map(
        (item) => `${item.product_name}×${item.quantity}`,
      )
    : [];
const billText = (items: (NewCartLine & { quantity: number })[]) =>
  JSON.stringify({ items: items.map((item) => ({ ...item, discount: 0, notes: '' })), discountAmount: 0, discountType: 'flat', notes: '' });
/** Another till (the same login) writes the counter's bill over this one's. */
function keptElsewhere(items: (NewCartLine & { quantity: number })[]) {
  if (counter) endings[counter.id] = { reason: 'changed' };
  counter = row('counter', null, { items_json: billText(items) });
}
// A command of the fake back end that answers only when told.
function heldBack(cmd: string) {
  const waiting: (() => void)[] = [];
  backend.set(cmd, (args) => new Promise((resolve, reject) => waiting.push(() => {
    try {
      resolve(handlers[cmd](args));
    } catch (failure) {
      reject(failure);
    }
  })));
  return { waiting: () => waiting.length, answer: () => waiting.splice(0).forEach((go) => go()) };
}
const keepRevisions = (cmd: string) => backend.callsOf(cmd).map((c) => (c.data as { revision: unknown }).revision);

describe("the counter's kept bill", () => {
  it('is read as the till starts; scans made before the read answers land on top and are written over its revision', async () => {
    counter = { ...row('counter', null, { items_json: billText([{ ...soda, quantity: 2 }]) }), id: 5 };
    const read = heldBack('counter_bill_get');
    const cart = mountCart();
    await waitFor(() => expect(read.waiting()).toBe(1));
    act(() => cart.current.addItem(tea));
    expect([lines(cart), cart.current.billLoaded]).toEqual([['Tea×1'], false]);
    await act(async () => read.answer());
    await waitFor(() => expect(cart.current.billLoaded).toBe(true));
    expect(lines(cart)).toEqual(['Soda×2', 'Tea×1']);
    await settled(cart);
    expect(counterItems()).toEqual(['Soda×2', 'Tea×1']);
    expect(keepRevisions('counter_bill_keep')).toEqual([5]);
    expect(cart.current.keptNow().counterRevision).toBe(counter!.id);
  });

  it('draws a scan before its write is sent, and writes scans made together once', async () => {
    const cart = mountCart();
    await waitFor(() => expect(cart.current.billLoaded).toBe(true));
    act(() => cart.current.addItem(tea));
    expect([lines(cart), backend.callsOf('counter_bill_keep')]).toEqual([['Tea×1'], []]);
    act(() => cart.current.addItem(tea));
    await settled(cart);
    expect(keepRevisions('counter_bill_keep')).toEqual([null]);
    expect(counterItems()).toEqual(['Tea×2']);
  });

  it('keeps the buyer with the bill, so the bill read back at the next sign-in keeps its kind of tax', async () => {
    const buyer = { id: 7, name: 'Kamath Traders', gstin: '27ABCDE1234F1Z5', state_code: '27' } as CartContextValue['customer'];
    const cart = mountCart();
    await waitFor(() => expect(cart.current.billLoaded).toBe(true));
    act(() => {
      cart.current.addItem(dosa);
      cart.current.setCustomer(buyer);
      cart.current.setIsInterstate(true);
    });
    await settled(cart);
    expect(backend.callsOf('counter_bill_keep').at(-1)!.data).toMatchObject({ customer_id: 7 });
    backend.remove();
    backend = installFakeBackend({ counter_bill_get: () => counter, held_bills_get_all: () => held });
    const again = mountCart();
    await waitFor(() => expect(again.current.billLoaded).toBe(true));
    expect([lines(again), again.current.customer, again.current.isInterstate]).toEqual([['Dosa×1'], buyer, true]);
  });

  it('a write refused because the same login changed the bill at another till shows the kept bill and names what it lacks', async () => {
    const cart = mountCart();
    const messages = mountMessages();
    await waitFor(() => expect(cart.current.billLoaded).toBe(true));
    act(() => cart.current.addItem(tea));
    await settled(cart);
    keptElsewhere([{ ...tea, quantity: 1 }, { ...dosa, quantity: 1 }]);
    act(() => cart.current.addItem(soda));
    await waitFor(() => expect(messages.current.notice).not.toBeNull());
    await waitFor(() => expect(cart.current.billLoaded).toBe(true));
    expect(lines(cart)).toEqual(['Tea×1', 'Dosa×1']);
    expect([messages.current.notice!.message, messages.current.notice!.notKept.map((l) => l.product_name)]).toEqual([
      'Your bill was changed at another till', ['Soda'],
    ]);
    // Added again, the line is in: the notice goes and the write goes over the other till's revision.
    act(() => cart.current.addItem(soda));
    expect(messages.current.notice).toBeNull();
    await settled(cart);
    expect(counterItems()).toEqual(['Tea×1', 'Dosa×1', 'Soda×1']);
  });

  it('Hold writes what is on its way first, then holds that revision in one step', async () => {
    const cart = mountCart();
    await waitFor(() => expect(cart.current.billLoaded).toBe(true));
    act(() => cart.current.addItem(tea, 2));
    await act(() => cart.current.holdCounter('Rao family'));
    expect([counter, lines(cart)]).toEqual([null, []]);
    expect(held.map((b) => [b.label, JSON.parse(b.items_json).items.length])).toEqual([['Rao family', 1]]);
    // The revision held is the one the write left.
    const [revision] = keepRevisions('held_bills_hold_counter') as number[];
    expect(endings[revision]).toEqual({ reason: 'held' });
  });

  it('a Hold refused because the bill was held at another till says so and shows what is kept', async () => {
    const cart = mountCart();
    const messages = mountMessages();
    await waitFor(() => expect(cart.current.billLoaded).toBe(true));
    act(() => cart.current.addItem(tea));
    await settled(cart);
    endings[counter!.id] = { reason: 'held' };
    held.unshift({ ...counter!, id: nextId++, label: 'Ravi Kumar\'s bill, 10:40' });
    counter = null;
    let failure: unknown = null;
    await act(() => cart.current.holdCounter('Mine').catch((reason: unknown) => void (failure = reason)));
    expect(failure).toBe('Your bill was held at another till');
    await waitFor(() => expect(messages.current.notice?.message).toBe('Your bill was held at another till'));
    await waitFor(() => expect(cart.current.billLoaded).toBe(true));
    // Everything was written before: nothing is named as lost, and the held bill is the only one.
    expect([lines(cart), messages.current.notice!.notKept]).toEqual([[], []]);
    expect(held).toHaveLength(1);
  });
});

describe('resuming a held bill', () => {
  const waiting = (label: string, items: (NewCartLine & { quantity: number })[]) => {
    const bill = row(label, null, { items_json: billText(items) });
    held.unshift(bill);
    return bill;
  };

  it('keeps the scans made while the resume is on its way, on top of the resumed bill, and parks the counter', async () => {
    const cart = mountCart();
    await waitFor(() => expect(cart.current.billLoaded).toBe(true));
    act(() => cart.current.addItem(soda));
    await settled(cart);
    const bill = waiting('Rao family', [{ ...dosa, quantity: 1 }]);
    const parkedFrom = counter!.id;
    const slow = heldBack('held_bills_resume');
    let answered: Promise<string | null> = Promise.resolve(null);
    act(() => {
      answered = cart.current.resumeHeld(bill);
    });
    await waitFor(() => expect(slow.waiting()).toBe(1));
    act(() => cart.current.addItem(tea));
    expect(cart.current.billLoaded).toBe(false);
    await act(async () => slow.answer());
    await act(async () => expect(await answered).toBeNull());
    expect(backend.callsOf('held_bills_resume')[0].data).toEqual({ id: bill.id, counter_revision: parkedFrom });
    await waitFor(() => expect(cart.current.billLoaded).toBe(true));
    expect(lines(cart)).toEqual(['Dosa×1', 'Tea×1']);
    await settled(cart);
    expect(counterItems()).toEqual(['Dosa×1', 'Tea×1']);
    expect(held.map((b) => [b.label, JSON.parse(b.items_json).items.length])).toEqual([['Auto-held', 1]]);
  });

  it.each([
    { what: 'resumed at another till first', ending: 'resumed', says: 'This bill was already resumed at another till' },
    { what: 'deleted at another till', ending: 'deleted', says: 'This bill was deleted at another till' },
  ])('a bill $what: says so, and the counter keeps its bill and the scans made meanwhile', async ({ ending, says }) => {
    const cart = mountCart();
    await waitFor(() => expect(cart.current.billLoaded).toBe(true));
    act(() => cart.current.addItem(soda));
    await settled(cart);
    const bill = waiting('Rao family', [{ ...dosa, quantity: 1 }]);
    held = held.filter((b) => b.id !== bill.id);
    endings[bill.id] = { reason: ending };
    let answered: Promise<string | null> = Promise.resolve(null);
    act(() => {
      answered = cart.current.resumeHeld(bill);
      cart.current.addItem(tea);
    });
    await act(async () => expect(await answered).toBe(says));
    await waitFor(() => expect(cart.current.billLoaded).toBe(true));
    expect(lines(cart)).toEqual(['Soda×1', 'Tea×1']);
    await settled(cart);
    expect([counterItems(), held]).toEqual([['Soda×1', 'Tea×1'], []]);
  });
});

describe('a refusal after the till left the table', () => {
  it('keeps the lines this till added there as a held bill named for the table and the time, and says so at once', async () => {
    const cart = mountCart();
    const messages = mountMessages();
    await open(cart, T1);
    act(() => cart.current.addItem(tea));
    await settled(cart);
    // Another till charges the order.
    const charged = held[0].id;
    held = [];
    endings[charged] = { reason: 'charged', invoice_number: 'INV-0009' };
    act(() => {
      cart.current.addItem(soda, 2);
      cart.current.leaveTable(T1.tableId);
    });
    await waitFor(() => expect(messages.current.away).not.toBeNull());
    expect(messages.current.away).toMatch(/^Table T1 was charged at another till as INV-0009\. What this till added there is held as "T1, not kept \d\d:\d\d": Soda ×2\.$/);
    expect(held.map((b) => [b.table_id, b.label.startsWith('T1, not kept'), JSON.parse(b.items_json).items.map((l: { product_name: string }) => l.product_name)]))
      .toEqual([[null, true, ['Soda']]]);
    expect(messages.current.refusals).toBe(1);
    act(() => messages.current.awaySeen());
    expect(messages.current.away).toBeNull();
  });
});
