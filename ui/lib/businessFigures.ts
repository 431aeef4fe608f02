import type { Party, Product, SalesReportRow } from '../api';
import { localDay, shiftDay } from './localTime';

export { amountText as amount, money } from './money';

/** A command answer that is not a list counts as an empty one. */
export const listOf = <T>(value: unknown): T[] => (Array.isArray(value) ? (value as T[]) : []);

/** Local calendar dates: today and the start of the 31-day window ending today. */
export function localRange(now: Date, daysBack = 30) {
  const today = localDay(now);
  return { from: shiftDay(today, -daysBack), to: today };
}

export function welcomeLine(businessMode: string | undefined) {
  return `Welcome back! Here's an overview of your ${businessMode === 'restaurant' ? 'restaurant' : 'store'}.`;
}

type PartyTotals = Pick<Party, 'total_sales' | 'total_purchases'>;

/** What parties owe the business and what it owes them, from each party's net position. */
export function receivablesPayables(parties: readonly PartyTotals[]) {
  let receivables = 0;
  let payables = 0;
  for (const party of parties) {
    const net = (party.total_sales || 0) - (party.total_purchases || 0);
    if (net > 0) receivables += net;
    else if (net < 0) payables += -net;
  }
  return { receivables, payables };
}

/** The five customers (or both-way parties) with the highest sales; equal totals keep the list's order. */
export function topCustomers<P extends Pick<Party, 'type' | 'total_sales'>>(parties: readonly P[], count = 5): P[] {
  return parties
    .filter((p) => p.type === 'customer' || p.type === 'both')
    .sort((a, b) => (b.total_sales || 0) - (a.total_sales || 0))
    .slice(0, count);
}

/** The last seven days that had sales, oldest first (the series is ascending). */
export const recentDays = (rows: readonly SalesReportRow[], count = 7) => rows.slice(-count);

export const categoryKey = (name: string | null | undefined) => name || 'Uncategorized';

export interface CategoryRow {
  category: string;
  quantity: number;
  costValue: number;
  retailValue: number;
}

type Stocked = Pick<Product, 'category_name' | 'stock_quantity' | 'price' | 'cost_price'>;

/** Stock per category, in the order each category first occurs in the list. */
export function categoryRows(products: readonly Stocked[]): CategoryRow[] {
  const rows = new Map<string, CategoryRow>();
  for (const p of products) {
    const key = categoryKey(p.category_name);
    let row = rows.get(key);
    if (!row) {
      row = { category: key, quantity: 0, costValue: 0, retailValue: 0 };
      rows.set(key, row);
    }
    row.quantity += p.stock_quantity;
    row.costValue += p.cost_price * p.stock_quantity;
    row.retailValue += p.price * p.stock_quantity;
  }
  return [...rows.values()];
}

type Tracked = Stocked & Pick<Product, 'track_inventory' | 'low_stock_threshold'>;

/** Counts of tracked products by stock state, the stock's value, and what most needs restocking. */
export function stockHealth<P extends Tracked>(products: readonly P[]) {
  let inStock = 0;
  let low = 0;
  let out = 0;
  let costValue = 0;
  let retailValue = 0;
  for (const p of products) {
    costValue += p.cost_price * p.stock_quantity;
    retailValue += p.price * p.stock_quantity;
    if (!p.track_inventory) continue;
    // Three separate tests, as the figures are defined: with a negative
    // threshold a product can be both in stock and out.
    if (p.stock_quantity > p.low_stock_threshold) inStock += 1;
    if (p.stock_quantity > 0 && p.stock_quantity <= p.low_stock_threshold) low += 1;
    if (p.stock_quantity <= 0) out += 1;
  }
  const restock = products
    .filter((p) => p.track_inventory && p.stock_quantity <= p.low_stock_threshold)
    .sort((a, b) => a.stock_quantity - b.stock_quantity)
    .slice(0, 10);
  return { inStock, low, out, costValue, retailValue, margin: retailValue - costValue, restock };
}
