// Scan benchmark of the billing screen, run by hand (not a test):
//   bash bench/run-billing-scan.sh [scans]
// Chromium against build/corvello --serve with a 100,000-product catalogue.
// Each scan types a barcode, presses Enter, then Enter in the quantity field;
// the time counted is the page's own: from the code field's Enter until the
// quantity field has the focus, plus from the quantity field's Enter until the
// new line is in the cart. The harness's own waiting in between is left out.
// The frame after the line is timed as well (bench/scan_marks.ts), as the
// desktop window's benchmark times it.
import { launchBrowser, openPage, provision, startApp, submitSignIn } from '../e2e/harness';
import {
  CATALOGUE, barcode, installScanMarks, percentile, scanPainted, scannedProduct, scanTimes, stockCatalogue, summary,
  type ScanMarks, type ScanTimes,
} from './scan_marks';

const SCANS = Number(process.argv[2] ?? 200);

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

async function main() {
  const app = await startApp();
  const browser = await launchBrowser();
  try {
    await provision(app, { business_name: 'Bench Stores', business_state_code: '27' }, {
      username: 'bench', password: 'bench-bench-1', full_name: 'Bench',
    });
    stockCatalogue(app.dataDir);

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

    await page.evaluate(installScanMarks);

    const times: number[] = [];
    const lookups: number[] = [];
    const renders: number[] = [];
    const scans: ScanTimes[] = [];
    for (let i = 1; i <= SCANS; i++) {
      await code.fill(barcode(scannedProduct(i)));
      await code.press('Enter');
      await page.waitForFunction(() => document.activeElement?.getAttribute('type') === 'number');
      await qty.press('Enter');
      await page.waitForFunction(scanPainted, i);
      const m = await page.evaluate(() => (window as unknown as { scanMarks: ScanMarks }).scanMarks);
      scans.push(scanTimes(m));
      lookups.push(scans[i - 1].lookup);
      renders.push(scans[i - 1].line);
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
    console.log(summary(scans));
  } finally {
    await browser.close();
    await app.stop();
  }
}

void main();
