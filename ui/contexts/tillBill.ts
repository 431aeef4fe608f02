// Which bill the till shows: the counter's, or one restaurant table's. One
// state and a table of named moves; each move says what it does to the
// counter's bill and to the shown table's bill, and which writes follow
// (keeping a table's bill in the database, freeing a table). The counter's
// bill lives here the whole time, so no path through the screens can carry a
// table's order onto it: only a resumed held bill replaces it.
import type { Customer } from '../api';
import type { CartLine, CartState, DiscountType } from './cartTotals';

export interface Bill {
  items: CartLine[];
  customer: Customer | null;
  tableId: number | null;
  discountAmount: number;
  discountType: DiscountType;
  notes: string;
  isInterstate: boolean;
}

export const EMPTY_BILL: Bill = {
  items: [],
  customer: null,
  tableId: null,
  discountAmount: 0,
  discountType: 'flat',
  notes: '',
  isInterstate: false,
};

/** A table opened for ordering; `label` is the name its kept bill is listed under. */
export interface OpenTable {
  tableId: number;
  label: string;
  userId: number;
}

export interface ShownTable {
  table: OpenTable;
  bill: Bill;
  /** False until the table's kept bill has been read. */
  loaded: boolean;
  /** Which opening this is, so a late read for an earlier one is dropped. */
  opening: number;
  /** The identity of the table's bill now shown. */
  billNo: number;
}

export interface TillState {
  counter: Bill;
  table: ShownTable | null;
  /** The customer last chosen at each table; kept bills do not store it. */
  tableCustomers: Readonly<Record<number, Customer | null>>;
  /** Counts bills begun and table openings: every new bill and every opening takes the next number. */
  serial: number;
  /** The identity of the counter's bill; a table's bill is known by its opening. */
  counterBillNo: number;
}

export const INITIAL_TILL: TillState = { counter: EMPTY_BILL, table: null, tableCustomers: {}, serial: 0, counterBillNo: 0 };

/** The bill a counter's session brings back at the same user's return. */
export interface CounterBill extends CartState {
  customer: Customer | null;
}

export type TillMove =
  | { type: 'openTable'; table: OpenTable }
  | { type: 'tableRead'; opening: number; kept: CartState | null }
  | { type: 'leaveTable'; tableId: number }
  | { type: 'edit'; change: (bill: Bill) => Bill }
  | { type: 'resume'; saved: CartState }
  | { type: 'charged' }
  | { type: 'cleared' }
  | { type: 'held' }
  | { type: 'counterReturned'; bill: CounterBill }
  | { type: 'signOut' }
  | { type: 'sessionEnd' };

export type TillEffect =
  /** Write the table's bill as it stands; a bill without lines removes the kept one. */
  | { kind: 'keep'; table: OpenTable; bill: CartState }
  | { kind: 'free'; tableId: number }
  /** Read the table's kept bill for this opening and answer with `tableRead`. */
  | { kind: 'read'; table: OpenTable; opening: number }
  /** Left before the read answered: free the table only if it has no kept bill. */
  | { kind: 'freeIfNone'; tableId: number; opening: number };

export interface TillStep {
  state: TillState;
  effects: TillEffect[];
}

/** The bill the till shows now. */
export const shownBill = (s: TillState): Bill => (s.table ? s.table.bill : s.counter);

/** The shown bill's identity: it changes when a bill ends or another bill is shown. */
export const shownBillKey = (s: TillState): string =>
  s.table ? `table-${s.table.billNo}` : `counter-${s.counterBillNo}`;

const stateOf = (bill: Bill): CartState => ({
  items: bill.items,
  discountAmount: bill.discountAmount,
  discountType: bill.discountType,
  notes: bill.notes,
});

const unchanged = (state: TillState): TillStep => ({ state, effects: [] });

/** The counter begins a new bill. */
const newCounterBill = (s: TillState, counter: Bill): TillState => ({
  ...s,
  counter: { ...counter, tableId: null },
  serial: s.serial + 1,
  counterBillNo: s.serial + 1,
});

