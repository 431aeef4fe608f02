// Scan benchmark of the billing screen in the desktop window itself
// (build/corvello, WebKitGTK), run by hand (not a test):
//   bash bench/run-window-scan.sh [runs] [scans]
// Needs a display (the script starts Xvfb) and xdotool. The data folder is
// made once through `corvello --serve` (business, administrator, a
// 100,000-product catalogue) and that process ends before the window starts.
// Each run starts the window on it, signs in and opens Billing with real key
// events, then scans into the empty bill with real key events as well: the
// code, Enter, and Enter in the quantity field. The marks are the page's own
// (bench/scan_marks.ts), read through WebKit's remote inspector; no call of
// the benchmark runs in the page while a scan is being timed.
import { execFileSync, spawn, type ChildProcess } from 'node:child_process';
import { mkdtemp, rm, writeFile } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { provision, repoRoot, startApp, xdgFolders } from '../e2e/harness';
import { freePort } from '../e2e/webdriver';
import {
  barcode, installScanMarks, scanPainted, scannedProduct, scanTimes, stockCatalogue, summary, emptyCounterBills,
  type ScanMarks, type ScanTimes,
} from './scan_marks';

const RUNS = Number(process.argv[2] ?? 3);
const SCANS = Number(process.argv[3] ?? 20);
const USER = { username: 'bench', password: 'bench-bench-1', full_name: 'Bench' };
const BIN = process.env.CORVELLO_BIN ?? path.join(repoRoot, 'build', 'corvello');

// BENCH_TIMELINE=<file>: records WebKit's timeline (style, layout, paint...)
// over the scans, writes it to the file and prints what was painted per scan.
// Recording slows the page: its scan figures are not the ones to quote.
const TIMELINE = process.env.BENCH_TIMELINE;

const sleep = (ms: number) => new Promise((resolve) => setTimeout(resolve, ms));


function xdotool(...args: string[]): string {
  return execFileSync('xdotool', args, { encoding: 'utf8' }).trim();
}

/**
 * One page's inspector over WebKit's remote inspector server: the page is a
 * target behind the connection, so each command goes in a
 * Target.sendMessageToTarget and each answer comes back in a
 * Target.dispatchMessageFromTarget.
 */
class PageInspector {
  private nextId = 1;
  private target = '';
  private readonly waiting = new Map<number, (answer: { result?: unknown; error?: unknown }) => void>();
  /** Called with each event the page's inspector sends (Timeline.eventRecorded...). */
  onEvent: (method: string, params: Record<string, unknown>) => void = () => {};

  private constructor(private readonly socket: WebSocket) {
    socket.addEventListener('message', (event) => this.receive(JSON.parse(String(event.data))));
  }

  /** Waits until the server lists the application's page, and connects to it. */
  static async connect(port: number, timeoutMs = 60_000): Promise<PageInspector> {
    const until = Date.now() + timeoutMs;
    for (;;) {
      const listing = await fetch(`http://127.0.0.1:${port}/`).then((r) => r.text(), () => '');
      const socketPath = /targeturl">corvello:[^<]*<\/div>.*?'(\/socket\/\d+\/\d+\/WebPage)'/s.exec(listing)?.[1];
      if (socketPath) {
        const socket = new WebSocket(`ws://127.0.0.1:${port}${socketPath}`);
        const inspector = new PageInspector(socket);
        await new Promise<void>((resolve, reject) => {
          socket.addEventListener('error', () => reject(new Error('the inspector socket failed')));
          const check = setInterval(() => {
            if (inspector.target) {
              clearInterval(check);
              resolve();
            }
          }, 20);
        });
        return inspector;
      }
      if (Date.now() > until) throw new Error('the window never offered its page to the inspector');
      await sleep(200);
    }
  }

  private receive(message: { method?: string; params?: Record<string, unknown> }) {
    if (message.method === 'Target.targetCreated') {
      this.target = (message.params!.targetInfo as { targetId: string }).targetId;
    } else if (message.method === 'Target.dispatchMessageFromTarget') {
      const answer = JSON.parse(message.params!.message as string) as {
        id?: number; result?: unknown; error?: unknown; method?: string; params?: Record<string, unknown>;
      };
      if (answer.id === undefined) {
        if (answer.method) this.onEvent(answer.method, answer.params ?? {});
        return;
      }
      this.waiting.get(answer.id)?.(answer);
      this.waiting.delete(answer.id);
    }
  }

