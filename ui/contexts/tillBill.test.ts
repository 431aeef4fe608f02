import { describe, expect, it } from 'vitest';
import type { Customer } from '../api';
import type { CartLine } from './cartTotals';
import {
  INITIAL_TILL,
  shownBill,
  shownBillKey,
  shownKept,
  shownRevision,
  tableRevision,
  tillMove,
  type Bill,
  type OpenTable,
  type SavedBill,
  type TillMove,
  type TillState,
} from './tillBill';

const line = (product_id: number, product_name: string, quantity: number): CartLine => ({
  product_id, item_code: '', product_name, hsn_code: '', unit_price: 50, gst_rate: 0, cess_rate: 0, quantity,
  discount: 0, notes: '',
});
const saved = (...items: CartLine[]): SavedBill => ({
  items, discountAmount: 0, discountType: 'flat', notes: '', customer: null, isInterstate: false,
});
const add = (item: CartLine): TillMove => ({ type: 'edit', change: (b: Bill) => ({ ...b, items: [...b.items, item] }) });
const guest = { id: 7, name: 'Meera', gstin: '29ABCDE1234F1Z5', state_code: '29' } as Customer;

const G1: OpenTable = { tableId: 1, label: 'G1', userId: 4 };
const G2: OpenTable = { tableId: 2, label: 'G2', userId: 4 };
const parcel = line(1, 'Parcel Idli', 2);
const dosa = line(2, 'Dosa', 2);
const coffee = line(3, 'Coffee', 1);

type Read = { read: CartLine[] | null; revision?: number; bill?: SavedBill };

/** Runs the moves; `read` answers the shown bill's read with its kept lines (revision 1 unless named). */
function walk(moves: (TillMove | Read)[], from: TillState = INITIAL_TILL) {
  let state = from;
  let effects: ReturnType<typeof tillMove>['effects'] = [];
  for (let m of moves) {
    if (!('read' in m) && (m.type === 'readFailed' || m.type === 'resumeFailed')) m = { ...m, opening: shownKept(state).opening };
    const step =
      'read' in m
        ? tillMove(state, {
            type: 'read',
            opening: shownKept(state).opening,
            kept: m.bill ?? (m.read && saved(...m.read)),
            revision: m.read || m.bill ? (m.revision ?? 1) : null,
          })
        : tillMove(state, m);
    state = step.state;
    effects = step.effects;
  }
  return { state, effects };
}

const names = (bill: Bill | CartLine[]) =>
  (Array.isArray(bill) ? bill : bill.items).map((l) => `${l.product_name}×${l.quantity}`);
const shown = (s: TillState) => (s.table ? `table ${s.table.table.label}` : 'counter');
const effectsOf = (effects: ReturnType<typeof tillMove>['effects']) =>
  effects.map((e) => {
    const place = (t: OpenTable | null) => (t ? t.label : 'counter');
    if (e.kind === 'keep') return `keep ${place(e.table)}: ${e.bill.items.length} lines`;
    if (e.kind === 'read') return `read ${place(e.table)}`;
    if (e.kind === 'keepOnRead') return `keep ${e.table.label} on read: ${e.changes.length} changes`;
    return `forget ${e.tableId ?? 'counter'}`;
  });

// The counter's bill read at sign-in (none kept), then a parcel scanned.
const signedIn = () => walk([{ type: 'openCounter' }, { read: null }]).state;
const atCounter = () => walk([add(parcel)], signedIn()).state;
// The counter holds a parcel; G1 is open with its running order, read back and loaded.
const atG1 = () => walk([{ type: 'openTable', table: G1 }, { read: [dosa] }], atCounter()).state;
// A scan as the cart makes it: one more of a line that is there, else a new line.
const scanOne = (item: CartLine): TillMove => ({
  type: 'edit',
  change: (b: Bill) =>
    b.items.some((l) => l.product_id === item.product_id)
      ? { ...b, items: b.items.map((l) => (l.product_id === item.product_id ? { ...l, quantity: l.quantity + 1 } : l)) }
      : { ...b, items: [...b.items, { ...item, quantity: 1 }] },
});
const failRead: TillMove = { type: 'readFailed', opening: 0, reason: 'database is locked' };
const refusedAs = (reason: 'changed' | 'charged' | 'deleted' | 'held' | 'resumed', tableId: number | null = 1, invoiceNumber: string | null = null): TillMove =>
  ({ type: 'keepRefused', tableId, reason, invoiceNumber });

