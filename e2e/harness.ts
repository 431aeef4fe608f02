// End-to-end harness: the real back end behind the browser bridge, and
// Debian's Chromium driven by playwright-core.
import { spawn, type ChildProcess } from 'node:child_process';
import { mkdir, mkdtemp, rm } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { chromium, type Browser, type BrowserContext, type Page } from 'playwright-core';

const here = path.dirname(fileURLToPath(import.meta.url));
export const repoRoot = path.resolve(here, '..');
export const screenshotDir = path.join(here, 'screenshots');

export interface App {
  /** The page's address with its token: http://127.0.0.1:<port>/?token=... */
  url: string;
  /** http://127.0.0.1:<port> */
  origin: string;
  token: string;
  /** The folder that holds corvello.db. */
  dataDir: string;
  /**
   * Calls a command as the page does: resolves with the result, rejects with the plain failure text.
   * The call carries the harness's own session, once `signIn` or `provision` has opened one.
   */
  invoke<T = unknown>(command: string, args?: unknown): Promise<T>;
  /** Signs the harness in (its own session, apart from any page's). */
  signIn(username: string, password: string): Promise<void>;
  /** Ends the back end and removes its folders. */
  stop(): Promise<void>;
  /** Ends the back end at once with SIGKILL, as a crash or a power cut would; its folders stay for a restart. */
  kill(): Promise<void>;
}

export interface StartOptions {
  /** Extra environment for the back end. */
  env?: Record<string, string>;
  /** Defaults to $CORVELLO_BIN, else build/corvello. */
  bin?: string;
  /** The folder for the data, cache and settings; `stop` then leaves it in place. Defaults to a fresh one it removes. */
  home?: string;
}

/** Starts `corvello --serve --port 0` on a fresh, empty data folder (or on `options.home`). */
export async function startApp(options: StartOptions = {}): Promise<App> {
  const bin = options.bin ?? process.env.CORVELLO_BIN ?? path.join(repoRoot, 'build', 'corvello');
  const home = options.home ?? (await mkdtemp(path.join(tmpdir(), 'corvello-e2e-')));
  const removeHome = () => (options.home ? Promise.resolve() : rm(home, { recursive: true, force: true }));
  const xdg = xdgFolders(home);
  for (const dir of Object.values(xdg)) await mkdir(dir, { recursive: true });

  const child = spawn(bin, ['--serve', '--port', '0'], {
    env: { ...process.env, ...xdg, ...options.env },
    stdio: ['ignore', 'pipe', 'pipe'],
  });
  let url: string;
  try {
    url = await firstLine(child, 20_000);
  } catch (e) {
    child.kill('SIGKILL');
    await removeHome();
    throw e;
  }
  const parsed = new URL(url);
  const token = parsed.searchParams.get('token') ?? '';
  const origin = parsed.origin;

  const end = async (signal: NodeJS.Signals) => {
    if (child.exitCode !== null || child.signalCode !== null) return;
    const exited = new Promise((resolve) => child.once('exit', resolve));
    child.kill(signal);
    await exited;
  };
  let session: string | null = null;
  const app: App = {
    url,
    origin,
    token,
    dataDir: path.join(xdg.XDG_DATA_HOME, 'com.corvello.desktop'),
    async invoke<T>(command: string, args?: unknown): Promise<T> {
      const headers: Record<string, string> = { Authorization: `Bearer ${token}`, 'Content-Type': 'application/json' };
      if (session) headers['X-Session-Token'] = session;
      const res = await fetch(`${origin}/invoke/${encodeURIComponent(command)}`, {
        method: 'POST',
        headers,
        body: args === undefined ? '' : JSON.stringify(args),
      });
      const body = await res.text();
      if (res.status === 200) return JSON.parse(body) as T;
      if (res.status === 400) throw JSON.parse(body) as string;
      throw new Error(`invoke ${command}: HTTP ${res.status} ${body}`);
    },
    async signIn(username: string, password: string) {
      const answer = await app.invoke<{ success: boolean; token: string | null; error: string | null }>('auth_login', {
        username,
        password,
      });
      if (!answer.success || !answer.token) throw new Error(`harness sign-in as ${username}: ${answer.error}`);
      session = answer.token;
    },
    async stop() {
      await end('SIGTERM');
      await removeHome();
    },
    kill: () => end('SIGKILL'),
  };
  return app;
}

/** The XDG folders the program reads under `home`: its data folder is `<data>/com.corvello.desktop`. */
export function xdgFolders(home: string): Record<'XDG_DATA_HOME' | 'XDG_CACHE_HOME' | 'XDG_CONFIG_HOME', string> {
  return {
    XDG_DATA_HOME: path.join(home, 'data'),
    XDG_CACHE_HOME: path.join(home, 'cache'),
    XDG_CONFIG_HOME: path.join(home, 'config'),
  };
}

function firstLine(child: ChildProcess, timeoutMs: number): Promise<string> {
  return new Promise((resolve, reject) => {
    let out = '';
    let err = '';
    const timer = setTimeout(() => reject(new Error(`corvello --serve printed no address in ${timeoutMs} ms\n${err}`)), timeoutMs);
    child.stderr!.on('data', (d) => (err += d));
    child.stdout!.on('data', (d) => {
      out += d;
      const nl = out.indexOf('\n');
      if (nl >= 0) {
        clearTimeout(timer);
        resolve(out.slice(0, nl).trim());
      }
    });
    child.once('exit', (code) => {
      clearTimeout(timer);
      reject(new Error(`corvello --serve exited with ${code}\n${err}`));
    });
  });
}

