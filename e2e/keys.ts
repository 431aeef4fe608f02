// The till by keys, in either engine: Chromium through playwright-core, or
// WebKitGTK (the window's engine) through WebKitWebDriver. A key spec
// (`*_keys.spec.ts`) drives the page only through `Keys`, so the same spec
// runs in both; E2E_ENGINE=webkit (run-webkit.sh) picks WebKitGTK.
import { mkdir, writeFile } from 'node:fs/promises';
import path from 'node:path';
import type { Browser, Page } from 'playwright-core';
import { launchBrowser, openPage, screenshotDir, type App } from './harness';
import { chordActions, startWebKit, textActions, type WebDriverSession } from './webdriver';

export type Engine = 'chromium' | 'webkit';

/** A key or chord to press, or a text to type key by key. */
export type Stroke = { press: string } | { type: string };
export const ENGINE: Engine = process.env.E2E_ENGINE === 'webkit' ? 'webkit' : 'chromium';

/** What an engine must do; everything else in `Keys` is built on it. */
interface EngineSession {
  goto(url: string): Promise<void>;
  reload(): Promise<void>;
  /** Runs a function's source in the page with JSON arguments; answers its (awaited) result. */
  run<T>(source: string, args: unknown[]): Promise<T>;
  type(text: string): Promise<void>;
  press(chord: string): Promise<void>;
  /** Sends every stroke with no pause between them. */
  burst(strokes: Stroke[]): Promise<void>;
  screenshot(): Promise<Buffer>;
  /** Sets the size of the page's viewport (the window's inside, not its frame). */
  resize(width: number, height: number): Promise<void>;
  /** Presses and releases the mouse's main button at a point of the viewport. */
  click(x: number, y: number): Promise<void>;
  close(): Promise<void>;
}

export interface KeysOptions {
  /** The browser's language, as a BCP 47 tag ('en-US'); the engine's own when absent. */
  language?: string;
}

/** The environment that gives WebKitGTK (through its driver) a language: LANG and LANGUAGE. */
export function languageEnv(language: string | undefined): Record<string, string> {
  if (!language) return {};
  const posix = `${language.replace('-', '_')}.UTF-8`;
  return { LANG: posix, LANGUAGE: posix, LC_ALL: posix };
}

// The keys a burst uses, as Chromium's DevTools protocol names them: [code, key code, text].
const NAMED_KEYS: Record<string, [string, number, string?]> = {
  Enter: ['Enter', 13, '\r'],
  Escape: ['Escape', 27],
  Tab: ['Tab', 9],
  Backspace: ['Backspace', 8],
  ...Object.fromEntries(Array.from({ length: 12 }, (_, i) => [`F${i + 1}`, [`F${i + 1}`, 112 + i]])),
};

/** The key-down and key-up of one key (a named key, a letter or a digit) for Input.dispatchKeyEvent. */
function cdpKeyEvents(key: string): Record<string, unknown>[] {
  const named = NAMED_KEYS[key];
  let code: string;
  let keyCode: number;
  let text: string | undefined;
  if (named) [code, keyCode, text] = named;
  else if (/^[a-z]$/i.test(key)) [code, keyCode, text] = [`Key${key.toUpperCase()}`, key.toUpperCase().charCodeAt(0), key];
  else if (/^\d$/.test(key)) [code, keyCode, text] = [`Digit${key}`, key.charCodeAt(0), key];
  else throw new Error(`burst: no key "${key}"`);
  const common = { key, code, windowsVirtualKeyCode: keyCode, nativeVirtualKeyCode: keyCode };
  return [
    { type: text === undefined ? 'rawKeyDown' : 'keyDown', ...common, ...(text === undefined ? {} : { text, unmodifiedText: text }) },
    { type: 'keyUp', ...common },
  ];
}

async function chromiumSession(app: App, options: KeysOptions): Promise<EngineSession> {
  const browser: Browser = await launchBrowser();
  const page: Page = await openPage(browser, app, { locale: options.language }).catch(async (e) => {
    await browser.close();
    throw e;
  });
  return {
    goto: async (url) => void (await page.goto(url)),
    reload: async () => void (await page.reload()),
    // As an expression, so the page's own rules on eval do not apply.
    run: (source, args) => page.evaluate(`(${source}).apply(null, ${JSON.stringify(args)})`),
    type: (text) => page.keyboard.type(text),
    press: (chord) => page.keyboard.press(chord),
    // Every key is sent before the first is answered, as a scanner's keys queue up behind a key's handler.
    async burst(strokes) {
      const cdp = await page.context().newCDPSession(page);
      try {
        const events = strokes.flatMap((stroke) => ('press' in stroke ? [stroke.press] : [...stroke.type]).flatMap(cdpKeyEvents));
        await Promise.all(events.map((event) => cdp.send('Input.dispatchKeyEvent', event)));
      } finally {
        await cdp.detach();
      }
    },
    screenshot: () => page.screenshot({ fullPage: true }),
    resize: (width, height) => page.setViewportSize({ width, height }),
    click: (x, y) => page.mouse.click(x, y),
    close: () => browser.close(),
  };
}

