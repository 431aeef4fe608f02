// Runs the till's moves (tillBill.ts) and the writes they ask for. The
// counter's bill and each table's bill are kept in the back end, written
// after every change, so they come back after leaving the screen, signing
// in again, a closed window or a restart. Each write names the revision of
// the kept bill it replaces; a write refused because the bill changed or
// ended elsewhere is answered by reading the bill again.
//
// A change's write is made after the change is drawn: the cart's move
// returns at once and the write follows in a later task. While a write is on
// its way the changes made meanwhile wait, and the bill as it then stands is
// written once after it, so fast scanning makes no more writes than the back
// end answers. Anything that reads a kept bill, charges it or holds it first
// sends the writes still waiting.
//
// The state is held in a ref as well as in React's state: a move always
// starts from the newest state, also when two moves run in the same tick (an
// effect's cleanup and the next effect).
import { useCallback, useEffect, useRef, useState } from 'react';
import { api, type KeepCounterBill, type HeldBill, type KeepTableBill } from '../api';
import { failureText } from '../api/failureText';
import { refusalOf } from '../api/refusal';
import { localClock } from '../lib/localTime';
import { quantityText } from '../lib/quantity';
import { cartStateText, parseCartState, type CartLine, type CartState } from './cartTotals';
import {
  billOnTop,
  INITIAL_TILL,
  NOT_READ_YET,
  notKeptLines,
  refusalMessage,
  stateOf,
  tillMove,
  type OpenTable,
  type Refusal,
  type SavedBill,
  type TillEffect,
  type TillMove,
  type TillState,
} from './tillBill';

/** "Masala Dosa ×2, Filter Coffee ×1" */
export function linesText(lines: readonly CartLine[]): string {
  return lines.map((line) => `${line.product_name} ×${quantityText(line.quantity)}`).join(', ');
}

/** The table's kept bill in a held-bill list (newest first), if it has one. */
export function keptBillOf(bills: readonly HeldBill[], tableId: number): HeldBill | undefined {
  return bills.find((bill) => bill.table_id === tableId);
}

/** A kept bill's text as the till reads it; one that cannot be read counts as none. */
export const savedOf = (kept: HeldBill | null | undefined): SavedBill | null =>
  (kept && (parseCartState(kept.items_json) as SavedBill | null)) ?? null;

/** The keep request for a table's bill as it stands; a bill without lines keeps nothing. */
export function keepRequest(table: OpenTable, bill: CartState, revision: number | null): KeepTableBill {
  const request: KeepTableBill = { table_id: table.tableId, label: table.label, user_id: table.userId, revision };
  if (bill.items.length > 0) {
    request.items_json = cartStateText(bill);
    request.customer_id = bill.customer?.id ?? null;
  }
  return request;
}

/** The keep request for the counter's bill; a bill without lines keeps nothing. */
export function counterKeepRequest(bill: CartState, revision: number | null): KeepCounterBill {
  const request: KeepCounterBill = { revision };
  if (bill.items.length > 0) {
    request.items_json = cartStateText(bill);
    request.customer_id = bill.customer?.id ?? null;
  }
  return request;
}

/** What a refused resume says, the held bill's fate in the till's own words. */
export function resumeRefusalText(refusal: Refusal): string {
  if (refusal.reason === 'resumed') return 'This bill was already resumed at another till';
  if (refusal.reason === 'deleted') return 'This bill was deleted at another till';
  return refusalMessage(refusal, null);
}

/** Why a bill with lines cannot be held: its last write failed. */
export const NOT_KEPT_YET = 'This bill has not been saved yet: add or change a line to save it again';

const keyOf = (tableId: number | null) => (tableId === null ? 'counter' : `table-${tableId}`);
const refusalIn = (failure: unknown): Refusal | null => {
  const refusal = refusalOf(failure);
  return refusal ? { reason: refusal.reason, invoiceNumber: refusal.invoiceNumber } : null;
};

