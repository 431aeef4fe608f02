// Which bill the till shows: the counter's, or one restaurant table's. One
// state and a table of named moves; each move says what it does to the
// counter's bill and to the shown table's bill, and which writes follow.
// Both are kept bills: the back end holds each, and the till holds what it
// last read of it with its revision (the id of its kept row), the changes
// made before that read answered, and why the last write was refused.
//
// Every write names the revision it replaces and every sale the revision it
// charges, so two tills (or one login at two tills) can never both change or
// charge the same bill. No path through the screens carries a table's order
// onto the counter's bill: that one is replaced only by a resumed held bill,
// and emptied by a sale, Clear, or a hold.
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

/** A bill as the back end keeps it: the cart's state with its buyer. */
export type SavedBill = Required<Omit<CartState, 'discountEntry'>> & Pick<CartState, 'discountEntry'>;

/** A table opened for ordering; `label` is the name its kept bill is listed under. */
export interface OpenTable {
  tableId: number;
  label: string;
  userId: number;
}

/** A change of a bill, as the cart makes it; kept to be made again on top of a bill read later. */
export type BillChange = (bill: Bill) => Bill;

/** How a kept bill this till wrote over had ended, as the back end tells it. */
export type Ending = 'changed' | 'charged' | 'deleted' | 'resumed' | 'held';

export interface Refusal {
  reason: Ending;
  invoiceNumber: string | null;
}

/** What the till says after a refusal: what happened, and what this till had that the kept bill lacks. */
export interface BillNotice {
  message: string;
  /** How the lines are introduced. */
  offer: string;
  /** Lines (or the part of a line's quantity) that were on this till and are not in the bill now. */
  notKept: CartLine[];
  /** The lines as first named, and the kept bill's lines then: a line named is in once the bill holds both. */
  named: CartLine[];
  base: CartLine[];
}

interface RefusedBill extends Refusal {
  bill: Bill;
  /** A refused resume: nothing is said unless lines of this bill are missing. */
  quiet: boolean;
}

/** What the till knows of one kept bill. */
export interface KeptBill {
  bill: Bill;
  /** False until the kept bill has been read. */
  loaded: boolean;
  /** Changes made before the read answered, made again on top of the kept bill once it has. */
  pending: BillChange[];
  /** The bill this till had when its write or sale was refused, to name what the kept bill lacks. */
  refused: RefusedBill | null;
  /** Why the last read failed; the bill is read again on request. */
  failure: string | null;
  notice: BillNotice | null;
  /** Which read this is, so a late answer for an earlier one is dropped. */
  opening: number;
  /** The identity of the bill now shown. */
  billNo: number;
  /** The lines as last read or last written and accepted. */
  accepted: CartLine[];
}

export interface ShownTable extends KeptBill {
  table: OpenTable;
}

export interface TillState {
  counter: KeptBill;
  table: ShownTable | null;
  /** Counts bills begun and reads: each takes the next number. */
  serial: number;
  /** The revision of each table's kept bill as this till last knew it; null when it knew none kept. */
  revisions: Readonly<Record<number, number | null>>;
  /** The revision of the counter's kept bill; null with none kept. */
  counterRevision: number | null;
  /** A refusal of a table this till has left, said wherever the till is. */
  away: string | null;
  /** Counts refusals, so lists of held bills are read again after each. */
  refusals: number;
}

const freshBill = (tableId: number | null, opening: number): KeptBill => ({
  bill: { ...EMPTY_BILL, tableId },
  loaded: false,
  pending: [],
  refused: null,
  failure: null,
  notice: null,
  opening,
  billNo: opening,
  accepted: [],
});

export const INITIAL_TILL: TillState = {
  counter: freshBill(null, 0),
  table: null,
  serial: 0,
  revisions: {},
  counterRevision: null,
  away: null,
  refusals: 0,
};

