import type { StockLevel, StockMovement } from '../../api';
import { stockStatus } from '../../lib/stockStatus';
import { buildCsv } from '../../lib/csv';
import { localDate, localDay, localMinute } from '../../lib/localTime';

export type LevelFilter = 'all' | 'low' | 'out';

/** Fill of a row's stock bar in percent: full at three times the alert level. */
export function stockBarFill(level: Pick<StockLevel, 'stock_quantity' | 'low_stock_threshold'>): number {
  if (level.low_stock_threshold <= 0) return 100;
  const fill = Math.round(Math.min(100, (level.stock_quantity / (level.low_stock_threshold * 3)) * 100));
  return Math.max(0, fill);
}

export interface LevelFigures {
  total: number;
  healthy: number;
  low: number;
  out: number;
  costValue: number;
  retailValue: number;
}

export function levelFigures(levels: readonly StockLevel[]): LevelFigures {
  let low = 0;
  let out = 0;
  let costValue = 0;
  let retailValue = 0;
  for (const level of levels) {
    const status = stockStatus(level);
    if (status === 'low') low += 1;
    if (status === 'out') out += 1;
    costValue += level.stock_quantity * level.cost_price;
    retailValue += level.stock_quantity * level.price;
  }
  return { total: levels.length, healthy: levels.length - low - out, low, out, costValue, retailValue };
}

const contains = (text: string | null | undefined, needle: string) =>
  (text ?? '').toLowerCase().includes(needle);

export function shownLevels(levels: readonly StockLevel[], filter: LevelFilter, search: string): StockLevel[] {
  let rows = filter === 'out' ? levels.filter((l) => l.stock_quantity <= 0) : [...levels];
  const needle = search.toLowerCase();
  if (needle) {
    rows = rows.filter((l) => contains(l.name, needle) || contains(l.sku, needle) || contains(l.category_name, needle));
  }
  return rows;
}

const fillRatio = (l: StockLevel) => (l.low_stock_threshold <= 0 ? 0 : l.stock_quantity / l.low_stock_threshold);

/** Low rows, out ones first, then emptiest first; ties keep the loaded order. */
export function lowStockRows(levels: readonly StockLevel[]): StockLevel[] {
  const rows = levels.filter((l) => l.stock_quantity <= l.low_stock_threshold);
  const isOut = (l: StockLevel) => (stockStatus(l) === 'out' ? 0 : 1);
  return rows.sort((a, b) => isOut(a) - isOut(b) || fillRatio(a) - fillRatio(b));
}

export const shortage = (l: StockLevel) => Math.max(0, l.low_stock_threshold - l.stock_quantity);
export const reorderCost = (l: StockLevel) => shortage(l) * l.cost_price;

export interface MonthFigures {
  count: number;
  added: number;
  removed: number;
}

/** Current local year and month as "YYYY-MM". */
export function localMonth(now: Date): string {
  return `${now.getFullYear()}-${String(now.getMonth() + 1).padStart(2, '0')}`;
}

/** This month's log rows: those whose stored UTC time falls in the local month. */
export function monthFigures(rows: readonly StockMovement[], month: string): MonthFigures {
  const figures = { count: 0, added: 0, removed: 0 };
  for (const row of rows) {
    if (!localDate(row.created_at).startsWith(month)) continue;
    figures.count += 1;
    if (row.quantity_change > 0) figures.added += row.quantity_change;
    else figures.removed += Math.abs(row.quantity_change);
  }
  return figures;
}

export function shownMovements(rows: readonly StockMovement[], search: string): StockMovement[] {
  const needle = search.toLowerCase();
  if (!needle) return [...rows];
  return rows.filter((r) => contains(r.product_name, needle) || contains(r.sku, needle));
}

export const MOVEMENT_CSV_HEADER = ['Date', 'Product', 'SKU', 'Type', 'Qty Change', 'Reason', 'User'];

export function movementsCsv(rows: readonly StockMovement[]): string {
  return buildCsv(
    MOVEMENT_CSV_HEADER,
    rows.map((r) => [
      localMinute(r.created_at),
      r.product_name,
      r.sku ?? '',
      r.type,
      r.quantity_change,
      r.reason ?? '',
      r.user_name,
    ]),
  );
}

export const movementsFileName = (now: Date) => `inventory-adjustments-${localDay(now)}.csv`;