describe('till moves', () => {
  it.each([
    {
      move: 'open a table from the counter',
      from: atCounter,
      moves: [{ type: 'openTable', table: G1 }],
      shown: 'table G1', lines: [], counter: ['Parcel Idli×2'], effects: ['read G1'],
    },
    {
      move: 'open the table already shown',
      from: atG1,
      moves: [{ type: 'openTable', table: G1 }],
      shown: 'table G1', lines: ['Dosa×2'], counter: ['Parcel Idli×2'], effects: [],
    },
    {
      move: 'open another table (a chip)',
      from: atG1,
      moves: [{ type: 'openTable', table: G2 }],
      shown: 'table G2', lines: [], counter: ['Parcel Idli×2'], effects: ['keep G1: 1 lines', 'read G2'],
    },
    {
      move: 'leave a table, then open another, as an effect cleanup and the next effect do',
      from: atG1,
      moves: [{ type: 'leaveTable', tableId: 1 }, { type: 'openTable', table: G2 }],
      shown: 'table G2', lines: [], counter: ['Parcel Idli×2'], effects: ['read G2'],
    },
    {
      move: 'leave a table with lines',
      from: atG1,
      moves: [{ type: 'leaveTable', tableId: 1 }],
      shown: 'counter', lines: ['Parcel Idli×2'], counter: ['Parcel Idli×2'], effects: ['keep G1: 1 lines'],
    },
    {
      move: 'leave a table without lines',
      from: atCounter,
      moves: [{ type: 'openTable', table: G1 }, { read: null }, { type: 'leaveTable', tableId: 1 }],
      shown: 'counter', lines: ['Parcel Idli×2'], counter: ['Parcel Idli×2'], effects: ['keep G1: 0 lines'],
    },
    {
      move: 'leave a table before its bill was read',
      from: atCounter,
      moves: [{ type: 'openTable', table: G1 }, { type: 'leaveTable', tableId: 1 }],
      shown: 'counter', lines: ['Parcel Idli×2'], counter: ['Parcel Idli×2'], effects: ['keep G1 on read: 0 changes'],
    },
    {
      move: 'leave a table that is not the one shown (a late cleanup)',
      from: atG1,
      moves: [{ type: 'leaveTable', tableId: 2 }],
      shown: 'table G1', lines: ['Dosa×2'], counter: ['Parcel Idli×2'], effects: [],
    },
    {
      move: 'add a line at a table',
      from: atG1,
      moves: [add(coffee)],
      shown: 'table G1', lines: ['Dosa×2', 'Coffee×1'], counter: ['Parcel Idli×2'], effects: ['keep G1: 2 lines'],
    },
    {
      move: 'add a line at the counter',
      from: atCounter,
      moves: [add(coffee)],
      shown: 'counter', lines: ['Parcel Idli×2', 'Coffee×1'], counter: ['Parcel Idli×2', 'Coffee×1'],
      effects: ['keep counter: 2 lines'],
    },
    {
      move: "scan at the counter before its bill is read: shown at once, written once the read answers",
      from: () => walk([{ type: 'openCounter' }]).state,
      moves: [add(coffee)],
      shown: 'counter', lines: ['Coffee×1'], counter: ['Coffee×1'], effects: [],
    },
    {
      move: "the counter's kept bill read at sign-in, with the scans made before on top",
      from: () => walk([{ type: 'openCounter' }, add(coffee)]).state,
      moves: [{ read: [parcel], revision: 8 }],
      shown: 'counter', lines: ['Parcel Idli×2', 'Coffee×1'], counter: ['Parcel Idli×2', 'Coffee×1'],
      effects: ['keep counter: 2 lines'],
    },
    {
      move: 'resume a held bill at the counter',
      from: atCounter,
      moves: [{ type: 'resumeStarted' }, { read: [coffee], revision: 20 }],
      shown: 'counter', lines: ['Coffee×1'], counter: ['Coffee×1'], effects: [],
    },
    {
      move: 'resume a held bill while a table is open: the table is left, its order kept',
      from: atG1,
      moves: [{ type: 'resumeStarted' }],
      shown: 'counter', lines: ['Parcel Idli×2'], counter: ['Parcel Idli×2'], effects: ['keep G1: 1 lines'],
    },
    {
      move: 'scans while a resume is on its way land on the resumed bill and are written',
      from: atCounter,
      moves: [{ type: 'resumeStarted' }, add(dosa), { read: [coffee], revision: 20 }],
      shown: 'counter', lines: ['Coffee×1', 'Dosa×2'], counter: ['Coffee×1', 'Dosa×2'], effects: ['keep counter: 2 lines'],
    },
    {
      move: "a refused resume reads the counter's bill again, the scans made meanwhile kept",
      from: atCounter,
      moves: [{ type: 'resumeStarted' }, add(dosa), { type: 'resumeFailed', opening: 0, refusal: { reason: 'resumed', invoiceNumber: null } }],
      shown: 'counter', lines: ['Parcel Idli×2', 'Dosa×2'], counter: ['Parcel Idli×2', 'Dosa×2'], effects: ['read counter'],
    },
    {
      move: "charge a table's bill: its sale took the kept order, nothing is written",
      from: atG1,
      moves: [{ type: 'charged' }],
      shown: 'table G1', lines: [], counter: ['Parcel Idli×2'], effects: ['forget 1'],
    },
    {
      move: "charge the counter's bill",
      from: atCounter,
      moves: [{ type: 'charged' }],
      shown: 'counter', lines: [], counter: [], effects: ['forget counter'],
    },
    {
      move: 'hold the counter',
      from: atCounter,
      moves: [{ type: 'counterHeld' }],
      shown: 'counter', lines: [], counter: [], effects: ['forget counter'],
    },
    {
      move: "the counter's bill held at sign-out while a table is shown",
      from: atG1,
      moves: [{ type: 'counterHeld' }],
      shown: 'table G1', lines: ['Dosa×2'], counter: [], effects: ['forget counter'],
    },
    {
      move: 'scan while the table opens: shown at once, written once the read answers',
      from: atCounter,
      moves: [{ type: 'openTable', table: G1 }, add(coffee)],
      shown: 'table G1', lines: ['Coffee×1'], counter: ['Parcel Idli×2'], effects: [],
    },
    {
      move: 'scan while the table opens, then the read: the scan lands on top of the kept order',
      from: atCounter,
      moves: [{ type: 'openTable', table: G1 }, add(coffee), { read: [dosa] }],
      shown: 'table G1', lines: ['Dosa×2', 'Coffee×1'], counter: ['Parcel Idli×2'], effects: ['keep G1: 2 lines'],
    },
    {
      move: 'the same dish scanned while the table opens adds to the kept line',
      from: atCounter,
      moves: [{ type: 'openTable', table: G1 }, scanOne(dosa), scanOne(dosa), { read: [dosa] }],
      shown: 'table G1', lines: ['Dosa×4'], counter: ['Parcel Idli×2'], effects: ['keep G1: 1 lines'],
    },
    {
      move: 'scan while the table opens, then leave before the read',
      from: atCounter,
      moves: [{ type: 'openTable', table: G1 }, add(coffee), { type: 'leaveTable', tableId: 1 }],
      shown: 'counter', lines: ['Parcel Idli×2'], counter: ['Parcel Idli×2'], effects: ['keep G1 on read: 1 changes'],
    },
    {
      move: 'a failed read keeps what was scanned, and the table is read again on request',
      from: atCounter,
      moves: [{ type: 'openTable', table: G1 }, add(coffee), failRead, { type: 'readAgain' }],
      shown: 'table G1', lines: ['Coffee×1'], counter: ['Parcel Idli×2'], effects: ['read G1'],
    },
    {
      move: 'a failed read, read again: the scan lands on top of the kept order',
      from: atCounter,
      moves: [{ type: 'openTable', table: G1 }, add(coffee), failRead, { type: 'readAgain' }, { read: [dosa] }],
      shown: 'table G1', lines: ['Dosa×2', 'Coffee×1'], counter: ['Parcel Idli×2'], effects: ['keep G1: 2 lines'],
    },
    {
      move: 'a keep refused as stale reads the order again',
      from: atG1,
      moves: [add(coffee), refusedAs('changed')],
      shown: 'table G1', lines: ['Dosa×2', 'Coffee×1'], counter: ['Parcel Idli×2'], effects: ['read G1'],
    },
    {
      move: 'a stale keep answered with the current order',
      from: atG1,
      moves: [add(coffee), refusedAs('changed'), { read: [dosa, parcel], revision: 9 }],
      shown: 'table G1', lines: ['Dosa×2', 'Parcel Idli×2'], counter: ['Parcel Idli×2'], effects: [],
    },
    {
      move: 'a refused keep of a table no longer shown changes nothing here',
      from: atCounter,
      moves: [refusedAs('changed')],
      shown: 'counter', lines: ['Parcel Idli×2'], counter: ['Parcel Idli×2'], effects: [],
    },
    {
      move: "a table's refused sale reads its order again",
      from: atG1,
      moves: [{ type: 'saleRefused', reason: 'charged', invoiceNumber: 'INV-0009' }, { read: null }],
      shown: 'table G1', lines: [], counter: ['Parcel Idli×2'], effects: [],
    },
    {
      move: 'clear the counter',
      from: atCounter,
      moves: [{ type: 'cleared' }],
      shown: 'counter', lines: [], counter: [], effects: ['keep counter: 0 lines'],
    },
    {
      move: 'clear a table while its order is read: the clear is made on top of the kept order',
      from: atCounter,
      moves: [{ type: 'openTable', table: G1 }, add(coffee), { type: 'cleared' }, { read: [dosa] }],
      shown: 'table G1', lines: [], counter: ['Parcel Idli×2'], effects: ['keep G1: 0 lines'],
    },
    {
      move: 'sign out at a table',
      from: atG1,
      moves: [{ type: 'signOut' }],
      shown: 'counter', lines: [], counter: [], effects: ['keep G1: 1 lines'],
    },
    {
      move: "sign out at the counter: the counter's bill stays kept, nothing is written",
      from: atCounter,
      moves: [{ type: 'signOut' }],
      shown: 'counter', lines: [], counter: [], effects: [],
    },
    {
      move: 'the session ends at the counter',
      from: atCounter,
      moves: [{ type: 'sessionEnd' }],
      shown: 'counter', lines: [], counter: [], effects: [],
    },
  ] as { move: string; from: () => TillState; moves: TillMove[]; shown: string; lines: string[]; counter: string[]; effects: string[] }[])(
    '$move',
    ({ from, moves, move: _name, ...expected }) => {
      const { state, effects } = walk(moves, from());
      expect({
        shown: shown(state),
        lines: names(shownBill(state)),
        counter: names(state.counter.bill),
        effects: effectsOf(effects),
      }).toEqual(expected);
      expect(state.counter.bill.tableId).toBeNull();
      expect(shownBill(state).tableId).toBe(state.table ? state.table.table.tableId : null);
    },
  );

  it('keeps a table id off the counter even when an edit tries to set one', () => {
    const { state } = walk([add(parcel), { type: 'edit', change: (b) => ({ ...b, tableId: 1 }) }], signedIn());
    expect(state.counter.bill.tableId).toBeNull();
  });

  it('drops a read that answers an earlier opening', () => {
    let state = walk([{ type: 'openTable', table: G1 }]).state;
    const first = state.table!.opening;
    state = walk([{ type: 'leaveTable', tableId: 1 }, { type: 'openTable', table: G1 }], state).state;
    state = tillMove(state, { type: 'read', opening: first, kept: saved(dosa), revision: 1 }).state;
    expect(state.table!.loaded).toBe(false);
    expect(names(shownBill(state))).toEqual([]);
  });

  it.each([
    ['the counter', () => walk([{ type: 'openCounter' }]).state],
    ['a table', () => walk([{ type: 'openTable', table: G1 }], signedIn()).state],
  ])('writes the buyer and the kind of tax with the bill, and reads them back, at %s', (_where, from) => {
    const b2b = { ...saved(dosa), customer: guest, isInterstate: true };
    const { state } = walk([{ read: null, bill: b2b }], from());
    expect([shownBill(state).customer, shownBill(state).isInterstate]).toEqual([guest, true]);
    const step = tillMove(state, add(coffee));
    expect(step.effects).toMatchObject([{ kind: 'keep', bill: { customer: guest, isInterstate: true } }]);
  });

  it('a parcel at the counter outlasts G1, a chip to G2 and the sidebar back', () => {
    const { state, effects } = walk([
      { type: 'openCounter' },
      { read: null },
      add(parcel),
      { type: 'openTable', table: G1 },
      { read: [dosa, coffee] },
      { type: 'leaveTable', tableId: 1 },
      { type: 'openTable', table: G2 },
      { read: null },
      { type: 'leaveTable', tableId: 2 },
    ]);
    expect([shown(state), names(state.counter.bill)]).toEqual(['counter', ['Parcel Idli×2']]);
    expect(effectsOf(effects)).toEqual(['keep G2: 0 lines']);
  });
});