/** Debian's Chromium, headless; playwright gives each launch a fresh profile folder. */
export function launchBrowser(): Promise<Browser> {
  return chromium.launch({
    executablePath: process.env.CHROMIUM_BIN ?? '/usr/bin/chromium',
    headless: true,
    args: [
      '--no-sandbox',
      '--disable-gpu',
      '--no-first-run',
      '--disable-background-networking',
      '--disable-component-update',
      '--disable-sync',
    ],
  });
}

export interface OpenOptions {
  /** A hash route such as '/pos' (without '#'). */
  route?: string;
  /** Let requests leave 127.0.0.1 (web fonts); off by default, so tests run offline. */
  network?: boolean;
  viewport?: { width: number; height: number };
  /** The page's time zone (an IANA name); the browser's own when absent. */
  timezoneId?: string;
  /** The browser's language ('en-US'); the browser's own when absent. */
  locale?: string;
}

/** A fresh browser context showing the app's page. */
export async function openPage(browser: Browser, app: App, options: OpenOptions = {}): Promise<Page> {
  const context: BrowserContext = await browser.newContext({
    viewport: options.viewport ?? { width: 1280, height: 800 },
    timezoneId: options.timezoneId,
    locale: options.locale,
  });
  if (!options.network) {
    await context.route(
      (url) => url.origin !== app.origin,
      (route) => route.abort('internetdisconnected'),
    );
  }
  const page = await context.newPage();
  const hash = options.route ? `#${options.route.startsWith('/') ? '' : '/'}${options.route}` : '';
  await page.goto(app.url + hash);
  return page;
}

/** A stored day ('YYYY-MM-DD') as a date field shows and takes it: 'DD/MM/YYYY'. */
export function shownDate(stored: string): string {
  const [yyyy, mm, dd] = stored.slice(0, 10).split('-');
  return `${dd}/${mm}/${yyyy}`;
}

/** A date field's 'DD/MM/YYYY' as the day it stores and sends: 'YYYY-MM-DD'. */
export function storedDate(shown: string): string {
  const [dd, mm, yyyy] = shown.split('/');
  return `${yyyy}-${mm}-${dd}`;
}

/** Saves a full-page PNG under e2e/screenshots/ and answers its path. */
export async function screenshot(page: Page, name: string): Promise<string> {
  await mkdir(screenshotDir, { recursive: true });
  const file = path.join(screenshotDir, `${name.replace(/[^\w.-]+/g, '_')}.png`);
  await page.screenshot({ path: file, fullPage: true });
  return file;
}

/**
 * The harness's own account. A page that signs in as the business's administrator ends that account's
 * earlier sessions, so the harness keeps a session of an account no page uses. It is a manager, so the
 * business's administrator stays its only one; for admin commands, `signIn` as the administrator while
 * no page is signed in as them, or call through the page with `invokeInPage`.
 */
export const HARNESS_USER = { username: 'e2e_harness', password: 'harness-pass', full_name: 'Test Harness' };

/**
 * Sets the business and its administrator up through the back end, as the wizard's Get Started does,
 * and signs the harness in as its own manager (HARNESS_USER) for later `invoke`s.
 */
export async function provision(
  app: App,
  business: Record<string, string>,
  admin: { username: string; full_name: string; password: string },
): Promise<void> {
  await app.invoke('setup_provision', { business, admin });
  // Once the administrator exists, the rest of setup is theirs.
  await app.signIn(admin.username, admin.password);
  await app.invoke('users_create', { data: { ...HARNESS_USER, role: 'manager' } });
  await app.invoke('settings_set', { key: 'setup_completed', value: 'true' });
  await app.signIn(HARNESS_USER.username, HARNESS_USER.password);
}

/** Calls a command over HTTP with the given session, as the page signed in with it would; rejects with the status and body. */
export async function invokeAs<T>(app: App, session: string, command: string, args: unknown = {}): Promise<T> {
  const res = await fetch(`${app.origin}/invoke/${command}`, {
    method: 'POST',
    headers: { Authorization: `Bearer ${app.token}`, 'X-Session-Token': session, 'Content-Type': 'application/json' },
    body: JSON.stringify(args),
  });
  const body = await res.text();
  if (res.status !== 200) throw new Error(`${command}: ${body}`);
  return JSON.parse(body) as T;
}

/** Calls a command from inside the page, with the page's own bridge token and session, as its script could. */
export async function invokeInPage<T = unknown>(
  page: Page,
  command: string,
  args: unknown = {},
): Promise<{ status: number; body: T }> {
  return page.evaluate(
    async ([cmd, body]) => {
      const res = await fetch(`/invoke/${encodeURIComponent(cmd)}`, {
        method: 'POST',
        headers: {
          Authorization: `Bearer ${sessionStorage.getItem('corvello_bridge_token')}`,
          'X-Session-Token': sessionStorage.getItem('pos_token') ?? '',
          'Content-Type': 'application/json',
        },
        body: JSON.stringify(body),
      });
      return { status: res.status, body: await res.json() };
    },
    [command, args] as const,
  );
}

/** Fills the sign-in form on the page and presses Sign In. */
export async function submitSignIn(page: Page, username: string, password: string): Promise<void> {
  await page.getByLabel('Username').fill(username);
  await page.getByLabel('Password', { exact: true }).fill(password);
  await page.getByRole('button', { name: 'Sign In' }).click();
}

/** Signs the page in through the form and waits until it has left the sign-in screen. */
export async function signInPage(page: Page, username: string, password: string): Promise<void> {
  await submitSignIn(page, username, password);
  await page.waitForURL((url) => !url.hash.startsWith('#/login'));
}

/** Waits until the open dialog has finished fading in, so a screenshot shows it whole. */
export async function dialogSettled(page: Page): Promise<void> {
  await page.waitForFunction(() => {
    const container = document.querySelector('.MuiDialog-container');
    return container !== null && getComputedStyle(container).opacity === '1';
  });
}
