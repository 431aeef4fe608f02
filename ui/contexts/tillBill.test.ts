import { describe, expect, it } from 'vitest';
import type { Customer } from '../api';
import type { CartLine, CartState } from './cartTotals';
import {
  INITIAL_TILL,
  shownBill,
  shownBillKey,
  tableRevision,
  tillMove,
  CHANGED_ELSEWHERE,
  type Bill,
  type OpenTable,
  type TillMove,
  type TillState,
} from './tillBill';

const line = (product_id: number, product_name: string, quantity: number): CartLine => ({
  product_id, item_code: '', product_name, hsn_code: '', unit_price: 50, gst_rate: 0, cess_rate: 0, quantity,
  discount: 0, notes: '',
});
const saved = (...items: CartLine[]): CartState => ({ items, discountAmount: 0, discountType: 'flat', notes: '' });
const add = (item: CartLine): TillMove => ({ type: 'edit', change: (b: Bill) => ({ ...b, items: [...b.items, item] }) });
const guest = { id: 7, name: 'Meera' } as Customer;

const G1: OpenTable = { tableId: 1, label: 'G1', userId: 4 };
const G2: OpenTable = { tableId: 2, label: 'G2', userId: 4 };
const parcel = line(1, 'Parcel Idli', 2);
const dosa = line(2, 'Dosa', 2);
const coffee = line(3, 'Coffee', 1);

type Read = { read: CartLine[] | null; revision?: number };

/** Runs the moves from a fresh till; `read` answers the table's opening with its kept lines (revision 1 unless named). */
function walk(moves: (TillMove | Read)[], from: TillState = INITIAL_TILL) {
  let state = from;
  let effects: ReturnType<typeof tillMove>['effects'] = [];
  for (let m of moves) {
    const revision = 'read' in m ? (m.read ? (m.revision ?? 1) : null) : null;
    if (!('read' in m) && m.type === 'readFailed') m = { ...m, opening: state.table!.opening };
    const step =
      'read' in m
        ? tillMove(state, { type: 'tableRead', opening: state.table!.opening, kept: m.read && saved(...m.read), revision })
        : tillMove(state, m);
    state = step.state;
    effects = step.effects;
  }
  return { state, effects };
}

const names = (bill: Bill) => bill.items.map((l) => `${l.product_name}×${l.quantity}`);
const shown = (s: TillState) => (s.table ? `table ${s.table.table.label}` : 'counter');
const effectsOf = (effects: ReturnType<typeof tillMove>['effects']) =>
  effects.map((e) => {
    if (e.kind === 'keep') return `keep ${e.table.label}: ${e.bill.items.length} lines`;
    if (e.kind === 'read') return `read ${e.table.label}`;
    if (e.kind === 'keepOnRead') return `keep ${e.table.label} on read: ${e.changes.length} changes`;
    return `${e.kind} ${e.tableId}`;
  });