describe('two tills on one table', () => {
  it('carries the revision from the read to each keep and to the sale, and forgets it once charged', () => {
    let state = walk([add(parcel), { type: 'openTable', table: G1 }], signedIn()).state;
    expect(tableRevision(state)).toBeNull();
    state = walk([{ read: [dosa], revision: 5 }], state).state;
    expect(tableRevision(state)).toBe(5);
    state = walk([add(coffee), { type: 'kept', tableId: 1, revision: 6, items: [dosa, coffee] }], state).state;
    expect(tableRevision(state)).toBe(6);
    // The answer of a keep made on leaving is known for the next opening's writes.
    state = walk([{ type: 'openTable', table: G2 }, { type: 'kept', tableId: 1, revision: 7, items: [dosa, coffee] }], state).state;
    expect([tableRevision(state), state.revisions[1]]).toEqual([null, 7]);
    state = walk([{ read: null }, { type: 'leaveTable', tableId: 2 }], state).state;
    expect(tableRevision(state)).toBeNull();
    state = walk([{ type: 'openTable', table: G1 }, { read: [dosa, coffee], revision: 7 }, { type: 'charged' }], state).state;
    expect(tableRevision(state)).toBeNull();
  });

  it('names what this till had that the order kept at another till lacks', () => {
    const { state } = walk([
      { type: 'openTable', table: G1 },
      { read: [dosa] },
      add(coffee),
      refusedAs('changed'),
      // Typed while the order is read again: kept on top of it.
      add(parcel),
      { read: [line(2, 'Dosa', 1), line(4, 'Masala Dosa', 1)], revision: 3 },
    ]);
    expect(names(shownBill(state))).toEqual(['Dosa×1', 'Masala Dosa×1', 'Parcel Idli×2']);
    expect(state.table!.notice!.message).toBe("Table G1's order was changed at another till");
    expect(names(state.table!.notice!.notKept)).toEqual(['Dosa×1', 'Coffee×1']);
    expect(tableRevision(state)).toBe(3);
    const seen = tillMove(state, { type: 'noticeSeen' }).state;
    expect(seen.table!.notice).toBeNull();
  });

  it('says why a read failed, and drops a failure of an earlier opening', () => {
    let state = walk([{ type: 'openTable', table: G1 }]).state;
    const first = state.table!.opening;
    state = tillMove(state, { type: 'readFailed', opening: first, reason: 'database is locked' }).state;
    expect([state.table!.failure, state.table!.loaded]).toEqual(['database is locked', false]);
    state = tillMove(state, { type: 'readAgain' }).state;
    expect(state.table!.failure).toBeNull();
    expect(tillMove(state, { type: 'readFailed', opening: first, reason: 'late' }).state.table!.failure).toBeNull();
  });
});