async function webkitSession(app: App, options: KeysOptions): Promise<EngineSession> {
  const session: WebDriverSession = await startWebKit({ env: languageEnv(options.language) });
  const perform = (actions: unknown[]) =>
    session.call('POST', '/actions', { actions: [{ type: 'key', id: 'keyboard', actions }] });
  const engine: EngineSession = {
    goto: async (url) => void (await session.call('POST', '/url', { url })),
    reload: async () => void (await session.call('POST', '/refresh')),
    run: (source, args) => session.call('POST', '/execute/sync', { script: `return (${source}).apply(null, arguments)`, args }),
    type: async (text) => void (await perform(textActions(text))),
    press: async (chord) => void (await perform(chordActions(chord))),
    // One action list: the driver sends the keys one after another, without a round trip between them.
    burst: async (strokes) =>
      void (await perform(strokes.flatMap((stroke) => ('press' in stroke ? chordActions(stroke.press) : textActions(stroke.type))))),
    screenshot: async () => Buffer.from(await session.call<string>('GET', '/screenshot'), 'base64'),
    // The window's rectangle includes its frame: set it, then grow it by what the page lacks.
    async resize(width, height) {
      await session.call('POST', '/window/rect', { width, height });
      const inner = await engine.run<[number, number]>('() => [innerWidth, innerHeight]', []);
      if (inner[0] === width && inner[1] === height) return;
      await session.call('POST', '/window/rect', { width: 2 * width - inner[0], height: 2 * height - inner[1] });
    },
    click: async (x, y) =>
      void (await session.call('POST', '/actions', {
        actions: [
          {
            type: 'pointer',
            id: 'mouse',
            parameters: { pointerType: 'mouse' },
            actions: [
              { type: 'pointerMove', x: Math.round(x), y: Math.round(y), origin: 'viewport' },
              { type: 'pointerDown', button: 0 },
              { type: 'pointerUp', button: 0 },
            ],
          },
        ],
      })),
    close: () => session.close(),
  };
  try {
    await engine.goto(app.url);
  } catch (e) {
    await session.close().catch((closing: Error) => {
      (e as Error).message += `; and closing the session: ${closing.message}`;
    });
    throw e;
  }
  return engine;
}

// Page-side helpers, sent as source: each names a control as a cashier reads
// it, its label, button text, aria-label or placeholder. While a dialog is
// open, names are looked up in the topmost one, as the page behind is inert.
const PAGE_HELPERS = `
  const clean = (text) => (text || '').replace(/\\s+/g, ' ').replace(/\\s*\\*$/, '').trim();
  // The text a reader hears: without aria-hidden parts (a key cap), blocks set apart by a space,
  // and not as CSS transforms it (innerText shows "CASH" for "Cash").
  const textOf = (el) => {
    let text = '';
    for (const node of el.childNodes) {
      if (node.nodeType === Node.TEXT_NODE) text += node.data;
      if (node.nodeType !== Node.ELEMENT_NODE || node.getAttribute('aria-hidden') === 'true') continue;
      const display = getComputedStyle(node).display;
      if (display === 'none') continue;
      text += display.startsWith('inline') ? textOf(node) : ' ' + textOf(node) + ' ';
    }
    return text;
  };
  const scope = () => [...document.querySelectorAll('[role="dialog"]')].pop() || document;
  const nameOf = (el) => {
    if (!el || el === document.body) return '';
    if (el.getAttribute('aria-label')) return clean(el.getAttribute('aria-label'));
    if (el.labels && el.labels.length) return clean(textOf(el.labels[0]));
    const by = el.getAttribute('aria-labelledby');
    if (by && !/^(INPUT|TEXTAREA|SELECT)$/.test(el.tagName)) {
      const text = by.split(' ').map((id) => document.getElementById(id)?.textContent || '').join(' ');
      if (clean(text)) return clean(text);
    }
    if (el.getAttribute('placeholder')) return clean(el.getAttribute('placeholder'));
    return clean(textOf(el));
  };
  const named = (el, name) => nameOf(el) === name || nameOf(el).startsWith(name + ' ');
  const controls = () => [...scope().querySelectorAll('input, textarea, select, button, a[href], [role="button"], [role="combobox"], [tabindex]')];
  const control = (name) => {
    const all = controls();
    return all.find((el) => nameOf(el) === name) || all.find((el) => named(el, name));
  };
`;

