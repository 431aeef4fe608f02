import type { Party, PurchaseReturn, PurchaseSummary, Sale, SalesReportRow, SalesReturnSummary } from '../../api';
import { localDateTime } from '../../lib/localTime';

/** The range's totals; the average is over all orders, not a mean of the daily averages. */
export function salesTotals(rows: readonly SalesReportRow[]) {
  let sales = 0;
  let orders = 0;
  for (const row of rows) {
    sales += row.total_sales;
    orders += row.order_count;
  }
  return { sales, orders, average: orders > 0 ? sales / orders : 0 };
}

export interface VendorRow {
  vendor: string;
  total: number;
}

/** Purchases summed per vendor, largest first (equal sums keep first occurrence), the first ten. */
export function topVendors(purchases: readonly Pick<PurchaseSummary, 'supplier_name' | 'total'>[], count = 10) {
  const totals = new Map<string, number>();
  for (const p of purchases) {
    const vendor = p.supplier_name || 'Unknown';
    totals.set(vendor, (totals.get(vendor) ?? 0) + (p.total || 0));
  }
  return [...totals]
    .map(([vendor, total]): VendorRow => ({ vendor, total }))
    .sort((a, b) => b.total - a.total)
    .slice(0, count);
}

export const purchasesTotal = (purchases: readonly Pick<PurchaseSummary, 'total'>[]) =>
  purchases.reduce((sum, p) => sum + (p.total || 0), 0);

export type LedgerType = 'Sale' | 'Purchase' | 'Sales Return' | 'Purchase Return';

export interface LedgerEntry {
  /** Local time: a purchase's date is stored local, every other time is converted from UTC. */
  date: string;
  type: LedgerType;
  ref: string;
  debit: number;
  credit: number;
}

export interface LedgerSources {
  sales: readonly Sale[];
  purchases: readonly PurchaseSummary[];
  salesReturns: readonly SalesReturnSummary[];
  purchaseReturns: readonly PurchaseReturn[];
  /** The customer name of each returned sale, by sale id. */
  returnedSaleCustomers: ReadonlyMap<number, string | null>;
}

/**
 * The party's documents, matched by its exact name: sales by customer name,
 * purchases and purchase returns by supplier name, sales returns by the
 * customer name of the sale they return. Sorted by local time; equal times
 * keep the gathering order.
 */
export function ledgerEntries(party: Pick<Party, 'name'>, s: LedgerSources): LedgerEntry[] {
  const name = party.name;
  const entries: LedgerEntry[] = [];
  for (const sale of s.sales)
    if (sale.customer_name === name)
      entries.push({
        date: localDateTime(sale.created_at),
        type: 'Sale',
        ref: sale.invoice_number || `INV-${sale.id}`,
        debit: sale.total || 0,
        credit: 0,
      });
  for (const p of s.purchases)
    if (p.supplier_name === name)
      entries.push({
        date: p.purchase_date ?? '',
        type: 'Purchase',
        ref: p.purchase_number || `PO-${p.id}`,
        debit: 0,
        credit: p.total || 0,
      });
  for (const r of s.salesReturns)
    if (s.returnedSaleCustomers.get(r.sale_id) === name)
      entries.push({
        date: localDateTime(r.created_at),
        type: 'Sales Return',
        ref: r.return_number || `SR-${r.id}`,
        debit: 0,
        credit: r.total || 0,
      });
  for (const r of s.purchaseReturns)
    if (r.party_name === name)
      entries.push({
        date: localDateTime(r.created_at),
        type: 'Purchase Return',
        ref: r.return_number || `PR-${r.id}`,
        debit: r.total || 0,
        credit: 0,
      });
  // Array.prototype.sort is stable.
  return entries.sort((a, b) => a.date.localeCompare(b.date));
}

/** Each entry with the balance after it, starting from the opening balance. */
export function withBalances(openingBalance: number | null | undefined, entries: readonly LedgerEntry[]) {
  let balance = openingBalance || 0;
  return entries.map((entry) => {
    balance = balance + entry.debit - entry.credit;
    return { ...entry, balance };
  });
}

/** "dd/MM/yyyy" of an entry's local date, or "-" when there is none. */
export function ledgerDate(date: string) {
  const match = /^(\d{4})-(\d{2})-(\d{2})/.exec(date);
  if (match) return `${match[3]}/${match[2]}/${match[1]}`;
  return date ? date : '-';
}
