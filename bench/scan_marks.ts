// What the billing screen's scan benchmarks share: the catalogue they scan
// from, and the marks taken in the page itself, so Chromium and the desktop
// window are timed alike. `installScanMarks` runs in the page (it
// is sent there as its source text: it may use nothing from outside itself)
// once the billing screen shows its code field; `window.scanMarks` then holds,
// for the last scan:
//   codeEnter  Enter pressed in the code field
//   qtyFocus   the quantity field took the focus (the product was found)
//   qtyEnter   Enter pressed in the quantity field
//   lineShown  the cart's line count changed (the new line is in the page)
//   painted    the frame after that change has been drawn (two animation frames)
//   lines      the cart's line count
import { execFileSync } from 'node:child_process';
import path from 'node:path';

export const CATALOGUE = 100_000;

export const barcode = (i: number) => `89${String(i).padStart(11, '0')}`;

/** The product scanned as number `i` of a run: spread over the catalogue, a new line each time. */
export const scannedProduct = (i: number) => 1 + ((i * 487) % CATALOGUE);

/** Fills the catalogue of a provisioned data folder straight into its database, and turns GST on. */
export function stockCatalogue(dataDir: string): void {
  execFileSync('sqlite3', [
    '-cmd', '.timeout 10000',
    path.join(dataDir, 'corvello.db'),
    `WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ${CATALOGUE})
     INSERT INTO products (item_code, name, barcode, hsn_code, price, gst_rate, stock_quantity, track_inventory)
     SELECT printf('P%06d', i), 'Product ' || i, printf('89%011d', i), '0902', 10 + (i % 500), 5, 1000, 1 FROM n;
     INSERT OR REPLACE INTO settings (key, value) VALUES ('gst_enabled', 'true');`,
  ]);
}

/** Empties every user's kept counter bill, so a run starts on an empty bill (the back end keeps it across starts). */
export function emptyCounterBills(dataDir: string): void {
  execFileSync('sqlite3', [
    '-cmd', '.timeout 10000',
    path.join(dataDir, 'corvello.db'),
    'DELETE FROM held_bills WHERE counter_user_id IS NOT NULL;',
  ]);
}

export interface ScanMarks {
  codeEnter: number;
  qtyFocus: number;
  qtyEnter: number;
  lineShown: number;
  painted: number;
  lines: number;
}

export function installScanMarks(): void {
  const w = window as unknown as { scanMarks: Partial<ScanMarks> };
  w.scanMarks = {};
  const codeInput = document.querySelector('input[placeholder="Type code and press Enter"]')!;
  const qtyInput = document.querySelector('input[type="number"]')!;
  codeInput.addEventListener('keydown', (e) => {
    if ((e as KeyboardEvent).key === 'Enter') w.scanMarks.codeEnter = performance.now();
  }, true);
  qtyInput.addEventListener('focus', () => (w.scanMarks.qtyFocus = performance.now()));
  qtyInput.addEventListener('keydown', (e) => {
    if ((e as KeyboardEvent).key === 'Enter') w.scanMarks.qtyEnter = performance.now();
  }, true);
  const lines = () => document.querySelectorAll('[data-testid="cart-line"]').length;
  new MutationObserver(() => {
    const n = lines();
    if (n === w.scanMarks.lines) return;
    w.scanMarks.lines = n;
    w.scanMarks.lineShown = performance.now();
    w.scanMarks.painted = undefined;
    // The first callback runs before the frame that shows the line is drawn,
    // the second once that frame is done.
    requestAnimationFrame(() => requestAnimationFrame(() => (w.scanMarks.painted = performance.now())));
  }).observe(document.body, { childList: true, subtree: true });
}

/** In the page: whether scan number `want` is complete, painted frame included. */
export function scanPainted(want: number): boolean {
  const m = (window as unknown as { scanMarks: Partial<ScanMarks> }).scanMarks;
  return m.lines === want && m.painted !== undefined && m.lineShown! >= m.qtyEnter!;
}

export interface ScanTimes {
  lookup: number; // Enter in the code field to the quantity field's focus
  line: number; // Enter in the quantity field to the line in the page
  paint: number; // Enter in the quantity field to the frame after the line
}

export function scanTimes(m: ScanMarks): ScanTimes {
  return { lookup: m.qtyFocus - m.codeEnter, line: m.lineShown - m.qtyEnter, paint: m.painted - m.qtyEnter };
}

export function percentile(sorted: number[], p: number): number {
  return sorted[Math.min(sorted.length - 1, Math.ceil((p / 100) * sorted.length) - 1)];
}

/** "median 1.0 ms, p95 2.0 ms" of each figure, one line each. */
export function summary(times: ScanTimes[]): string {
  const rows: [keyof ScanTimes, string][] = [
    ['lookup', 'lookup (Enter to quantity focus)'],
    ['line', 'line in the page (Enter to line shown)'],
    ['paint', 'painted (Enter to the frame after the line)'],
  ];
  return rows
    .map(([key, label]) => {
      const sorted = times.map((t) => t[key]).sort((a, b) => a - b);
      return `${label}: median ${percentile(sorted, 50).toFixed(1)} ms, p95 ${percentile(sorted, 95).toFixed(1)} ms`;
    })
    .join('\n');
}
