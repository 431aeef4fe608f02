// Which bill the till shows: the counter's, or one restaurant table's. One
// state and a table of named moves; each move says what it does to the
// counter's bill and to the shown table's bill, and which writes follow
// (keeping a table's bill in the database, freeing a table). The counter's
// bill lives here the whole time, so no path through the screens can carry a
// table's order onto it: it is replaced only by a resumed held bill or by the
// same user's own bill coming back (after a session ended elsewhere or a
// reload), and emptied by a sale, Clear, or the hold made at sign-out.
//
// A table's kept bill is known by its revision (the id of its kept row): this
// till sends the revision it last knew with every keep and with the table's
// sale, so two tills can never both change or charge the same order.
import type { Customer } from '../api';
import { roundQuantity } from '../lib/quantity';
import type { CartLine, CartState, DiscountType } from './cartTotals';

export interface Bill {
  items: CartLine[];
  customer: Customer | null;
  tableId: number | null;
  /** The discount as typed; absent in a bill kept before the text was. */
  discountEntry?: string;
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

/** A change of a bill, as the cart makes it; kept to be made again on top of a bill read later. */
export type BillChange = (bill: Bill) => Bill;

/** The table's order was changed at another till: what this till showed and the kept order does not hold. */
export interface TableNotice {
  message: string;
  /** Lines (or the part of a line's quantity) that were on this till and are not in the kept order. */
  notKept: CartLine[];
}

export const CHANGED_ELSEWHERE = "This table's order was changed at another till";
export const CHARGED_ELSEWHERE = "This table's order was already charged at another till";

export interface ShownTable {
  table: OpenTable;
  bill: Bill;
  /** False until the table's kept bill has been read. */
  loaded: boolean;
  /** Changes made before the read answered, made again on top of the kept bill once it has. */
  pending: BillChange[];
  /** The bill this till had when its keep was refused, to name what the kept order lacks. */
  refused: Bill | null;
  /** Why the last read failed; the table is read again on request. */
  failure: string | null;
  notice: TableNotice | null;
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
  /** The revision of each table's kept bill as this till last knew it; null when it knew none kept. */
  revisions: Readonly<Record<number, number | null>>;
}

export const INITIAL_TILL: TillState = {
  counter: EMPTY_BILL,
  table: null,
  tableCustomers: {},
  serial: 0,
  counterBillNo: 0,
  revisions: {},
};

/** The bill a counter's session brings back at the same user's return. */
export interface CounterBill extends CartState {
  customer: Customer | null;
}

export type TillMove =
  | { type: 'openTable'; table: OpenTable }
  | { type: 'tableRead'; opening: number; kept: CartState | null; revision: number | null }
  | { type: 'readFailed'; opening: number; reason: string }
  | { type: 'readAgain' }
  | { type: 'leaveTable'; tableId: number }
  | { type: 'edit'; change: BillChange }
  | { type: 'kept'; tableId: number; revision: number | null }
  | { type: 'keepRefused'; tableId: number }
  | { type: 'saleRefused'; tableId: number }
  | { type: 'noticeSeen' }
  | { type: 'resume'; saved: CartState }
  | { type: 'charged' }
  | { type: 'cleared' }
  | { type: 'held' }
  | { type: 'counterHeld' }
  | { type: 'counterReturned'; bill: CounterBill }
  | { type: 'signOut' }
  | { type: 'sessionEnd' };

export type TillEffect =
  /** Write the table's bill as it stands; a bill without lines removes the kept one. */
  | { kind: 'keep'; table: OpenTable; bill: CartState }
  | { kind: 'free'; tableId: number }
  /** Read the table's kept bill for this opening and answer with `tableRead` (or `readFailed`). */
  | { kind: 'read'; table: OpenTable; opening: number }
  /**
   * Left before the read answered: once the kept bill is known, make these
   * changes on top of it and keep the result; with none, free the table if it
   * has no kept bill.
   */
  | { kind: 'keepOnRead'; table: OpenTable; opening: number; changes: BillChange[] };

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
  discountEntry: bill.discountEntry,
  discountAmount: bill.discountAmount,
  discountType: bill.discountType,
  notes: bill.notes,
});