describe('bill identity', () => {
  const keyAfter = (moves: TillMove[], from: TillState) => shownBillKey(walk(moves, from).state);

  it.each([
    ['a line added', [add(coffee)], true],
    ['the same table opened again', [{ type: 'openTable', table: G1 }], true],
    ['a charge', [{ type: 'charged' }], false],
    ['a clear', [{ type: 'cleared' }], false],
    ['leaving for the counter', [{ type: 'leaveTable', tableId: 1 }], false],
    ['another table', [{ type: 'openTable', table: G2 }], false],
    ['a resume', [{ type: 'resumeStarted' }], false],
  ] as [string, TillMove[], boolean][])('at a table, after %s, is the same: %s', (_what, moves, same) => {
    const from = atG1();
    expect(keyAfter(moves, from) === shownBillKey(from)).toBe(same);
  });

  it.each([
    ['a line added', [add(coffee)], true],
    ['a charge', [{ type: 'charged' }], false],
    ['a resume', [{ type: 'resumeStarted' }], false],
    ['a hold', [{ type: 'counterHeld' }], false],
    ['the session ending', [{ type: 'sessionEnd' }], false],
  ] as [string, TillMove[], boolean][])('at the counter, after %s, is the same: %s', (_what, moves, same) => {
    const from = atCounter();
    expect(keyAfter(moves, from) === shownBillKey(from)).toBe(same);
  });

  it('differs between two tables opened in turn and between the counter and a table', () => {
    const g1 = atG1();
    const g2 = walk([{ type: 'openTable', table: G2 }], g1).state;
    const counter = walk([{ type: 'leaveTable', tableId: 2 }], g2).state;
    expect(new Set([shownBillKey(g1), shownBillKey(g2), shownBillKey(counter)]).size).toBe(3);
  });
});