  /** Sends one command to the page's inspector and answers its reply. */
  send(method: string, params: Record<string, unknown> = {}): Promise<{ result?: unknown; error?: unknown }> {
    const id = this.nextId++;
    const answered = new Promise<{ result?: unknown; error?: unknown }>((resolve) => this.waiting.set(id, resolve));
    const message = JSON.stringify({ id, method, params });
    this.socket.send(JSON.stringify({
      id, method: 'Target.sendMessageToTarget', params: { targetId: this.target, message },
    }));
    return answered;
  }

  /** Evaluates an expression in the page and answers its value. */
  async evaluate<T>(expression: string): Promise<T> {
    const answer = await this.send('Runtime.evaluate', { expression, returnByValue: true });
    const result = answer.result as { result: { value?: T; description?: string }; wasThrown?: boolean } | undefined;
    if (answer.error || !result || result.wasThrown) {
      throw new Error(`in the page: ${expression.slice(0, 80)}: ${JSON.stringify(answer.error ?? result)}`);
    }
    return result.result.value as T;
  }

  /** Calls a function of ours in the page (sent as its source text). */
  call<T>(fn: (...args: never[]) => T, ...args: unknown[]): Promise<T> {
    return this.evaluate<T>(`(${fn.toString()})(${args.map((a) => JSON.stringify(a)).join(', ')})`);
  }

  /** Waits, checking every `everyMs`, until the expression is true. */
  async waitFor(expression: string, { timeoutMs = 60_000, everyMs = 20 } = {}): Promise<void> {
    const until = Date.now() + timeoutMs;
    while (!(await this.evaluate<boolean>(expression))) {
      if (Date.now() > until) throw new Error(`timed out waiting in the page for: ${expression}`);
      await sleep(everyMs);
    }
  }

  close() {
    this.socket.close();
  }
}

const FOCUSED_QTY = `document.activeElement?.getAttribute('type') === 'number'`;
const FOCUSED_CODE = `document.activeElement?.getAttribute('placeholder') === 'Type code and press Enter'`;

interface TimelineRecord {
  type: string;
  startTime: number; // seconds
  endTime?: number;
  data?: Record<string, unknown>;
  children?: TimelineRecord[];
}

/**
 * What the page painted per scan: WebKit's records carry no durations here,
 * but each paint carries its rectangle, and without compositing every
 * painted pixel is drawn again on the CPU.
 */
function timelineSummary(records: TimelineRecord[], scans: number): string {
  const rects = new Map<string, number>();
  let paints = 0;
  let pixels = 0;
  const visit = (r: TimelineRecord) => {
    const clip = r.type === 'Paint' ? (r.data?.clip as number[] | undefined) : undefined;
    if (clip) {
      const [x, y, w, h] = [clip[0], clip[1], clip[2] - clip[0], clip[5] - clip[1]];
      paints += 1;
      pixels += w * h;
      const key = `${w}x${h} at ${x},${y}`;
      rects.set(key, (rects.get(key) ?? 0) + 1);
    }
    (r.children ?? []).forEach(visit);
  };
  records.forEach(visit);
  const common = [...rects.entries()].sort((a, b) => b[1] - a[1]).slice(0, 8);
  return [
    `painted per scan: ${(paints / scans).toFixed(1)} rectangles, ${(pixels / scans / 1e6).toFixed(2)} megapixels`,
    ...common.map(([rect, n]) => `  ${rect}: ${(n / scans).toFixed(1)} a scan`),
  ].join('\n');
}

async function startWindow(home: string): Promise<{ child: ChildProcess; page: PageInspector }> {
  const port = await freePort();
  const child = spawn(BIN, [], {
    env: { ...process.env, ...xdgFolders(home), WEBKIT_INSPECTOR_HTTP_SERVER: `127.0.0.1:${port}` },
    stdio: ['ignore', 'ignore', 'inherit'],
  });
  const page = await PageInspector.connect(port);
  // No window manager under Xvfb: give the window the keyboard ourselves.
  const id = xdotool('search', '--sync', '--onlyvisible', '--name', '^Corvello$').split('\n')[0];
  xdotool('windowfocus', '--sync', id);
  return { child, page };
}