const helper = (body: string) => `function () { ${PAGE_HELPERS} return (${body}).apply(null, arguments); }`;

export interface Keys {
  readonly engine: Engine;
  /** Shows a hash route of the app, e.g. '/billing'. */
  open(route: string): Promise<void>;
  /** Loads the page again, as the window's reload does (the session stays in the page's storage). */
  reload(): Promise<void>;
  /** Types text key by key into whatever has the focus. */
  type(text: string): Promise<void>;
  /** Presses a key or a chord, as Playwright names them: 'Enter', 'F9', 'Shift+Tab'. */
  press(chord: string): Promise<void>;
  /**
   * Presses keys and types texts one right after another, with no pause in
   * between: a scan typed the instant a dialog closes, say. In WebKitGTK they
   * go as one action list; in Chromium every key is sent before the first has
   * been handled.
   */
  burst(...strokes: Stroke[]): Promise<void>;
  /**
   * Gives the focus to the control of that name, once it is shown (to start
   * from it; a cashier's keys do the rest). A name matches a control's whole
   * name, or its start before a space ("Cheran order" for a held bill's row).
   */
  focus(name: string): Promise<void>;
  /** The name of the control that has the focus ('' for none). */
  focused(): Promise<string>;
  /** Waits until the control of that name has the focus. */
  waitForFocus(name: string): Promise<void>;
  /** Waits until a control other than the one of that name has the focus (not the page's body); answers its name. */
  waitForFocusAway(name: string): Promise<string>;
  /** An attribute of the control of that name (null when it has none), e.g. 'aria-expanded'. */
  attribute(name: string, attribute: string): Promise<string | null>;
  /** The names of the open list box's options ([] while none is open). */
  options(): Promise<string[]>;
  /** The name of the option that the focused combobox's aria-activedescendant points at, as a screen reader hears it. */
  activeOption(): Promise<string | null>;
  /**
   * Counts the pointer's presses from now on and answers their reader. A key's
   * own click (Enter on a button) has no press count and is not one of them.
   */
  countPointerPresses(): Promise<() => Promise<number>>;
  /** The value of the field of that name. */
  value(name: string): Promise<string>;
  /** The text of the element with that data-testid, '' while there is none. */
  textOf(testId: string): Promise<string>;
  /** Waits until the page shows the text. */
  waitForText(text: string): Promise<void>;
  /** Waits until no dialog is open. */
  waitForNoDialog(): Promise<void>;
  /** Runs a function in the page (its source is sent: it may use only its arguments). */
  run<T, A extends unknown[]>(fn: (...args: A) => T, ...args: A): Promise<Awaited<T>>;
  /** Waits until a function run in the page answers a truthy value, and answers it. */
  until<T, A extends unknown[]>(fn: (...args: A) => T, ...args: A): Promise<Awaited<T>>;
  /** Signs in through the form, by keys, and waits until the page has left it. */
  signIn(username: string, password: string): Promise<void>;
  /** Sets the page's viewport to this size, in either engine (in WebKitGTK the window grows by its frame). */
  resize(width: number, height: number): Promise<void>;
  /**
   * Clicks the control of that name with the mouse, once it is shown: for a
   * spec that checks the pointer's way beside the keys' (a calendar's day).
   */
  click(name: string): Promise<void>;
  /** Writes e2e/screenshots/<name>-<engine>.png. */
  screenshot(name: string): Promise<void>;
  close(): Promise<void>;
}

const WAIT_MS = 30_000;
const POLL_MS = 50;