describe('what may be charged, and at which revision', () => {
  const atCounterKept = () => walk([{ type: 'openCounter' }, { read: [parcel], revision: 8 }]).state;
  it.each([
    ["the counter before its read answers", () => walk([{ type: 'openCounter' }, add(coffee)]).state, false, null],
    ['the counter once read, none kept', signedIn, true, null],
    ['the counter once read, kept at 8', atCounterKept, true, 8],
    ['the counter after a write accepted at 9', () => walk([add(coffee), { type: 'kept', tableId: null, revision: 9, items: [parcel, coffee] }], atCounterKept()).state, true, 9],
    ['a table while its read is under way', () => walk([{ type: 'openTable', table: G1 }, add(coffee)], signedIn()).state, false, null],
    ['a table whose read failed', () => walk([{ type: 'openTable', table: G1 }, add(coffee), failRead], signedIn()).state, false, null],
    ['a table whose read failed, read again, not answered', () => walk([{ type: 'openTable', table: G1 }, failRead, { type: 'readAgain' }], signedIn()).state, false, null],
    ['a table read at revision 5', () => walk([{ type: 'openTable', table: G1 }, { read: [dosa], revision: 5 }], signedIn()).state, true, 5],
    ['a table read again after a refused write', () => walk([add(coffee), refusedAs('changed')], atG1()).state, false, 1],
    ['the counter while a resume is on its way', () => walk([{ type: 'resumeStarted' }], atCounterKept()).state, false, 8],
    ['the counter once the resume answered', () => walk([{ type: 'resumeStarted' }, { read: [coffee], revision: 20 }], atCounterKept()).state, true, 20],
    ["the counter after a refused resume, before it is read again", () => walk([{ type: 'resumeStarted' }, { type: 'resumeFailed', opening: 0, refusal: null }], atCounterKept()).state, false, 8],
    ['the counter read while a table is shown: the table is what is charged', () => walk([{ type: 'openTable', table: G1 }], atCounterKept()).state, false, null],
  ] as [string, () => TillState, boolean, number | null][])('%s: chargeable %s, naming revision %s', (_what, from, chargeable, revision) => {
    const state = from();
    expect([shownKept(state).loaded, shownRevision(state)]).toEqual([chargeable, revision]);
  });

  it('charges a table reopened while its order is read only once the order is there, and never brings the charge back', () => {
    const tea = line(5, 'Tea', 3);
    const soda = line(6, 'Soda', 1);
    let state = walk([{ type: 'openTable', table: G1 }, add(soda)], signedIn()).state;
    const opening = state.table!.opening;
    expect(state.table!.loaded).toBe(false);
    const read = walk([{ read: [tea], revision: 5 }], state);
    expect(names(shownBill(read.state))).toEqual(['Tea×3', 'Soda×1']);
    expect(effectsOf(read.effects)).toEqual(['keep G1: 2 lines']);
    state = walk([{ type: 'kept', tableId: 1, revision: 6, items: [tea, soda] }], read.state).state;
    expect(shownRevision(state)).toBe(6);
    state = walk([{ type: 'charged' }], state).state;
    // A late answer of the same read, or of an earlier one, finds a new bill.
    state = tillMove(state, { type: 'read', opening, kept: saved(soda), revision: 5 }).state;
    expect([names(shownBill(state)), shownRevision(state), state.table!.loaded]).toEqual([[], null, true]);
  });
});