async function stopWindow(child: ChildProcess, page: PageInspector) {
  page.close();
  if (child.exitCode === null && child.signalCode === null) {
    const exited = new Promise((resolve) => child.once('exit', resolve));
    child.kill('SIGTERM');
    await exited;
  }
}

/** One run: a fresh start of the window, signed in, on Billing with an empty bill, SCANS scans. */
async function run(home: string): Promise<ScanTimes[]> {
  emptyCounterBills(path.join(xdgFolders(home).XDG_DATA_HOME, 'com.corvello.desktop'));
  const { child, page } = await startWindow(home);
  try {
    await page.waitFor(`document.activeElement?.getAttribute('autocomplete') === 'username'`);
    xdotool('type', '--delay', '5', USER.username);
    xdotool('key', 'Tab');
    xdotool('type', '--delay', '5', USER.password);
    xdotool('key', 'Return');
    await page.waitFor(`location.hash !== '' && !location.hash.startsWith('#/login')`);
    await page.evaluate(`location.hash = '#/billing'`);
    // Timed once the catalogue is on the screen, as in Chromium.
    await page.waitFor(`[...document.querySelectorAll('*')].some((e) => e.childElementCount === 0 &&
      e.textContent === 'Product 1') && document.querySelector('input[type="number"]') !== null`, { timeoutMs: 120_000 });
    const lines = await page.evaluate<number>(`document.querySelectorAll('[data-testid="cart-line"]').length`);
    if (lines !== 0) throw new Error(`the bill is not empty at the start: ${lines} lines`);
    await page.call(installScanMarks);
    const records: TimelineRecord[] = [];
    if (TIMELINE) {
      page.onEvent = (method, params) => {
        if (method === 'Timeline.eventRecorded') records.push(params.record as TimelineRecord);
      };
      await page.send('Timeline.enable');
      await page.send('Timeline.start');
    }

    const times: ScanTimes[] = [];
    for (let i = 1; i <= SCANS; i++) {
      await page.waitFor(FOCUSED_CODE);
      xdotool('type', '--delay', '5', barcode(scannedProduct(i)));
      xdotool('key', 'Return');
      await sleep(150);
      await page.waitFor(FOCUSED_QTY, { everyMs: 50 });
      xdotool('key', 'Return');
      // Nothing of ours runs in the page while the line is added and drawn.
      await sleep(300);
      await page.waitFor(`(${scanPainted.toString()})(${i})`, { everyMs: 50 });
      times.push(scanTimes(await page.evaluate<ScanMarks>('window.scanMarks')));
    }
    if (TIMELINE) {
      await page.send('Timeline.stop');
      await writeFile(TIMELINE, JSON.stringify(records));
      console.log(timelineSummary(records, SCANS));
    }
    return times;
  } finally {
    await stopWindow(child, page);
  }
}

async function main() {
  const home = await mkdtemp(path.join(tmpdir(), 'corvello-window-scan-'));
  try {
    // The business is set up through the bridge; that program has ended
    // before the window opens the same data folder.
    const app = await startApp({ home });
    try {
      await provision(app, { business_name: 'Bench Stores', business_state_code: '27' }, USER);
    } finally {
      await app.stop();
    }
    stockCatalogue(path.join(xdgFolders(home).XDG_DATA_HOME, 'com.corvello.desktop'));

    const all: ScanTimes[] = [];
    for (let r = 1; r <= RUNS; r++) {
      const times = await run(home);
      console.log(`run ${r}: ${summary(times).replace(/\n/g, '; ')}`);
      all.push(...times);
    }
    console.log(`the desktop window, ${RUNS} runs of ${SCANS} scans into an empty bill (${all.length} scans)`);
    console.log(summary(all));
  } finally {
    await rm(home, { recursive: true, force: true });
  }
}

void main().catch((e) => {
  console.error(e);
  process.exit(1);
});