// The counter holds a parcel; G1 is open with its running order, read back and loaded.
const atG1 = () => walk([add(parcel), { type: 'openTable', table: G1 }, { read: [dosa] }]).state;
const atCounter = () => walk([add(parcel)]).state;
// A scan as the cart makes it: one more of a line that is there, else a new line.
const scanOne = (item: CartLine): TillMove => ({
  type: 'edit',
  change: (b: Bill) =>
    b.items.some((l) => l.product_id === item.product_id)
      ? { ...b, items: b.items.map((l) => (l.product_id === item.product_id ? { ...l, quantity: l.quantity + 1 } : l)) }
      : { ...b, items: [...b.items, { ...item, quantity: 1 }] },
});
const failRead: TillMove = { type: 'readFailed', opening: 0, reason: 'database is locked' };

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
      shown: 'counter', lines: ['Parcel Idli×2'], counter: ['Parcel Idli×2'], effects: ['keep G1: 0 lines', 'free 1'],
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
      shown: 'counter', lines: ['Parcel Idli×2', 'Coffee×1'], counter: ['Parcel Idli×2', 'Coffee×1'], effects: [],
    },
    {
      move: 'resume a held bill at the counter',
      from: atCounter,
      moves: [{ type: 'resume', saved: saved(coffee) }],
      shown: 'counter', lines: ['Coffee×1'], counter: ['Coffee×1'], effects: [],
    },
    {
      move: 'resume a held bill while a table is open',
      from: atG1,
      moves: [{ type: 'resume', saved: saved(coffee) }],
      shown: 'counter', lines: ['Coffee×1'], counter: ['Coffee×1'], effects: ['keep G1: 1 lines'],
    },
    {
      move: "charge a table's bill",
      from: atG1,
      moves: [{ type: 'charged' }],
      shown: 'table G1', lines: [], counter: ['Parcel Idli×2'], effects: ['keep G1: 0 lines'],
    },
    {
      move: "charge the counter's bill",
      from: atCounter,
      moves: [{ type: 'charged' }],
      shown: 'counter', lines: [], counter: [], effects: [],
    },
    {
      move: "hold at a table: its order stays on it",
      from: atG1,
      moves: [{ type: 'held' }],
      shown: 'table G1', lines: ['Dosa×2'], counter: ['Parcel Idli×2'], effects: [],
    },
    {
      move: 'hold the counter',
      from: atCounter,
      moves: [{ type: 'held' }],
      shown: 'counter', lines: [], counter: [], effects: [],
    },
    {
      move: "the counter's bill held at sign-out while a table is shown",
      from: atG1,
      moves: [{ type: 'counterHeld' }],
      shown: 'table G1', lines: ['Dosa×2'], counter: [], effects: [],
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
      moves: [add(coffee), { type: 'keepRefused', tableId: 1 }],
      shown: 'table G1', lines: ['Dosa×2', 'Coffee×1'], counter: ['Parcel Idli×2'], effects: ['read G1'],
    },
    {
      move: 'a stale keep answered with the current order',
      from: atG1,
      moves: [add(coffee), { type: 'keepRefused', tableId: 1 }, { read: [dosa, parcel], revision: 9 }],
      shown: 'table G1', lines: ['Dosa×2', 'Parcel Idli×2'], counter: ['Parcel Idli×2'], effects: [],
    },
    {
      move: 'a refused keep of a table no longer shown changes nothing here',
      from: atCounter,
      moves: [{ type: 'keepRefused', tableId: 1 }],
      shown: 'counter', lines: ['Parcel Idli×2'], counter: ['Parcel Idli×2'], effects: [],
    },
    {
      move: "a table's refused sale reads its order again",
      from: atG1,
      moves: [{ type: 'saleRefused', tableId: 1 }, { read: null }],
      shown: 'table G1', lines: [], counter: ['Parcel Idli×2'], effects: [],
    },
    {
      move: 'clear the counter',
      from: atCounter,
      moves: [{ type: 'cleared' }],
      shown: 'counter', lines: [], counter: [], effects: [],
    },
    {
      move: "bring back the counter's bill while a table is open",
      from: () => walk([{ type: 'openTable', table: G1 }, { read: [dosa] }]).state,
      moves: [{ type: 'counterReturned', bill: { ...saved(parcel), customer: guest } }],
      shown: 'table G1', lines: ['Dosa×2'], counter: ['Parcel Idli×2'], effects: [],
    },
    {
      move: 'sign out at a table',
      from: atG1,
      moves: [{ type: 'signOut' }],
      shown: 'counter', lines: [], counter: [], effects: ['keep G1: 1 lines'],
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
        counter: names(state.counter),
        effects: effectsOf(effects),
      }).toEqual(expected);
      expect(state.counter.tableId).toBeNull();
      expect(shownBill(state).tableId).toBe(state.table ? state.table.table.tableId : null);
    },
  );

  it('keeps a table id off the counter even when an edit tries to set one', () => {
    const { state } = walk([add(parcel), { type: 'edit', change: (b) => ({ ...b, tableId: 1 }) }]);
    expect(state.counter.tableId).toBeNull();
  });

  it('drops a read that answers an earlier opening', () => {
    let state = walk([{ type: 'openTable', table: G1 }]).state;
    const first = state.table!.opening;
    state = walk([{ type: 'leaveTable', tableId: 1 }, { type: 'openTable', table: G1 }], state).state;
    state = tillMove(state, { type: 'tableRead', opening: first, kept: saved(dosa), revision: 1 }).state;
    expect(state.table!.loaded).toBe(false);
    expect(names(shownBill(state))).toEqual([]);
  });

  it("gives a table back the customer chosen there, and none with a bill that was not kept", () => {
    const choose: TillMove = { type: 'edit', change: (b) => ({ ...b, customer: guest }) };
    const left = walk([{ type: 'openTable', table: G1 }, { read: [dosa] }, choose, { type: 'openTable', table: G2 }]);
    expect(walk([{ read: null }, { type: 'openTable', table: G1 }, { read: [dosa] }], left.state).state.table!.bill.customer).toBe(guest);
    expect(walk([{ read: null }, { type: 'openTable', table: G1 }, { read: null }], left.state).state.table!.bill.customer).toBeNull();
  });

  it('a parcel at the counter outlasts G1, a chip to G2 and the sidebar back', () => {
    const { state, effects } = walk([
      add(parcel),
      { type: 'openTable', table: G1 },
      { read: [dosa, coffee] },
      { type: 'leaveTable', tableId: 1 },
      { type: 'openTable', table: G2 },
      { read: null },
      { type: 'leaveTable', tableId: 2 },
    ]);
    expect([shown(state), names(state.counter)]).toEqual(['counter', ['Parcel Idli×2']]);
    expect(effectsOf(effects)).toEqual(['keep G2: 0 lines', 'free 2']);
  });
});

