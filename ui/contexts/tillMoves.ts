// Runs the till's moves (tillBill.ts) and the writes they ask for. A table's
// bill is kept in the database as the held bill carrying its table id,
// written after every change, so it comes back after leaving the screen,
// signing out or a restart. Each write names the revision of the kept bill it
// replaces; a write refused because another till changed the order first is
// answered by reading the order again. The state is held in a ref as well as
// in React's state: a move always starts from the newest state, also when two
// moves run in the same tick (an effect's cleanup and the next effect).
import { useCallback, useRef, useState } from 'react';
import { api, type HeldBill, type KeepTableBill } from '../api';
import { failureText } from '../api/failureText';
import { cartStateText, parseCartState, type CartState } from './cartTotals';
import {
  billOnTop,
  CHANGED_ELSEWHERE,
  INITIAL_TILL,
  tillMove,
  type OpenTable,
  type TillEffect,
  type TillMove,
  type TillState,
} from './tillBill';

/** The table's kept bill in a held-bill list (newest first), if it has one. */
export function keptBillOf(bills: readonly HeldBill[], tableId: number): HeldBill | undefined {
  return bills.find((bill) => bill.table_id === tableId);
}

/** The keep request for a table's bill as it stands; a bill without lines keeps nothing. */
export function keepRequest(table: OpenTable, bill: CartState, revision: number | null): KeepTableBill {
  const request: KeepTableBill = { table_id: table.tableId, label: table.label, user_id: table.userId, revision };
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
  // Tables whose write was refused as stale, until their order has been read again.
  const refused = useRef(new Set<number>());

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

  // The table's kept bill, read after the queued writes, so a table left a moment ago reads back its newest bill.
  const readKept = (tableId: number) =>
    queue.current.then(() => api.heldBills.getAll()).then((bills) => keptBillOf(bills, tableId));

  // Writes one table's bill over the revision this till knows. A refusal
  // because another till changed the order first drops this till's queued
  // writes for that table and reads the order as it now stands.
  function keep(table: OpenTable, bill: CartState) {
    const tableId = table.tableId;
    const request = () => keepRequest(table, bill, latest.current.revisions[tableId] ?? null);
    const text = request().items_json ?? null;
    if (lastKept.current.get(tableId) === text) return;
    lastKept.current.set(tableId, text);
    enqueue(async () => {
      if (refused.current.has(tableId)) return;
      try {
        const revision = await api.heldBills.keepForTable(request());
        move({ type: 'kept', tableId, revision });
      } catch (failure) {
        if (failureText(failure, '') !== CHANGED_ELSEWHERE) throw failure;
        refused.current.add(tableId);
        lastKept.current.delete(tableId);
        move({ type: 'keepRefused', tableId });
      }
    });
  }

  function run(effect: TillEffect) {
    switch (effect.kind) {
      case 'keep':
        keep(effect.table, effect.bill);
        return;
      case 'free':
        enqueue(() => api.tables.updateStatus(effect.tableId, 'vacant'));
        return;
      case 'keepOnRead': {
        const { table, opening, changes } = effect;
        const read = reads.current.get(opening) ?? readKept(table.tableId);
        enqueue(async () => {
          // Inside the queue: a read waiting for the queue would wait for this write.
          const kept = await read.catch(() => api.heldBills.getAll().then((bills) => keptBillOf(bills, table.tableId)));
          if (changes.length > 0) {
            move({ type: 'kept', tableId: table.tableId, revision: kept ? kept.id : null });
            lastKept.current.set(table.tableId, kept ? kept.items_json : null);
            const bill = billOnTop(kept ? parseCartState(kept.items_json) : null, table.tableId, null, changes);
            keep(table, bill);
          } else if (!kept) await api.tables.updateStatus(table.tableId, 'vacant');
        });
        return;
      }
      case 'read': {
        const { table, opening } = effect;
        const read = readKept(table.tableId);
        reads.current.set(opening, read);
        read.then(
          (kept) => {
            reads.current.delete(opening);
            refused.current.delete(table.tableId);
            lastKept.current.set(table.tableId, kept ? kept.items_json : null);
            const revision = kept ? kept.id : null;
            move({ type: 'tableRead', opening, kept: kept ? parseCartState(kept.items_json) : null, revision });
          },
          (failure: unknown) => {
            reads.current.delete(opening);
            move({ type: 'readFailed', opening, reason: failureText(failure, 'unknown error') });
          },
        );
      }
    }
  }

  /** Resolves once every write for tables made so far has settled. */
  const tableBillSaved = useCallback(() => queue.current.then(() => undefined), []);
  const tillNow = useCallback(() => latest.current, []);

  return { till, move, tableBillSaved, tillNow };
}
