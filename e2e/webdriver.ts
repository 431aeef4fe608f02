// WebKitGTK, the engine of the application's window, driven through Debian's
// WebKitWebDriver and its MiniBrowser: the few W3C WebDriver calls the key
// specs need, over plain HTTP. Needs a display (run-webkit.sh starts Xvfb).
import { spawn, type ChildProcess } from 'node:child_process';
import { existsSync } from 'node:fs';
import { createServer } from 'node:net';
import { endProcessTree, killProcessTree, processRef, processTree, type ProcessRef } from './processes';

export const WEBDRIVER_BIN = process.env.WEBKIT_WEBDRIVER ?? '/usr/bin/WebKitWebDriver';
export const MINIBROWSER_BIN = process.env.WEBKIT_MINIBROWSER ?? '/usr/lib/x86_64-linux-gnu/webkit2gtk-4.1/MiniBrowser';

// Key names as the specs write them (Playwright's), and their WebDriver code points.
const SPECIAL_KEYS: Record<string, string> = {
  Backspace: '\uE003', Tab: '\uE004', Enter: '\uE007', Shift: '\uE008', Control: '\uE009', Alt: '\uE00A',
  Escape: '\uE00C', Space: ' ', PageUp: '\uE00E', PageDown: '\uE00F', End: '\uE010', Home: '\uE011',
  ArrowLeft: '\uE012', ArrowUp: '\uE013', ArrowRight: '\uE014', ArrowDown: '\uE015', Delete: '\uE017',
  ...Object.fromEntries(Array.from({ length: 12 }, (_, i) => [`F${i + 1}`, String.fromCharCode(0xe031 + i)])),
};

function keyValue(name: string): string {
  const value = SPECIAL_KEYS[name] ?? (name.length === 1 ? name : undefined);
  if (value === undefined) throw new Error(`webdriver: no key named ${name}`);
  return value;
}

type KeyAction = { type: 'keyDown' | 'keyUp'; value: string };

/** "Shift+Tab" as key actions: the modifiers held down around the last key. */
export function chordActions(chord: string): KeyAction[] {
  const values = chord === '+' ? ['+'] : chord.split('+').map(keyValue);
  return [
    ...values.map((value) => ({ type: 'keyDown' as const, value })),
    ...values.reverse().map((value) => ({ type: 'keyUp' as const, value })),
  ];
}

export function textActions(text: string): KeyAction[] {
  return [...text].flatMap((value) => [{ type: 'keyDown' as const, value }, { type: 'keyUp' as const, value }]);
}

/** A port on the loopback that nothing listens on right now. */
export function freePort(): Promise<number> {
  return new Promise((resolve, reject) => {
    const server = createServer();
    server.once('error', reject);
    server.listen(0, '127.0.0.1', () => {
      const { port } = server.address() as { port: number };
      server.close(() => resolve(port));
    });
  });
}

export interface WebDriverSession {
  /** Calls the session's endpoint (`/url`, `/execute/sync`...) and answers the reply's value. */
  call<T = unknown>(method: 'GET' | 'POST' | 'DELETE', path: string, body?: unknown): Promise<T>;
  /** Ends the session, then the driver and the browser it started. */
  close(): Promise<void>;
}

export interface StartOptions {
  viewport?: { width: number; height: number };
  /** The driver and browser programs; default WEBDRIVER_BIN and MINIBROWSER_BIN. */
  webDriver?: string;
  miniBrowser?: string;
  /** The driver's port; default a free one. */
  port?: number;
  /** Extra environment for the driver and, through it, the browser. */
  env?: Record<string, string>;
  /** How long the driver may take to answer that it is ready. */
  readyMs?: number;
}

// Deadlines: a driver or browser that stops answering fails the test instead of hanging it.
const READY_MS = 20_000;
const SESSION_MS = 60_000;
const CALL_MS = 30_000;
const POLL_MS = 50;

async function request<T>(url: string, method: string, body: unknown, ms: number): Promise<T> {
  const what = `webdriver ${method} ${new URL(url).pathname}`;
  let res: Response;
  let reply: { value: T & { error?: string; message?: string } };
  try {
    res = await fetch(url, {
      method,
      headers: body === undefined ? undefined : { 'Content-Type': 'application/json' },
      body: body === undefined ? undefined : JSON.stringify(body),
      signal: AbortSignal.timeout(ms),
    });
    reply = await res.json();
  } catch (e) {
    if ((e as Error).name === 'TimeoutError') throw new Error(`${what}: no answer within ${ms} ms`);
    throw new Error(`${what}: ${(e as Error).message}`);
  }
  if (!res.ok) throw new Error(`${what}: ${reply.value?.error} ${reply.value?.message ?? ''}`);
  return reply.value;
}

