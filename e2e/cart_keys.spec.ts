// The cart as a cashier scanning at speed meets it, in Chromium and in
// WebKitGTK (the window's engine): the line just scanned is always wholly in
// the cart's view and lit for a moment, five lines stand in view at once, and
// a scan that counts an earlier line up brings that line back into view.
import { afterAll, beforeAll, expect, test } from 'vitest';
import { HARNESS_USER, provision, startApp, type App } from './harness';
import { openKeys, type Keys } from './keys';
import { shelfProduct, CODE, scanByKeys } from './till';

let app: App;
let keys: Keys;

const owner = { username: 'meena', password: 'counter-2025', full_name: 'Meena Iyer' };
const SHELF: [string, string, number][] = [
  ['RICE01', 'Sona Masoori 5kg', 380],
  ['DAL01', 'Toor Dal 1kg', 150],
  ['ATTA01', 'Chakki Atta 10kg', 420],
  ['OIL01', 'Groundnut Oil 1L', 210],
  ['SUGAR01', 'Sugar 1kg', 48],
  ['TEA01', 'Assam Tea 250g', 140],
  ['SALT01', 'Iodised Salt 1kg', 25],
  ['GHEE01', 'Cow Ghee 500ml', 330],
];

beforeAll(async () => {
  app = await startApp();
  await provision(app, { business_name: 'Iyer Stores', business_state_code: '27' }, owner);
  await app.signIn(owner.username, owner.password); // the settings are the administrator's
  await app.invoke('settings_set_multiple', { settings: { gst_enabled: 'true' } });
  await app.signIn(HARNESS_USER.username, HARNESS_USER.password);
  for (const [code, name, price] of SHELF) await app.invoke('products_create', { data: shelfProduct(code, name, price) });
  keys = await openKeys(app);
  await keys.resize(1366, 768);
  await keys.signIn(owner.username, owner.password);
  await keys.open('/billing');
  await keys.waitForText('Cart is empty. Enter item code or select products.');
});

afterAll(async () => {
  await keys?.close();
  await app?.stop();
});

const scan = (code: string) => scanByKeys(keys, code);

interface CartView {
  /** The lines' names, top to bottom. */
  names: string[];
  /** The names of the lines wholly inside the cart's visible box. */
  whole: string[];
  /** The names of the lines lit since the last look. */
  lit: string[];
}

/** The cart two frames after the last change, when the page has drawn it. */
const cartView = () =>
  keys.run(
    () =>
      new Promise<CartView>((resolve) =>
        requestAnimationFrame(() =>
          requestAnimationFrame(() => {
            const box = document.querySelector('[data-testid="cart-lines"]')!.getBoundingClientRect();
            const lines = [...document.querySelectorAll<HTMLElement>('[data-testid="cart-line"]')];
            const name = (line: HTMLElement) => line.querySelector('p')!.textContent!;
            const inside = (line: HTMLElement) => {
              const r = line.getBoundingClientRect();
              return r.top >= box.top - 0.5 && r.bottom <= box.bottom + 0.5 && r.height > 0;
            };
            resolve({
              names: lines.map(name),
              whole: lines.filter(inside).map(name),
              lit: (window as unknown as { lit: string[] }).lit.splice(0),
            });
          }),
        ),
      ),
  );

/** Notes each line the page lights (by a Web Animation) from now on, however short its light. */
const noteLitLines = () =>
  keys.run(() => {
    const w = window as unknown as { lit: string[] };
    w.lit = [];
    const animate = Element.prototype.animate;
    Element.prototype.animate = function (this: Element, ...args: Parameters<Element['animate']>) {
      if (this.matches('[data-testid="cart-line"]')) w.lit.push(this.querySelector('p')!.textContent!);
      return animate.apply(this, args);
    };
  });

test('each scanned line is wholly in view and lit, five lines stand in view, and a counted-up line comes back', async () => {
  await noteLitLines();
  for (const [i, [code, name]] of SHELF.entries()) {
    await scan(code);
    const view = await cartView();
    expect(view.names).toHaveLength(i + 1);
    expect(view.names[i]).toBe(name);
    expect(view.whole).toContain(name);
    expect(view.lit).toEqual([name]);
    if (i === 4) {
      // Five lines and no discount: all five stand in view at 1366×768.
      expect(view.whole).toEqual(SHELF.slice(0, 5).map(([, n]) => n));
      await keys.screenshot('cart-five-lines-1366x768');
    }
  }
  await keys.screenshot('cart-eight-lines-1366x768');

  // The first line is out of view by now; a scan of it again counts it up and brings it back.
  const before = await cartView();
  expect(before.whole).not.toContain(SHELF[0][1]);
  await scan(SHELF[0][0]);
  const after = await cartView();
  expect(after.whole).toContain(SHELF[0][1]);
  expect(after.lit).toEqual([SHELF[0][1]]);
  expect(await keys.run(() => document.querySelector('[data-testid="line-quantity"]')!.textContent)).toBe('2');

  // The window's own size: at least five lines in view, the newest among them.
  await keys.resize(1280, 800);
  await scan(SHELF[7][0]);
  const window = await cartView();
  expect(window.whole.length).toBeGreaterThanOrEqual(5);
  expect(window.whole).toContain(SHELF[7][1]);
  await keys.screenshot('cart-1280x800');
});
