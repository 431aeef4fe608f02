// Which bill the cart has open: the counter's, or one restaurant table's.
// The counter bill waits in memory while a table is open. A table's bill is
// kept in the database as the held bill carrying its table id, written after
// every change, so it comes back after leaving the screen, signing out or a
// restart. Leaving a table whose bill has no lines frees the table.
import { useCallback, useEffect, useRef, useState, type MutableRefObject } from 'react';
import { api, type HeldBill, type KeepTableBill } from '../api';
import { cartStateText, parseCartState, type CartState } from './cartTotals';

/** A table opened for ordering; `label` is the name its kept bill is listed under. */
export interface OpenTable {
  tableId: number;
  label: string;
  userId: number;
}

/** What this module reads and writes of the cart's bill. */
export interface TableBillFields extends CartState {
  tableId: number | null;
  customer: unknown;
}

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

/**
 * Opening and leaving tables for the cart provider: `bill` is the bill of this
 * render, `current` always the newest one, and `replace` sets a whole new one.
 */
export function useTableBills<B extends TableBillFields>(
  bill: B,
  current: MutableRefObject<B>,
  replace: (bill: B) => void,
  empty: B,
) {
  const [table, setTable] = useState<OpenTable | null>(null);
  const [loaded, setLoaded] = useState(true);
  const tableRef = useRef<OpenTable | null>(null);
  const loadedRef = useRef(true);
  const counterBill = useRef<B | null>(null);
  const customers = useRef(new Map<number, B['customer']>());
  // Writes for tables run one after another, in the order the bills changed.
  const queue = useRef<Promise<unknown>>(Promise.resolve());
  const lastKept = useRef<string | null>(null);
  const opening = useRef(0);
  // The open table's kept bill while it is being read.
  const reading = useRef<Promise<HeldBill | undefined> | null>(null);

  // A failure is left to the error recorder; the queue goes on.
  const enqueue = useCallback((write: () => Promise<unknown>) => {
    const run = queue.current.then(write);
    queue.current = run.catch(() => undefined);
  }, []);

  const keep = useCallback(
    (open: OpenTable, bill: CartState) => {
      const request = keepRequest(open, bill);
      const text = request.items_json ?? null;
      if (text === lastKept.current) return;
      lastKept.current = text;
      enqueue(() => api.heldBills.keepForTable(request));
    },
    [enqueue],
  );

  const setOpen = (open: OpenTable | null, isLoaded: boolean) => {
    tableRef.current = open;
    loadedRef.current = isLoaded;
    setTable(open);
    setLoaded(isLoaded);
    opening.current += 1;
  };

  // Keeps the table's last change and frees a table left without lines.
  const leaveTable = useCallback(() => {
    const open = tableRef.current;
    if (!open) return;
    if (!loadedRef.current) {
      // Left before its bill was read: free it only if it turns out to have none.
      const read = reading.current;
      enqueue(async () => {
        if (read && !(await read)) await api.tables.updateStatus(open.tableId, 'vacant');
      });
      return;
    }
    const left = current.current;
    keep(open, left);
    customers.current.set(open.tableId, left.customer);
    if (left.items.length === 0) enqueue(() => api.tables.updateStatus(open.tableId, 'vacant'));
  }, [current, keep, enqueue]);

  const openTable = useCallback(
    (open: OpenTable) => {
      const now = tableRef.current;
      if (now && now.tableId === open.tableId) return;
      if (now) leaveTable();
      else counterBill.current = current.current;
      setOpen(open, false);
      const ticket = opening.current;
      replace({ ...empty, tableId: open.tableId });
      // After the queued writes, so a table left a moment ago reads back its newest bill.
      const load = queue.current.then(() => api.heldBills.getAll()).then((bills) => keptBillOf(bills, open.tableId));
      reading.current = load;
      void load.then((kept) => {
        if (ticket !== opening.current) return;
        const saved = kept ? parseCartState(kept.items_json) : null;
        lastKept.current = kept ? kept.items_json : null;
        const customer = saved ? (customers.current.get(open.tableId) ?? null) : null;
        replace({ ...empty, ...saved, customer, tableId: open.tableId });
        loadedRef.current = true;
        setLoaded(true);
      });
    },
    [current, replace, empty, leaveTable],
  );

  const openCounter = useCallback(() => {
    if (!tableRef.current) return;
    leaveTable();
    setOpen(null, true);
    replace(counterBill.current ?? empty);
    counterBill.current = null;
  }, [leaveTable, replace, empty]);

  /** Resolves once every write for tables made so far has settled. */
  const tableBillSaved = useCallback(() => queue.current.then(() => undefined), []);

  const { items, discountAmount, discountType, notes } = bill;
  useEffect(() => {
    if (table && loaded) keep(table, { items, discountAmount, discountType, notes });
  }, [table, loaded, items, discountAmount, discountType, notes, keep]);

  /** The counter's bill: the cart itself, or the bill waiting while a table is open. */
  const counterBillNow = useCallback(
    () => (tableRef.current ? (counterBill.current ?? empty) : current.current),
    [current, empty],
  );

  return {
    openTable,
    openCounter,
    tableBillSaved,
    counterBillNow,
    tableBillLoaded: loaded,
    openTableId: table?.tableId ?? null,
  };
}