const unchanged = (state: TillState): TillStep => ({ state, effects: [] });

/** The revision of the shown table's kept bill that its sale must name; null at the counter or with none kept. */
export const tableRevision = (s: TillState): number | null =>
  s.table ? (s.revisions[s.table.table.tableId] ?? null) : null;

/** A table's bill made from its kept state, with the changes made before that was known on top. */
export function billOnTop(
  kept: CartState | null,
  tableId: number,
  customer: Customer | null,
  changes: readonly BillChange[],
): Bill {
  let bill: Bill = { ...EMPTY_BILL, ...kept, customer, tableId };
  for (const change of changes) bill = { ...change(bill), tableId };
  return bill;
}

/** What `mine` holds beyond `kept`: the lines it lacks, and the extra quantity of lines it holds less of. */
export function notKeptLines(mine: readonly CartLine[], kept: readonly CartLine[]): CartLine[] {
  const missing: CartLine[] = [];
  for (const line of mine) {
    const there = kept.find((k) => k.product_id === line.product_id);
    const extra = roundQuantity(line.quantity - (there?.quantity ?? 0));
    if (extra > 0) missing.push({ ...line, quantity: extra });
  }
  return missing;
}

/** The counter begins a new bill. */
const newCounterBill = (s: TillState, counter: Bill): TillState => ({
  ...s,
  counter: { ...counter, tableId: null },
  serial: s.serial + 1,
  counterBillNo: s.serial + 1,
});

const knownRevision = (s: TillState, tableId: number, revision: number | null): TillState => ({
  ...s,
  revisions: { ...s.revisions, [tableId]: revision },
});

// Keeps the shown table's last change and frees a table left without lines.
function leave(s: TillState): TillStep {
  const shown = s.table;
  if (!shown) return unchanged(s);
  const { table, bill, loaded, opening, pending } = shown;
  const state = { ...s, table: null };
  if (!loaded) return { state, effects: [{ kind: 'keepOnRead', table, opening, changes: pending }] };
  const effects: TillEffect[] = [{ kind: 'keep', table, bill: stateOf(bill) }];
  if (bill.items.length === 0) effects.push({ kind: 'free', tableId: table.tableId });
  return { state: { ...state, tableCustomers: { ...s.tableCustomers, [table.tableId]: bill.customer } }, effects };
}

function openTable(s: TillState, table: OpenTable): TillStep {
  if (s.table?.table.tableId === table.tableId) return unchanged(s);
  const left = leave(s);
  const opening = left.state.serial + 1;
  const shown: ShownTable = {
    table,
    bill: { ...EMPTY_BILL, tableId: table.tableId },
    loaded: false,
    pending: [],
    refused: null,
    failure: null,
    notice: null,
    opening,
    billNo: opening,
  };
  return {
    state: { ...left.state, serial: opening, table: shown },
    effects: [...left.effects, { kind: 'read', table, opening }],
  };
}

// The kept bill is known: what was typed meanwhile is made again on top of it and kept.
function tableRead(s: TillState, opening: number, kept: CartState | null, revision: number | null): TillStep {
  const shown = s.table;
  if (!shown || shown.opening !== opening) return unchanged(s);
  const tableId = shown.table.tableId;
  const customer = shown.refused ? shown.refused.customer : kept ? (s.tableCustomers[tableId] ?? null) : null;
  const bill = billOnTop(kept, tableId, customer, shown.pending);
  const notice = shown.refused
    ? { message: CHANGED_ELSEWHERE, notKept: notKeptLines(shown.refused.items, kept?.items ?? []) }
    : shown.notice;
  const table: ShownTable = { ...shown, bill, loaded: true, pending: [], refused: null, failure: null, notice };
  const effects: TillEffect[] =
    shown.pending.length > 0 ? [{ kind: 'keep', table: shown.table, bill: stateOf(bill) }] : [];
  return { state: { ...knownRevision(s, tableId, revision), table }, effects };
}