/** The till's state, its one way to move, and the kept-bill operations that need the back end. */
export function useTillBill() {
  const latest = useRef<TillState>(INITIAL_TILL);
  const [till, setTill] = useState<TillState>(INITIAL_TILL);
  // Writes run one after another, in the order the bills changed.
  const queue = useRef<Promise<unknown>>(Promise.resolve());
  // The text last written for each bill, so an unchanged bill is not written again.
  const lastKept = useRef(new Map<string, string | null>());
  // The lines of each bill as last read or accepted, to name what a refused write added.
  const accepted = useRef(new Map<string, CartLine[]>());
  // Each opening's read of a kept bill.
  const reads = useRef(new Map<number, Promise<HeldBill | null | undefined>>());
  // Bills whose write was refused, until they have been read again.
  const refused = useRef(new Set<string>());
  // Writes asked for by changes, not sent yet: the newest bill of each place.
  const waiting = useRef(new Map<string, { table: OpenTable | null; bill: SavedBill }>());
  const timer = useRef<ReturnType<typeof setTimeout> | null>(null);
  // A write of the waiting bills is in the queue and has not started.
  const drainQueued = useRef(false);

  // A failure is left to the error recorder; the queue goes on.
  const enqueue = useCallback((write: () => Promise<unknown>) => {
    const run = queue.current.then(write);
    queue.current = run.catch(() => undefined);
  }, []);

  const move = useCallback(
    (next: TillMove) => {
      const step = tillMove(latest.current, next);
      latest.current = step.state;
      // An accepted write changes only the revisions, which nothing draws: the screen is not drawn again for it.
      if (next.type !== 'kept') setTill(step.state);
      for (const effect of step.effects) run(effect);
    },
    // `run` reads only refs and `move` itself, so the first render's copy serves for good.
    [],
  );

  // Queues one write of the bills waiting, as they stand when it starts, unless one is queued already.
  function flush() {
    if (timer.current !== null) clearTimeout(timer.current);
    timer.current = null;
    if (drainQueued.current || waiting.current.size === 0) return;
    drainQueued.current = true;
    enqueue(async () => {
      drainQueued.current = false;
      const writes = [...waiting.current.values()];
      waiting.current.clear();
      let failed: unknown = null;
      for (const { table, bill } of writes) await send(table, bill).catch((failure: unknown) => (failed ??= failure));
      if (failed !== null) throw failed;
    });
  }

  const readTable = (tableId: number) =>
    queue.current.then(() => api.heldBills.getAll()).then((bills) => keptBillOf(bills, tableId));
  const readCounter = () => queue.current.then(() => api.counterBill.get());

  // Writes one bill over the revision this till knows; run inside the queue.
  async function send(table: OpenTable | null, bill: SavedBill) {
    const tableId = table?.tableId ?? null;
    const key = keyOf(tableId);
    const text = bill.items.length > 0 ? cartStateText(bill) : null;
    if (refused.current.has(key) || lastKept.current.get(key) === text) return;
    lastKept.current.set(key, text);
    try {
      const s = latest.current;
      const revision = table
        ? await api.heldBills.keepForTable(keepRequest(table, bill, s.revisions[table.tableId] ?? null))
        : await api.counterBill.keep(counterKeepRequest(bill, s.counterRevision));
      accepted.current.set(key, bill.items);
      move({ type: 'kept', tableId, revision, items: bill.items });
    } catch (failure) {
      lastKept.current.delete(key);
      const refusal = refusalIn(failure);
      if (!refusal) throw failure;
      refused.current.add(key);
      if (table && latest.current.table?.table.tableId !== table.tableId) await keepAway(table, bill, refusal);
      else move({ type: 'keepRefused', tableId, ...refusal });
    }
  }

  // A table's write refused after the till left it: what this till added there since its last accepted
  // write is kept as a held bill named for the table and the time, and the till says so wherever it is.
  async function keepAway(table: OpenTable, bill: SavedBill, refusal: Refusal) {
    const lines = notKeptLines(bill.items, accepted.current.get(keyOf(table.tableId)) ?? []);
    const said = refusalMessage(refusal, table.label);
    if (lines.length === 0) {
      move({ type: 'refusedAway', message: `${said}.` });
      return;
    }
    const label = `${table.label}, not kept ${localClock(new Date().toISOString())}`;
    try {
      await api.heldBills.create({
        label,
        user_id: table.userId,
        customer_id: bill.customer?.id ?? null,
        items_json: cartStateText({ ...bill, items: lines }),
      });
      move({
        type: 'refusedAway',
        message: `${said}. What this till added there is held as "${label}": ${linesText(lines)}.`,
      });
    } catch (failure) {
      move({
        type: 'refusedAway',
        message: `${said}. Not kept: ${linesText(lines)} (${failureText(failure, 'the bill could not be held')}).`,
      });
    }
  }

  function run(effect: TillEffect) {
    if (effect.kind === 'keep') {
      const key = keyOf(effect.table?.tableId ?? null);
      // Re-inserted, so a bill changed again goes after the others waiting.
      waiting.current.delete(key);
      waiting.current.set(key, { table: effect.table, bill: effect.bill });
      if (!drainQueued.current) timer.current ??= setTimeout(flush, 0);
      return;
    }
    flush();
    switch (effect.kind) {
      case 'forget': {
        const key = keyOf(effect.tableId);
        waiting.current.delete(key);
        lastKept.current.set(key, null);
        accepted.current.set(key, []);
        return;
      }
      case 'keepOnRead': {
        const { table, opening, changes } = effect;
        const key = keyOf(table.tableId);
        const read = reads.current.get(opening) ?? readTable(table.tableId);
        enqueue(async () => {
          if (changes.length === 0) return;
          // Inside the queue: a read waiting for the queue would wait for this write.
          const kept = await read.catch(() => api.heldBills.getAll().then((bills) => keptBillOf(bills, table.tableId)));
          const saved = savedOf(kept);
          move({ type: 'kept', tableId: table.tableId, revision: kept ? kept.id : null, items: saved?.items ?? [] });
          lastKept.current.set(key, kept ? kept.items_json : null);
          accepted.current.set(key, saved?.items ?? []);
          refused.current.delete(key);
          await send(table, stateOf(billOnTop(saved, table.tableId, changes)));
        });
        return;
      }
      case 'read': {
        const { table, opening } = effect;
        const key = keyOf(table?.tableId ?? null);
        const read: Promise<HeldBill | null | undefined> = table ? readTable(table.tableId) : readCounter();
        reads.current.set(opening, read);
        read.then(
          (kept) => {
            reads.current.delete(opening);
            refused.current.delete(key);
            lastKept.current.set(key, kept ? kept.items_json : null);
            const saved = savedOf(kept);
            accepted.current.set(key, saved?.items ?? []);
            move({ type: 'read', opening, kept: saved, revision: kept ? kept.id : null });
          },
          (failure: unknown) => {
            reads.current.delete(opening);
            move({ type: 'readFailed', opening, reason: failureText(failure, 'unknown error') });
          },
        );
      }
    }
  }

  // What waits is sent as the till goes (the signed-in layout closes), not left to a timer.
  useEffect(() => () => flush(), []);

  /** Resolves once every change made so far is written (or refused). */
  const billSaved = useCallback(() => {
    flush();
    return queue.current.then(() => undefined);
  }, []);
  const tillNow = useCallback(() => latest.current, []);

  /**
   * Turns the counter's kept bill into a held bill under this label, in one
   * step in the back end. Rejects with the reason when it cannot; a bill
   * changed or ended elsewhere is read again.
   */
  const holdCounter = useCallback(
    async (label: string) => {
      await billSaved();
      const s = latest.current;
      if (!s.counter.loaded) throw NOT_READ_YET;
      // Lines and no revision: their write failed, and nothing of them is kept to hold.
      if (s.counterRevision === null) throw NOT_KEPT_YET;
      try {
        await api.heldBills.holdCounter({ revision: s.counterRevision, label });
      } catch (failure) {
        const refusal = refusalIn(failure);
        if (!refusal) throw failureText(failure, 'unknown error');
        move({ type: 'keepRefused', tableId: null, ...refusal });
        throw refusalMessage(refusal, null);
      }
      move({ type: 'counterHeld' });
    },
    [billSaved, move],
  );

  /**
   * Takes a held bill up as the counter's bill, in one step in the back end
   * (the counter's own bill, if any, is parked as a held bill). What is typed
   * while it is on its way lands on top of the resumed bill. Resolves with
   * why it failed, or null.
   */
  const resumeHeld = useCallback(
    async (held: HeldBill): Promise<string | null> => {
      await billSaved();
      const s = latest.current;
      if (!s.counter.loaded) return NOT_READ_YET;
      move({ type: 'resumeStarted' });
      const opening = latest.current.counter.opening;
      try {
        const { bill } = await api.heldBills.resume({ id: held.id, counter_revision: s.counterRevision });
        const saved = savedOf(bill);
        lastKept.current.set('counter', bill.items_json);
        accepted.current.set('counter', saved?.items ?? []);
        refused.current.delete('counter');
        move({ type: 'read', opening, kept: saved, revision: bill.id });
        return null;
      } catch (failure) {
        const refusal = refusalIn(failure);
        move({ type: 'resumeFailed', opening, refusal });
        return refusal ? resumeRefusalText(refusal) : failureText(failure, 'The bill could not be resumed');
      }
    },
    [billSaved, move],
  );

  return { till, move, billSaved, tillNow, holdCounter, resumeHeld };
}
