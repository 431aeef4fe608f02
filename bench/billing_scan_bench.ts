// Scan benchmark of the billing screen, run by hand (not a test):
//   bash bench/run-billing-scan.sh [scans]
// Chromium against build/corvello --serve with a 100,000-product catalogue.
// Each scan types a barcode, presses Enter, then Enter in the quantity field;
// the time counted is the page's own: from the code field's Enter until the
// quantity field has the focus, plus from the quantity field's Enter until the
// new line is in the cart. The harness's own waiting in between is left out.
import { execFileSync } from 'node:child_process';
import path from 'node:path';
import { launchBrowser, openPage, provision, startApp, submitSignIn } from '../e2e/harness';

const CATALOGUE = 100_000;
const SCANS = Number(process.argv[2] ?? 200);

const barcode = (i: number) => `89${String(i).padStart(11, '0')}`;

const OPENINGS = 5;

// Runs in the page: opens billing and scans as soon as the code field is there.
function firstScanOf(scanned: string): Promise<number> {
  return new Promise<number>((resolve) => {
    const opened = performance.now();
    document.addEventListener('focusin', (e) => {
      if ((e.target as HTMLInputElement).type === 'number') resolve(performance.now() - opened);
    });
    const scan = () => {
      const input = document.querySelector<HTMLInputElement>('input[placeholder="Type code and press Enter"]');
      if (!input) {
        requestAnimationFrame(scan);
        return;
      }
      Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value')!.set!.call(input, scanned);
      input.dispatchEvent(new Event('input', { bubbles: true }));
      setTimeout(() => input.dispatchEvent(new KeyboardEvent('keydown', { key: 'Enter', bubbles: true })));
    };
    location.hash = '#/billing';
    scan();
  });
}

function percentile(sorted: number[], p: number): number {
  return sorted[Math.min(sorted.length - 1, Math.ceil((p / 100) * sorted.length) - 1)];
}

async function main() {
  const app = await startApp();
  const browser = await launchBrowser();
  try {
    await provision(app, { business_name: 'Bench Stores', business_state_code: '27' }, {
      username: 'bench', password: 'bench-bench-1', full_name: 'Bench',
    });
    execFileSync('sqlite3', [
      '-cmd', '.timeout 10000',
      path.join(app.dataDir, 'corvello.db'),
      `WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ${CATALOGUE})
       INSERT INTO products (item_code, name, barcode, hsn_code, price, gst_rate, stock_quantity, track_inventory)
       SELECT printf('P%06d', i), 'Product ' || i, printf('89%011d', i), '0902', 10 + (i % 500), 5, 1000, 1 FROM n;
       INSERT OR REPLACE INTO settings (key, value) VALUES ('gst_enabled', 'true');`,
    ]);

    const page = await openPage(browser, app, { route: '/login' });
    // The first scan, made by the page itself as soon as the code field is
    // there: from opening the billing screen, straight after signing in,
    // until the product is chosen (the quantity field has the focus), while
    // the dashboard's and the screen's catalogues still load. One opening is
    // one sample of a noisy start, so it is measured over several sign-ins.
    const firstScans: number[] = [];
    for (let opening = 0; opening < OPENINGS; opening++) {
      if (opening > 0) {
        // A fresh page, signed out.
        await page.evaluate(() => {
          sessionStorage.clear();
          location.hash = '#/login';
        });
        await page.reload();
      }
      await submitSignIn(page, 'bench', 'bench-bench-1');
      await page.waitForURL((url) => !url.hash.startsWith('#/login'));
      firstScans.push(await page.evaluate(firstScanOf, barcode(CATALOGUE - opening)));
    }
    const code = page.getByLabel('Item Code / Barcode');
    const qty = page.getByLabel('Qty');
    await qty.press('Escape');
    // The timed scans run once the catalogue is on the screen.
    await page.getByText('Product 1', { exact: true }).waitFor({ timeout: 120_000 });

    await page.evaluate(() => {
      const w = window as unknown as { scanMarks: Record<string, number> };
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
        if (n !== w.scanMarks.lines) {
          w.scanMarks.lines = n;
          w.scanMarks.lineShown = performance.now();
        }
      }).observe(document.body, { childList: true, subtree: true });
    });

    const times: number[] = [];
    const lookups: number[] = [];
    const renders: number[] = [];
    for (let i = 1; i <= SCANS; i++) {
      // Products spread over the catalogue, one new line per scan.
      const n = 1 + ((i * 487) % CATALOGUE);
      await code.fill(barcode(n));
      await code.press('Enter');
      await page.waitForFunction(() => document.activeElement?.getAttribute('type') === 'number');
      await qty.press('Enter');
      await page.waitForFunction((want) => {
        const m = (window as unknown as { scanMarks: Record<string, number> }).scanMarks;
        return m.lines === want && m.lineShown >= m.qtyEnter;
      }, i);
      const m = await page.evaluate(() => (window as unknown as { scanMarks: Record<string, number> }).scanMarks);
      lookups.push(m.qtyFocus - m.codeEnter);
      renders.push(m.lineShown - m.qtyEnter);
      times.push(lookups[i - 1] + renders[i - 1]);
    }

    const sorted = [...times].sort((a, b) => a - b);
    const window10 = (at: number) => {
      const around = times.slice(Math.max(0, at - 5), at + 5).sort((a, b) => a - b);
      return around[Math.floor(around.length / 2)];
    };
    console.log(`catalogue ${CATALOGUE} products, ${SCANS} scans into one bill`);
    const openings = [...firstScans].sort((a, b) => a - b);
    console.log(`first scan after opening: median ${percentile(openings, 50).toFixed(1)} ms of ${OPENINGS} openings ` +
      `(target <= 300 ms); each: ${firstScans.map((t) => t.toFixed(0)).join(', ')} ms`);
    console.log(`median ${percentile(sorted, 50).toFixed(1)} ms, p95 ${percentile(sorted, 95).toFixed(1)} ms, ` +
      `max ${sorted[sorted.length - 1].toFixed(1)} ms`);
    console.log(`scan 10: ${times[9].toFixed(1)} ms, scan ${SCANS}: ${times[SCANS - 1].toFixed(1)} ms; ` +
      `median of scans 5-14: ${window10(9).toFixed(1)} ms, of the last ten: ${window10(SCANS - 5).toFixed(1)} ms`);
    const median = (xs: number[]) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];
    console.log(`median lookup (Enter to quantity focus) ${median(lookups).toFixed(1)} ms, ` +
      `median cart update (Enter to line shown) ${median(renders).toFixed(1)} ms; ` +
      `cart update at scan 10: ${renders[9].toFixed(1)} ms, at scan ${SCANS}: ${renders[SCANS - 1].toFixed(1)} ms`);
  } finally {
    await browser.close();
    await app.stop();
  }
}

void main();
