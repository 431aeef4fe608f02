// Runs the till's moves (tillBill.ts) and the writes they ask for. A table's
// bill is kept in the database as the held bill carrying its table id,
// written after every change, so it comes back after leaving the screen,
// signing out or a restart. The state is held in a ref as well as in React's
// state: a move always starts from the newest state, also when two moves run
// in the same tick (an effect's cleanup and the next effect).
import { useCallback, useRef, useState } from 'react';
import { api, type HeldBill, type KeepTableBill } from '../api';
import { cartStateText, parseCartState, type CartState } from './cartTotals';
import { INITIAL_TILL, tillMove, type OpenTable, type TillEffect, type TillMove, type TillState } from './tillBill';

/** The table's kept bill in a held-bill list (newest first), if it has one. */
export function keptBillOf(bills: readonly HeldBill[], tableId: number): HeldBill | undefined {
  return bills.find((bill) => bill.table_id === tableId);
}

/** The keep request for a table's bill as it stands; a bill without lines keeps nothing. */
export function keepRequest(table: OpenTable, bill: CartState): KeepTableBill {
  const request: KeepTableBill = { table_id: table.tableId, label: table.label, user_id: table.userId };
  if (bill.items.length > 0) request.items_json = cartStateText(bill);
  return request;
}

/** The till's state, its one way to move, and a promise for the writes made so far. */
export function useTillBill() {
  const latest = useRef<TillState>(INITIAL_TILL);
  const [till, setTill] = useState<TillState>(INITIAL_TILL);
  // Writes for tables run one after another, in the order the bills changed.
  const queue = useRef<Promise<unknown>>(Promise.resolve());
  // The text last written for each table, so an unchanged bill is not written again.
  const lastKept = useRef(new Map<number, string | null>());
  // Each opening's read of the table's kept bill.
  const reads = useRef(new Map<number, Promise<HeldBill | undefined>>());

  // A failure is left to the error recorder; the queue goes on.
  const enqueue = useCallback((write: () => Promise<unknown>) => {
    const run = queue.current.then(write);
    queue.current = run.catch(() => undefined);
  }, []);

  const move = useCallback(
    (next: TillMove) => {
      const step = tillMove(latest.current, next);
      latest.current = step.state;
      setTill(step.state);
      for (const effect of step.effects) run(effect);
    },
    // `run` reads only refs and `move` itself, so the first render's copy serves for good.
    [],
  );

  function run(effect: TillEffect) {
    switch (effect.kind) {
      case 'keep': {
        const request = keepRequest(effect.table, effect.bill);
        const text = request.items_json ?? null;
        if (lastKept.current.get(effect.table.tableId) === text) return;
        lastKept.current.set(effect.table.tableId, text);
        enqueue(() => api.heldBills.keepForTable(request));
        return;
      }
      case 'free':
        enqueue(() => api.tables.updateStatus(effect.tableId, 'vacant'));
        return;
      case 'freeIfNone': {
        const read = reads.current.get(effect.opening);
        enqueue(async () => {
          if (read && !(await read)) await api.tables.updateStatus(effect.tableId, 'vacant');
        });
        return;
      }
      case 'read': {
        const { table, opening } = effect;
        // After the queued writes, so a table left a moment ago reads back its newest bill.
        const read = queue.current.then(() => api.heldBills.getAll()).then((bills) => keptBillOf(bills, table.tableId));
        reads.current.set(opening, read);
        void read.then((kept) => {
          reads.current.delete(opening);
          lastKept.current.set(table.tableId, kept ? kept.items_json : null);
          move({ type: 'tableRead', opening, kept: kept ? parseCartState(kept.items_json) : null });
        });
      }
    }
  }

  /** Resolves once every write for tables made so far has settled. */
  const tableBillSaved = useCallback(() => queue.current.then(() => undefined), []);
  const tillNow = useCallback(() => latest.current, []);

  return { till, move, tableBillSaved, tillNow };
}