export type TillMove =
  /** Read the counter's kept bill, as at sign-in. */
  | { type: 'openCounter' }
  | { type: 'openTable'; table: OpenTable }
  | { type: 'read'; opening: number; kept: SavedBill | null; revision: number | null }
  | { type: 'readFailed'; opening: number; reason: string }
  | { type: 'readAgain' }
  | { type: 'leaveTable'; tableId: number }
  | { type: 'edit'; change: BillChange }
  /** A write was accepted; `tableId` null is the counter's. */
  | { type: 'kept'; tableId: number | null; revision: number | null; items: CartLine[] }
  | ({ type: 'keepRefused'; tableId: number | null } & Refusal)
  | ({ type: 'saleRefused' } & Refusal)
  /** A refused write of a table this till has left. */
  | { type: 'refusedAway'; message: string }
  | { type: 'awaySeen' }
  | { type: 'noticeSeen' }
  /** A held bill is being taken up at the counter; what is typed meanwhile lands on it. */
  | { type: 'resumeStarted' }
  | { type: 'resumeFailed'; opening: number; refusal: Refusal | null }
  | { type: 'charged' }
  | { type: 'cleared' }
  /** The counter's bill became a held bill (Hold, or at sign-out while a table is shown). */
  | { type: 'counterHeld' }
  | { type: 'signOut' }
  | { type: 'sessionEnd' };

export type TillEffect =
  /** Write the bill as it stands (`table` null: the counter's); a bill without lines removes the kept one. */
  | { kind: 'keep'; table: OpenTable | null; bill: SavedBill }
  /** Read the kept bill for this opening and answer with `read` (or `readFailed`). */
  | { kind: 'read'; table: OpenTable | null; opening: number }
  /** Left before the read answered: once the kept bill is known, make these changes on top of it and keep the result. */
  | { kind: 'keepOnRead'; table: OpenTable; opening: number; changes: BillChange[] }
  /** The kept bill is gone (charged or held) by the back end's own doing: nothing is written for it. */
  | { kind: 'forget'; tableId: number | null };

export interface TillStep {
  state: TillState;
  effects: TillEffect[];
}

/** The kept bill the till shows now. */
export const shownKept = (s: TillState): KeptBill => s.table ?? s.counter;

/** The bill the till shows now. */
export const shownBill = (s: TillState): Bill => shownKept(s).bill;

/** The shown bill's identity: it changes when a bill ends or another bill is shown. */
export const shownBillKey = (s: TillState): string =>
  s.table ? `table-${s.table.billNo}` : `counter-${s.counter.billNo}`;

export const stateOf = (bill: Bill): SavedBill => ({
  items: bill.items,
  discountEntry: bill.discountEntry,
  discountAmount: bill.discountAmount,
  discountType: bill.discountType,
  notes: bill.notes,
  customer: bill.customer,
  isInterstate: bill.isInterstate,
});

const unchanged = (state: TillState): TillStep => ({ state, effects: [] });

/** The revision of the shown table's kept bill that its sale must name; null at the counter or with none kept. */
export const tableRevision = (s: TillState): number | null =>
  s.table ? (s.revisions[s.table.table.tableId] ?? null) : null;

/** The revision of the shown bill, whichever it is. */
export const shownRevision = (s: TillState): number | null => (s.table ? tableRevision(s) : s.counterRevision);