describe('two tills on one table', () => {
  it('carries the revision from the read to each keep and to the sale, and forgets it once charged', () => {
    let state = walk([add(parcel), { type: 'openTable', table: G1 }]).state;
    expect(tableRevision(state)).toBeNull();
    state = walk([{ read: [dosa], revision: 5 }], state).state;
    expect(tableRevision(state)).toBe(5);
    state = walk([add(coffee), { type: 'kept', tableId: 1, revision: 6 }], state).state;
    expect(tableRevision(state)).toBe(6);
    // The answer of a keep made on leaving is known for the next opening's writes.
    state = walk([{ type: 'openTable', table: G2 }, { type: 'kept', tableId: 1, revision: 7 }], state).state;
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
      { type: 'keepRefused', tableId: 1 },
      // Typed while the order is read again: kept on top of it.
      add(parcel),
      { read: [line(2, 'Dosa', 1), line(4, 'Masala Dosa', 1)], revision: 3 },
    ]);
    expect(names(shownBill(state))).toEqual(['Dosa×1', 'Masala Dosa×1', 'Parcel Idli×2']);
    expect(state.table!.notice!.message).toBe(CHANGED_ELSEWHERE);
    expect(names({ ...shownBill(state), items: state.table!.notice!.notKept })).toEqual(['Dosa×1', 'Coffee×1']);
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
    ['a hold (refused at a table)', [{ type: 'held' }], true],
    ['leaving for the counter', [{ type: 'leaveTable', tableId: 1 }], false],
    ['another table', [{ type: 'openTable', table: G2 }], false],
    ['a resume', [{ type: 'resume', saved: saved(coffee) }], false],
  ] as [string, TillMove[], boolean][])('at a table, after %s, is the same: %s', (_what, moves, same) => {
    const from = atG1();
    expect(keyAfter(moves, from) === shownBillKey(from)).toBe(same);
  });

  it.each([
    ['a line added', [add(coffee)], true],
    ['a charge', [{ type: 'charged' }], false],
    ['a resume', [{ type: 'resume', saved: saved(coffee) }], false],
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
