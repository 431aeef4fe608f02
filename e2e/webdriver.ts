// WebKitGTK, the engine of the application's window, driven through Debian's
// WebKitWebDriver and its MiniBrowser: the few W3C WebDriver calls the key
// specs need, over plain HTTP. Needs a display (run-webkit.sh starts Xvfb).
import { spawn, type ChildProcess } from 'node:child_process';
import { existsSync } from 'node:fs';
import { createServer } from 'node:net';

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
  close(): Promise<void>;
}

async function request<T>(url: string, method: string, body?: unknown): Promise<T> {
  const res = await fetch(url, {
    method,
    headers: body === undefined ? undefined : { 'Content-Type': 'application/json' },
    body: body === undefined ? undefined : JSON.stringify(body),
  });
  const reply = (await res.json()) as { value: T & { error?: string; message?: string } };
  if (!res.ok) throw new Error(`webdriver ${method} ${url}: ${reply.value?.error} ${reply.value?.message ?? ''}`);
  return reply.value;
}

async function driverReady(base: string, driver: ChildProcess, log: () => string): Promise<void> {
  for (;;) {
    if (driver.exitCode !== null) throw new Error(`WebKitWebDriver exited with ${driver.exitCode}\n${log()}`);
    try {
      const status = await request<{ ready: boolean }>(`${base}/status`, 'GET');
      if (status.ready) return;
    } catch {
      // not listening yet
    }
    await new Promise((resolve) => setTimeout(resolve, 50));
  }
}

/** Starts WebKitWebDriver and opens one MiniBrowser session in a window of the given size. */
export async function startWebKit(viewport = { width: 1280, height: 800 }): Promise<WebDriverSession> {
  for (const [what, file] of [['WebKitWebDriver', WEBDRIVER_BIN], ['MiniBrowser', MINIBROWSER_BIN]]) {
    if (!existsSync(file)) throw new Error(`${what} is not at ${file}: run scripts/setup`);
  }
  const port = await freePort();
  const driver = spawn(WEBDRIVER_BIN, [`--port=${port}`], { stdio: ['ignore', 'pipe', 'pipe'] });
  let output = '';
  driver.stdout!.on('data', (d) => (output += d));
  driver.stderr!.on('data', (d) => (output += d));
  const base = `http://127.0.0.1:${port}`;
  const stopDriver = async () => {
    if (driver.exitCode !== null || driver.signalCode !== null) return;
    const exited = new Promise((resolve) => driver.once('exit', resolve));
    driver.kill('SIGTERM');
    await exited;
  };
  let id: string;
  try {
    await driverReady(base, driver, () => output);
    const session = await request<{ sessionId: string }>(`${base}/session`, 'POST', {
      capabilities: {
        alwaysMatch: {
          browserName: 'MiniBrowser',
          'webkitgtk:browserOptions': { binary: MINIBROWSER_BIN, args: ['--automation'] },
        },
      },
    });
    id = session.sessionId;
  } catch (e) {
    await stopDriver();
    throw e;
  }
  const call = <T>(method: 'GET' | 'POST' | 'DELETE', path: string, body?: unknown) =>
    request<T>(`${base}/session/${id}${path}`, method, body ?? (method === 'POST' ? {} : undefined));
  await call('POST', '/window/rect', viewport);
  return {
    call,
    async close() {
      try {
        await request(`${base}/session/${id}`, 'DELETE');
      } finally {
        await stopDriver();
      }
    },
  };
}