/** Opens the app's page in the engine E2E_ENGINE names (Chromium unless "webkit"). */
export async function openKeys(app: App, engine: Engine = ENGINE, options: KeysOptions = {}): Promise<Keys> {
  const session = engine === 'webkit' ? await webkitSession(app, options) : await chromiumSession(app, options);

  async function poll<T>(source: string, args: unknown[], what: string): Promise<T> {
    const deadline = Date.now() + WAIT_MS;
    for (;;) {
      const answer = await session.run<T>(source, args);
      if (answer) return answer;
      if (Date.now() > deadline) throw new Error(`${engine}: waited ${WAIT_MS} ms for ${what}`);
      await new Promise((resolve) => setTimeout(resolve, POLL_MS));
    }
  }

  const keys: Keys = {
    engine,
    open: (route) => session.goto(`${app.url}#${route}`),
    reload: () => session.reload(),
    type: (text) => session.type(text),
    press: (chord) => session.press(chord),
    burst: (...strokes) => session.burst(strokes),
    async focus(name) {
      await poll(
        helper('(name) => { const el = control(name); if (el) el.focus(); return Boolean(el) && document.activeElement === el; }'),
        [name],
        `a control named "${name}" that takes the focus`,
      );
    },
    focused: () => session.run(helper('() => nameOf(document.activeElement)'), []),
    async waitForFocus(name) {
      await poll(helper('(name) => named(document.activeElement, name)'), [name], `the focus on "${name}"`).catch(
        async (e) => {
          throw new Error(`${(e as Error).message}; it is on "${await keys.focused()}"`);
        },
      );
    },
    waitForFocusAway: (name) =>
      poll(
        helper('(name) => { const el = document.activeElement; return el && el !== document.body && !named(el, name) && nameOf(el); }'),
        [name],
        `the focus away from "${name}"`,
      ),
    async attribute(name, attribute) {
      const found = await session.run<{ value: string | null } | null>(
        helper('(name, attribute) => { const el = control(name); return el ? { value: el.getAttribute(attribute) } : null; }'),
        [name, attribute],
      );
      if (found === null) throw new Error(`${engine}: no control named "${name}"`);
      return found.value;
    },
    options: () =>
      session.run(helper(`() => [...document.querySelectorAll('[role="listbox"] [role="option"]')].map((el) => clean(textOf(el)))`), []),
    activeOption: () =>
      session.run(
        helper(`() => {
          const id = document.activeElement?.getAttribute('aria-activedescendant');
          const option = id ? document.getElementById(id) : null;
          return option ? clean(textOf(option)) : null;
        }`),
        [],
      ),
    async countPointerPresses() {
      await session.run(
        `() => {
          const seen = { presses: 0 };
          window.__pointerPresses = seen;
          const count = (event) => {
            if (!event.isTrusted) return;
            if (event.type === 'click' && event.detail === 0) return;
            seen.presses += 1;
          };
          for (const type of ['pointerdown', 'mousedown', 'click']) window.addEventListener(type, count, true);
        }`,
        [],
      );
      return () => session.run<number>(`() => window.__pointerPresses.presses`, []);
    },
    async value(name) {
      const value = await session.run<string | null>(helper('(name) => { const el = control(name); return el ? el.value : null; }'), [name]);
      if (value === null) throw new Error(`${engine}: no field named "${name}"`);
      return value;
    },
    textOf: (testId) =>
      session.run(`(id) => document.querySelector('[data-testid="' + id + '"]')?.innerText ?? ''`, [testId]),
    waitForText: (text) =>
      poll(`(text) => document.body.innerText.includes(text)`, [text], `the text "${text}"`).then(() => undefined),
    waitForNoDialog: () =>
      poll(`() => document.querySelector('[role="dialog"]') === null`, [], 'no dialog').then(() => undefined),
    run: (fn, ...args) => session.run(fn.toString(), args),
    until: (fn, ...args) => poll(fn.toString(), args, fn.toString()),
    async signIn(username, password) {
      await keys.open('/login');
      await keys.waitForFocus('Username');
      await keys.type(username);
      await keys.press('Tab');
      await keys.waitForFocus('Password');
      await keys.type(password);
      await keys.press('Enter');
      await poll(`() => !location.hash.startsWith('#/login')`, [], 'the page after sign-in');
    },
    async resize(width, height) {
      await session.resize(width, height);
      await poll(`(w, h) => innerWidth === w && innerHeight === h`, [width, height], `a ${width}×${height} viewport`);
    },
    async click(name) {
      const [x, y] = await poll<[number, number]>(
        helper(`(name) => {
          const el = control(name);
          if (!el) return null;
          el.scrollIntoView({ block: 'nearest' });
          const box = el.getBoundingClientRect();
          return box.width > 0 && box.height > 0 ? [box.left + box.width / 2, box.top + box.height / 2] : null;
        }`),
        [name],
        `a control named "${name}" to click`,
      );
      await session.click(x, y);
    },
    async screenshot(name) {
      await mkdir(screenshotDir, { recursive: true });
      await writeFile(path.join(screenshotDir, `${name.replace(/[^\w.-]+/g, '_')}-${engine}.png`), await session.screenshot());
    },
    close: () => session.close(),
  };
  return keys;
}