/** A bill made from its kept state, with the changes made before that was known on top. */
export function billOnTop(kept: SavedBill | CartState | null, tableId: number | null, changes: readonly BillChange[]): Bill {
  let bill: Bill = { ...EMPTY_BILL, ...kept, customer: kept?.customer ?? null, isInterstate: kept?.isInterstate ?? false, tableId };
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

/** The notice's lines the bill does not hold yet: each is in once the bill has the kept quantity and it. */
export function stillOut(notice: BillNotice, items: readonly CartLine[]): CartLine[] {
  const out: CartLine[] = [];
  for (const line of notice.named) {
    const base = notice.base.find((k) => k.product_id === line.product_id)?.quantity ?? 0;
    const have = items.find((k) => k.product_id === line.product_id)?.quantity ?? 0;
    const missing = Math.min(line.quantity, roundQuantity(base + line.quantity - have));
    if (missing > 0) out.push({ ...line, quantity: missing });
  }
  return out;
}

/** What a refusal says of the bill: a table's by its name, the counter's as the user's own. */
export function refusalMessage(refusal: Refusal, tableLabel: string | null): string {
  const whose = tableLabel === null ? 'Your bill' : `Table ${tableLabel}'s order`;
  switch (refusal.reason) {
    case 'charged': {
      const as = refusal.invoiceNumber ? ` as ${refusal.invoiceNumber}` : '';
      return tableLabel === null
        ? `Your bill was charged at another till${as}`
        : `Table ${tableLabel} was charged at another till${as}`;
    }
    case 'deleted':
      return `${whose} was deleted at another till`;
    case 'resumed':
      return `${whose} was resumed at another till`;
    case 'held':
      return `${whose} was held at another till`;
    case 'changed':
      return `${whose} was changed at another till`;
  }
}

/** The words for a bill whose read has not answered (or failed), when it is to be charged or held. */
export const NOT_READ_YET = 'This bill has not been read yet: wait for it, or press Try again';

// A bill that ended elsewhere: what this till added since its last accepted write is offered again.
// A bill changed elsewhere: what this till had and the kept bill lacks.
function noticeOf(refused: RefusedBill, tableLabel: string | null, kept: CartLine[], accepted: CartLine[]): BillNotice | null {
  const changed = refused.reason === 'changed';
  const notKept = notKeptLines(refused.bill.items, changed ? kept : accepted);
  if (refused.quiet && notKept.length === 0) return null;
  return {
    message: refusalMessage(refused, tableLabel),
    offer: changed
      ? `Not in the ${tableLabel === null ? 'bill' : 'order'} now`
      : `Added here after the last save and not ${refused.reason === 'charged' ? 'charged' : 'kept'}`,
    notKept,
    named: notKept,
    base: kept,
  };
}

const labelOf = (s: TillState, k: KeptBill): string | null => (k === s.table ? s.table.table.label : null);

/** The state with the shown bill's record replaced. */
function withShown(s: TillState, k: KeptBill): TillState {
  return s.table ? { ...s, table: { ...s.table, ...k } } : { ...s, counter: k };
}

const knownRevision = (s: TillState, tableId: number | null, revision: number | null): TillState =>
  tableId === null ? { ...s, counterRevision: revision } : { ...s, revisions: { ...s.revisions, [tableId]: revision } };

// Keeps the shown table's last change; the back end frees a table left without lines.
function leave(s: TillState): TillStep {
  const shown = s.table;
  if (!shown) return unchanged(s);
  const { table, bill, loaded, opening, pending } = shown;
  const state = { ...s, table: null };
  if (!loaded) return { state, effects: [{ kind: 'keepOnRead', table, opening, changes: pending }] };
  return { state, effects: [{ kind: 'keep', table, bill: stateOf(bill) }] };
}

function openTable(s: TillState, table: OpenTable): TillStep {
  if (s.table?.table.tableId === table.tableId) return unchanged(s);
  const left = leave(s);
  const opening = left.state.serial + 1;
  const shown: ShownTable = { ...freshBill(table.tableId, opening), table };
  return {
    state: { ...left.state, serial: opening, table: shown },
    effects: [...left.effects, { kind: 'read', table, opening }],
  };
}

// The counter's kept bill is read; what is typed meanwhile waits for it.
function openCounter(s: TillState): TillStep {
  const opening = s.serial + 1;
  const counter: KeptBill = { ...s.counter, loaded: false, failure: null, opening };
  return { state: { ...s, serial: opening, counter }, effects: [{ kind: 'read', table: null, opening }] };
}

/** The kept bill this opening reads, if it is still the one the till waits for. */
function readingBill(s: TillState, opening: number): KeptBill | null {
  if (s.table?.opening === opening) return s.table;
  if (s.counter.opening === opening) return s.counter;
  return null;
}

function withBill(s: TillState, old: KeptBill, k: KeptBill): TillState {
  return old === s.table ? { ...s, table: { ...s.table, ...k } } : { ...s, counter: k };
}

// The kept bill is known: what was typed meanwhile is made again on top of it and kept.
function read(s: TillState, opening: number, kept: SavedBill | null, revision: number | null): TillStep {
  const k = readingBill(s, opening);
  if (!k) return unchanged(s);
  const isTable = k === s.table;
  const table = isTable ? s.table!.table : null;
  const bill = billOnTop(kept, k.bill.tableId, k.pending);
  const keptItems = kept?.items ?? [];
  const notice = k.refused ? noticeOf(k.refused, labelOf(s, k), keptItems, k.accepted) : k.notice;
  const next: KeptBill = { ...k, bill, loaded: true, pending: [], refused: null, failure: null, notice, accepted: keptItems };
  const effects: TillEffect[] = k.pending.length > 0 ? [{ kind: 'keep', table, bill: stateOf(bill) }] : [];
  return { state: withBill(knownRevision(s, k.bill.tableId, revision), k, next), effects };
}

function readFailed(s: TillState, opening: number, reason: string): TillStep {
  const k = readingBill(s, opening);
  if (!k || k.loaded) return unchanged(s);
  return unchanged(withBill(s, k, { ...k, failure: reason }));
}

// A new read of a kept bill; what is typed meanwhile waits for it.
function readAgain(s: TillState, k: KeptBill, refused: RefusedBill | null): TillStep {
  const opening = s.serial + 1;
  const isTable = k === s.table;
  const next: KeptBill = { ...k, loaded: false, opening, refused, failure: null };
  const state = withBill({ ...s, serial: opening }, k, next);
  return { state, effects: [{ kind: 'read', table: isTable ? s.table!.table : null, opening }] };
}

// Another till changed, charged, deleted or held the bill since this till read it: the bill as it now stands is shown.
function refused(s: TillState, k: KeptBill | null, refusal: Refusal, quiet = false): TillStep {
  const counted = { ...s, refusals: s.refusals + 1 };
  if (!k || !k.loaded) return unchanged(counted);
  const k2 = k === s.table ? counted.table! : counted.counter;
  return readAgain(counted, k2, { ...refusal, bill: k.bill, quiet });
}

// A change of the shown bill's lines, discount, note or customer; it never moves a bill between places.
// Before the kept bill is known, the change shows at once and waits to be made on top of it.
function edit(s: TillState, change: BillChange, billNo?: number): TillStep {
  const k = shownKept(s);
  const bill = { ...change(k.bill), tableId: k.bill.tableId };
  const left = k.notice && k.notice.notKept.length > 0 ? stillOut(k.notice, bill.items) : null;
  const notice = left === null ? k.notice : left.length > 0 ? { ...k.notice!, notKept: left } : null;
  const next: KeptBill = { ...k, bill, notice, billNo: billNo ?? k.billNo };
  if (!k.loaded) return unchanged(withShown(s, { ...next, pending: [...k.pending, change] }));
  const table = s.table ? s.table.table : null;
  return { state: withShown(s, next), effects: [{ kind: 'keep', table, bill: stateOf(bill) }] };
}

// Clear: the shown bill empties, as a change made on top of whatever is kept, and a new bill begins.
function cleared(s: TillState): TillStep {
  const step = edit(s, (b) => ({ ...EMPTY_BILL, tableId: b.tableId }), s.serial + 1);
  const k = shownKept(step.state);
  return { ...step, state: withShown({ ...step.state, serial: s.serial + 1 }, { ...k, notice: null }) };
}

// The kept bill is gone by the back end's own doing (a sale, a hold): a new empty one begins.
function ended(s: TillState, tableId: number | null): TillStep {
  const billNo = s.serial + 1;
  const base = knownRevision({ ...s, serial: billNo }, tableId, null);
  // A new opening too: a late answer of a read made before cannot bring the ended bill back.
  const k: KeptBill = { ...freshBill(tableId, billNo), loaded: true };
  const state = tableId === null ? { ...base, counter: k } : { ...base, table: { ...base.table!, ...k } };
  return { state, effects: [{ kind: 'forget', tableId }] };
}

// A held bill is taken up at the counter: a table open at the time is left first, its order kept.
// The counter waits for the bill the back end makes its kept bill; scans meanwhile land on top.
function resumeStarted(s: TillState): TillStep {
  const left = leave(s);
  const opening = left.state.serial + 1;
  const counter: KeptBill = { ...left.state.counter, loaded: false, opening, billNo: opening, notice: null, failure: null };
  return { state: { ...left.state, serial: opening, counter }, effects: left.effects };
}

// The resume was refused: the counter's bill is read again, with what was typed meanwhile on top.
function resumeFailed(s: TillState, opening: number, refusal: Refusal | null): TillStep {
  if (s.counter.opening !== opening) return unchanged(s);
  const counted = refusal ? { ...s, refusals: s.refusals + 1 } : s;
  const why: RefusedBill = { reason: refusal?.reason ?? 'changed', invoiceNumber: refusal?.invoiceNumber ?? null, bill: s.counter.bill, quiet: true };
  return readAgain(counted, counted.counter, why);
}

// Nothing is shown any more; every bill stays kept in the back end.
function end(s: TillState): TillStep {
  const left = leave(s);
  const next = left.state.serial + 1;
  return { state: { ...INITIAL_TILL, serial: next, counter: freshBill(null, next) }, effects: left.effects };
}

/** The state after a move and the writes it asks for, in order. */
export function tillMove(s: TillState, move: TillMove): TillStep {
  switch (move.type) {
    case 'openCounter':
      return openCounter(s);
    case 'openTable':
      return openTable(s, move.table);
    case 'read':
      return read(s, move.opening, move.kept, move.revision);
    case 'readFailed':
      return readFailed(s, move.opening, move.reason);
    case 'readAgain': {
      const k = shownKept(s);
      return !k.loaded && k.failure !== null ? readAgain(s, k, k.refused) : unchanged(s);
    }
    case 'leaveTable':
      return s.table?.table.tableId === move.tableId ? leave(s) : unchanged(s);
    case 'edit':
      return edit(s, move.change);
    case 'kept': {
      const state = knownRevision(s, move.tableId, move.revision);
      const k = move.tableId === null ? state.counter : state.table?.table.tableId === move.tableId ? state.table : null;
      return unchanged(k ? withBill(state, k, { ...k, accepted: move.items }) : state);
    }
    case 'keepRefused': {
      const k = move.tableId === null ? s.counter : s.table?.table.tableId === move.tableId ? s.table : null;
      return refused(s, k, move);
    }
    case 'saleRefused':
      return refused(s, shownKept(s), move);
    case 'refusedAway':
      return unchanged({ ...s, away: move.message, refusals: s.refusals + 1 });
    case 'awaySeen':
      return unchanged({ ...s, away: null });
    case 'noticeSeen': {
      const k = shownKept(s);
      return k.notice ? unchanged(withShown(s, { ...k, notice: null })) : unchanged(s);
    }
    case 'resumeStarted':
      return resumeStarted(s);
    case 'resumeFailed':
      return resumeFailed(s, move.opening, move.refusal);
    case 'charged':
      return ended(s, s.table ? s.table.table.tableId : null);
    case 'cleared':
      return cleared(s);
    case 'counterHeld':
      return ended(s, null);
    case 'signOut':
    case 'sessionEnd':
      return end(s);
  }
}