describe('refusals, worded by what happened', () => {
  const saveAccepted = (tableId: number | null, items: CartLine[], revision = 2): TillMove => ({ type: 'kept', tableId, revision, items });
  // The counter with a parcel written and accepted.
  const counterSaved = () => walk([saveAccepted(null, [parcel])], atCounter()).state;
  it.each([
    {
      what: 'changed at a table: the lines the order lacks',
      from: atG1,
      moves: [add(coffee), refusedAs('changed'), { read: [dosa, parcel], revision: 9 }],
      message: "Table G1's order was changed at another till", offer: 'Not in the order now', notKept: ['Coffee×1'],
      lines: ['Dosa×2', 'Parcel Idli×2'],
    },
    {
      what: 'charged at another till: only what was added after the last accepted save',
      from: atG1,
      moves: [add(coffee), saveAccepted(1, [dosa, coffee]), add(parcel), refusedAs('charged', 1, 'INV-0009'), { read: null }],
      message: 'Table G1 was charged at another till as INV-0009', offer: 'Added here after the last save and not charged',
      notKept: ['Parcel Idli×2'], lines: [],
    },
    {
      what: 'charged and reseated: the new order is shown, the paid lines are not offered',
      from: atG1,
      moves: [add(coffee), refusedAs('charged', 1, 'INV-0009'), { read: [line(4, 'Vada', 1)], revision: 30 }],
      message: 'Table G1 was charged at another till as INV-0009', offer: 'Added here after the last save and not charged',
      notKept: ['Coffee×1'], lines: ['Vada×1'],
    },
    {
      what: 'deleted at another till',
      from: atG1,
      moves: [add(coffee), refusedAs('deleted'), { read: null }],
      message: "Table G1's order was deleted at another till", offer: 'Added here after the last save and not kept',
      notKept: ['Coffee×1'], lines: [],
    },
    {
      what: "the counter's bill changed by the same login at another till",
      from: counterSaved,
      moves: [add(coffee), refusedAs('changed', null), { read: [parcel, dosa], revision: 12 }],
      message: 'Your bill was changed at another till', offer: 'Not in the bill now', notKept: ['Coffee×1'],
      lines: ['Parcel Idli×2', 'Dosa×2'],
    },
    {
      what: "the counter's bill held at another till",
      from: counterSaved,
      moves: [add(coffee), refusedAs('held', null), { read: null }],
      message: 'Your bill was held at another till', offer: 'Added here after the last save and not kept',
      notKept: ['Coffee×1'], lines: [],
    },
    {
      what: "a table's sale refused as charged elsewhere: everything was saved, nothing to offer",
      from: atG1,
      moves: [{ type: 'saleRefused', reason: 'charged', invoiceNumber: 'INV-0010' }, { read: null }],
      message: 'Table G1 was charged at another till as INV-0010', offer: 'Added here after the last save and not charged',
      notKept: [], lines: [],
    },
    {
      what: 'a refused resume with nothing missing says nothing',
      from: counterSaved,
      moves: [{ type: 'resumeStarted' }, { type: 'resumeFailed', opening: 0, refusal: { reason: 'deleted', invoiceNumber: null } }, { read: [parcel], revision: 2 }],
      message: null, offer: null, notKept: null, lines: ['Parcel Idli×2'],
    },
  ] as { what: string; from: () => TillState; moves: (TillMove | Read)[]; message: string | null; offer: string | null; notKept: string[] | null; lines: string[] }[])(
    '$what',
    ({ from, moves, message, offer, notKept, lines }) => {
      const { state } = walk(moves, from());
      const notice = shownKept(state).notice;
      expect({ message: notice?.message ?? null, offer: notice?.offer ?? null, notKept: notice ? names(notice.notKept) : null })
        .toEqual({ message, offer, notKept });
      expect(names(shownBill(state))).toEqual(lines);
      expect(state.refusals).toBe(1);
    },
  );

  it('the named lines go from the notice as they are added again, and the notice with the last', () => {
    const { state } = walk([add(coffee), scanOne(dosa), refusedAs('changed'), { read: [line(2, 'Dosa', 1)], revision: 9 }], atG1());
    expect(names(state.table!.notice!.notKept)).toEqual(['Dosa×2', 'Coffee×1']);
    const oneDosa = walk([scanOne(dosa)], state).state;
    expect(names(oneDosa.table!.notice!.notKept)).toEqual(['Dosa×1', 'Coffee×1']);
    const noCoffee = walk([scanOne(coffee)], oneDosa).state;
    expect(names(noCoffee.table!.notice!.notKept)).toEqual(['Dosa×1']);
    expect(walk([scanOne(dosa)], noCoffee).state.table!.notice).toBeNull();
  });

  it('a refusal of a table the till has left is said wherever the till is, until seen', () => {
    let state = tillMove(atCounter(), { type: 'refusedAway', message: 'Table G2 was charged at another till as INV-0012.' }).state;
    expect([state.away, state.refusals, shown(state)]).toEqual(['Table G2 was charged at another till as INV-0012.', 1, 'counter']);
    state = tillMove(state, { type: 'awaySeen' }).state;
    expect(state.away).toBeNull();
  });

  it('a refused write of a table no longer shown leaves the shown bill alone but counts, so held bills are read again', () => {
    const { state, effects } = walk([refusedAs('changed', 2)], atG1());
    expect([effects, state.table!.loaded, state.refusals]).toEqual([[], true, 1]);
  });
});