// Keeps the shown table's last change and frees a table left without lines.
function leave(s: TillState): TillStep {
  const shown = s.table;
  if (!shown) return unchanged(s);
  const { table, bill, loaded, opening } = shown;
  const state = { ...s, table: null };
  if (!loaded) return { state, effects: [{ kind: 'freeIfNone', tableId: table.tableId, opening }] };
  const effects: TillEffect[] = [{ kind: 'keep', table, bill: stateOf(bill) }];
  if (bill.items.length === 0) effects.push({ kind: 'free', tableId: table.tableId });
  return { state: { ...state, tableCustomers: { ...s.tableCustomers, [table.tableId]: bill.customer } }, effects };
}

function openTable(s: TillState, table: OpenTable): TillStep {
  if (s.table?.table.tableId === table.tableId) return unchanged(s);
  const left = leave(s);
  const opening = left.state.serial + 1;
  const bill = { ...EMPTY_BILL, tableId: table.tableId };
  return {
    state: { ...left.state, serial: opening, table: { table, bill, loaded: false, opening, billNo: opening } },
    effects: [...left.effects, { kind: 'read', table, opening }],
  };
}

function tableRead(s: TillState, opening: number, kept: CartState | null): TillStep {
  const shown = s.table;
  if (!shown || shown.opening !== opening) return unchanged(s);
  const tableId = shown.table.tableId;
  const customer = kept ? (s.tableCustomers[tableId] ?? null) : null;
  const bill: Bill = { ...EMPTY_BILL, ...kept, customer, tableId };
  return unchanged({ ...s, table: { ...shown, bill, loaded: true } });
}

// A change of the shown bill's lines, discount, note or customer; it never moves a bill between places.
function edit(s: TillState, change: (bill: Bill) => Bill): TillStep {
  const shown = s.table;
  if (!shown) return unchanged({ ...s, counter: { ...change(s.counter), tableId: null } });
  const bill = { ...change(shown.bill), tableId: shown.table.tableId };
  const state = { ...s, table: { ...shown, bill } };
  return { state, effects: shown.loaded ? [{ kind: 'keep', table: shown.table, bill: stateOf(bill) }] : [] };
}

// The shown bill is done with (paid, cleared or held): it empties and a new one begins in its place.
function emptyShown(s: TillState): TillStep {
  const shown = s.table;
  if (!shown) return unchanged(newCounterBill(s, EMPTY_BILL));
  const billNo = s.serial + 1;
  const bill = { ...EMPTY_BILL, tableId: shown.table.tableId };
  const state = { ...s, serial: billNo, table: { ...shown, bill, billNo } };
  return { state, effects: shown.loaded ? [{ kind: 'keep', table: shown.table, bill: stateOf(bill) }] : [] };
}

// A held bill is taken up at the counter; a table open at the time is left first, its order kept.
function resume(s: TillState, saved: CartState): TillStep {
  const left = leave(s);
  return { state: newCounterBill(left.state, { ...left.state.counter, ...saved }), effects: left.effects };
}

// The counter's bill of a session that ended elsewhere, back for the same user.
const counterReturned = (s: TillState, { customer, ...saved }: CounterBill): TillStep =>
  unchanged(newCounterBill(s, { ...s.counter, ...saved, customer }));

// Nothing is shown any more; a table's order stays kept for it, the counter's bill is gone.
function end(s: TillState): TillStep {
  const left = leave(s);
  const next = left.state.serial + 1;
  return { state: { ...INITIAL_TILL, serial: next, counterBillNo: next }, effects: left.effects };
}

/** The state after a move and the writes it asks for, in order. */
export function tillMove(s: TillState, move: TillMove): TillStep {
  switch (move.type) {
    case 'openTable':
      return openTable(s, move.table);
    case 'tableRead':
      return tableRead(s, move.opening, move.kept);
    case 'leaveTable':
      return s.table?.table.tableId === move.tableId ? leave(s) : unchanged(s);
    case 'edit':
      return edit(s, move.change);
    case 'resume':
      return resume(s, move.saved);
    case 'charged':
    case 'cleared':
    case 'held':
      return emptyShown(s);
    case 'counterReturned':
      return counterReturned(s, move.bill);
    case 'signOut':
    case 'sessionEnd':
      return end(s);
  }
}