/** WebKitWebDriver as a child process, with what it printed. */
class DriverProcess {
  private readonly child: ChildProcess;
  private output = '';
  /** Settles once the driver has ended and its output is read. */
  readonly ended: Promise<string>;
  private done = false;
  /** The driver and what it has started, as last seen: found again even once the driver is gone. */
  private processes: ProcessRef[];

  constructor(bin: string, port: number, env: Record<string, string>) {
    this.child = spawn(bin, [`--port=${port}`], { stdio: ['ignore', 'pipe', 'pipe'], env: { ...process.env, ...env } });
    this.child.stdout!.on('data', (d) => (this.output += d));
    this.child.stderr!.on('data', (d) => (this.output += d));
    this.ended = new Promise((resolve) => {
      this.child.once('error', (e) => resolve(`could not start: ${e.message}`));
      this.child.once('exit', (code, signal) => resolve(signal ? `ended by ${signal}` : `exited with ${code}`));
    }).then(async (how) => {
      this.done = true;
      // The browser may hold the same pipes; the driver's last words are there by now or soon.
      await Promise.race([new Promise((resolve) => this.child.once('close', resolve)), sleep(200)]);
      return `WebKitWebDriver ${how}\n${this.output}`;
    });
    const self = this.child.pid === undefined ? null : processRef(this.child.pid);
    this.processes = self ? [self] : [];
    running.add(this);
  }

  /** Waits until the driver answers that it is ready for a session. */
  async ready(base: string, ms: number): Promise<void> {
    const deadline = Date.now() + ms;
    while (Date.now() < deadline) {
      if (this.done) throw new Error(await this.ended);
      const status = request<{ ready: boolean }>(`${base}/status`, 'GET', undefined, Math.min(1_000, ms)).catch(
        () => null, // not listening yet
      );
      if ((await Promise.race([status, this.ended.then(() => null)]))?.ready) return;
      await Promise.race([sleep(POLL_MS), this.ended]);
    }
    if (this.done) throw new Error(await this.ended);
    throw new Error(`WebKitWebDriver did not answer ${base}/status as ready within ${ms} ms\n${this.output}`);
  }

  /** Notes what the driver has started so far (the browser), to end it even should the driver end first. */
  remember(): void {
    this.processes = processTree(this.processes);
  }

  /** Ends the driver and everything it started (the browser and the browser's own processes). */
  async stop(): Promise<void> {
    await endProcessTree(this.processes);
    running.delete(this);
  }

  /** SIGKILL to all of them at once, for the test process's exit. */
  kill(): void {
    killProcessTree(this.processes);
  }
}

// Drivers not yet stopped: should the test process end without closing them, they end with it.
const running = new Set<DriverProcess>();
process.once('exit', () => running.forEach((driver) => driver.kill()));

const sleep = (ms: number) => new Promise((resolve) => setTimeout(resolve, ms));

/** Starts WebKitWebDriver and opens one MiniBrowser session in a window of the given size. */
export async function startWebKit(options: StartOptions = {}): Promise<WebDriverSession> {
  const webDriver = options.webDriver ?? WEBDRIVER_BIN;
  const miniBrowser = options.miniBrowser ?? MINIBROWSER_BIN;
  for (const [what, file] of [['WebKitWebDriver', webDriver], ['MiniBrowser', miniBrowser]]) {
    if (!existsSync(file)) throw new Error(`${what} is not at ${file}: run scripts/setup`);
  }
  const port = options.port ?? (await freePort());
  const base = `http://127.0.0.1:${port}`;
  const driver = new DriverProcess(webDriver, port, options.env ?? {});
  try {
    await driver.ready(base, options.readyMs ?? READY_MS);
    const { sessionId } = await request<{ sessionId: string }>(
      `${base}/session`,
      'POST',
      {
        capabilities: {
          alwaysMatch: {
            browserName: 'MiniBrowser',
            'webkitgtk:browserOptions': { binary: miniBrowser, args: ['--automation'] },
          },
        },
      },
      SESSION_MS,
    );
    driver.remember();
    const call = <T>(method: 'GET' | 'POST' | 'DELETE', path: string, body?: unknown) =>
      request<T>(`${base}/session/${sessionId}${path}`, method, body ?? (method === 'POST' ? {} : undefined), CALL_MS);
    await call('POST', '/window/rect', options.viewport ?? { width: 1280, height: 800 });
    return {
      call,
      async close() {
        try {
          await call('DELETE', '');
        } finally {
          await driver.stop();
        }
      },
    };
  } catch (e) {
    await driver.stop();
    throw e;
  }
}