function readFailed(s: TillState, opening: number, reason: string): TillStep {
  const shown = s.table;
  if (!shown || shown.opening !== opening) return unchanged(s);
  return unchanged({ ...s, table: { ...shown, failure: reason } });
}

// A new opening of the shown table, whose kept bill is read again; what is typed meanwhile waits for it.
function readAgain(s: TillState, refused: Bill | null): TillStep {
  const shown = s.table!;
  const opening = s.serial + 1;
  const table: ShownTable = { ...shown, loaded: false, opening, refused, failure: null };
  return { state: { ...s, serial: opening, table }, effects: [{ kind: 'read', table: shown.table, opening }] };
}

// Another till changed or charged the order since this till read it: the order as it now stands is shown.
function refused(s: TillState, tableId: number, named: boolean): TillStep {
  const shown = s.table;
  if (!shown || shown.table.tableId !== tableId || !shown.loaded) return unchanged(s);
  return readAgain(s, named ? shown.bill : null);
}

// A change of the shown bill's lines, discount, note or customer; it never moves a bill between places.
// Before the table's kept bill is known, the change shows at once and waits to be made on top of it.
function edit(s: TillState, change: BillChange): TillStep {
  const shown = s.table;
  if (!shown) return unchanged({ ...s, counter: { ...change(s.counter), tableId: null } });
  const bill = { ...change(shown.bill), tableId: shown.table.tableId };
  if (!shown.loaded) return unchanged({ ...s, table: { ...shown, bill, pending: [...shown.pending, change] } });
  const state = { ...s, table: { ...shown, bill } };
  return { state, effects: [{ kind: 'keep', table: shown.table, bill: stateOf(bill) }] };
}

// The shown bill is done with (paid or cleared): it empties and a new one begins in its place.
function emptyShown(s: TillState): TillStep {
  const shown = s.table;
  if (!shown) return unchanged(newCounterBill(s, EMPTY_BILL));
  const billNo = s.serial + 1;
  const bill = { ...EMPTY_BILL, tableId: shown.table.tableId };
  const state = { ...s, serial: billNo, table: { ...shown, bill, billNo, notice: null } };
  return { state, effects: shown.loaded ? [{ kind: 'keep', table: shown.table, bill: stateOf(bill) }] : [] };
}

// The table's sale removed its kept bill.
function charged(s: TillState): TillStep {
  return emptyShown(s.table ? knownRevision(s, s.table.table.tableId, null) : s);
}

// A held bill is taken up at the counter; a table open at the time is left first, its order kept.
function resume(s: TillState, saved: CartState): TillStep {
  const left = leave(s);
  return { state: newCounterBill(left.state, { ...left.state.counter, ...saved }), effects: left.effects };
}

// The counter's bill of a session that ended elsewhere or of a reload, back for the same user.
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
      return tableRead(s, move.opening, move.kept, move.revision);
    case 'readFailed':
      return readFailed(s, move.opening, move.reason);
    case 'readAgain':
      return s.table && !s.table.loaded && s.table.failure !== null ? readAgain(s, s.table.refused) : unchanged(s);
    case 'leaveTable':
      return s.table?.table.tableId === move.tableId ? leave(s) : unchanged(s);
    case 'edit':
      return edit(s, move.change);
    case 'kept':
      return unchanged(knownRevision(s, move.tableId, move.revision));
    case 'keepRefused':
      return refused(s, move.tableId, true);
    case 'saleRefused':
      return refused(s, move.tableId, false);
    case 'noticeSeen':
      return s.table?.notice ? unchanged({ ...s, table: { ...s.table, notice: null } }) : unchanged(s);
    case 'resume':
      return resume(s, move.saved);
    case 'charged':
      return charged(s);
    case 'cleared':
      return emptyShown(s);
    // A table's order stays on its table: only the counter's bill is held.
    case 'held':
      return s.table ? unchanged(s) : emptyShown(s);
    // Held at sign-out, also while a table is shown.
    case 'counterHeld':
      return unchanged(newCounterBill(s, EMPTY_BILL));
    case 'counterReturned':
      return counterReturned(s, move.bill);
    case 'signOut':
    case 'sessionEnd':
      return end(s);
  }
}
