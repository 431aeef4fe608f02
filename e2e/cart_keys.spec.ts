// The cart as a cashier scanning at speed meets it, in Chromium and in
// WebKitGTK (the window's engine): the line just scanned is always wholly in
// the cart's view and lit for a moment, five lines stand in view at once, and
// a scan that counts an earlier line up brings that line back into view. The
// bill discount shows what was typed and takes off only a valid discount.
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

/** The discount part of the cart: the field as typed, its message, the totals and whether Charge is offered. */
const discountView = () =>
  keys.run(() => {
    const field = [...document.querySelectorAll('input')].find((input) => input.labels?.[0]?.textContent?.startsWith('Discount'));
    const charge = [...document.querySelectorAll('button')].find((button) => button.textContent?.startsWith('Charge'));
    return {
      field: field?.value ?? null,
      message: field?.closest('.MuiFormControl-root')?.querySelector('.MuiFormHelperText-root')?.textContent ?? null,
      discount: document.querySelector('[data-testid="cart-totals"] .total-discount .total-value')?.textContent ?? null,
      total: document.querySelector('[data-testid="grand-total"]')?.textContent ?? '',
      charge: charge ? !charge.disabled : false,
    };
  });

const OVER = 'Discount cannot exceed the bill';

/** F8, then the text typed over what the field held. */
async function typeDiscount(text: string) {
  await keys.press('F8');
  await keys.waitForFocus('Discount');
  await keys.press('Backspace');
  if (text !== '') await keys.type(text);
}

test('the discount by keys: shown as typed, refused above the bill until edited, a valid one charged', async () => {
  await keys.focus(CODE);
  await keys.press('F4');
  await expect.poll(() => keys.focused(), { timeout: 30_000 }).toBe('Clear');
  await keys.press('Enter');
  await keys.waitForFocus(CODE);
  await scan('SALT01');
  const plain = (await discountView()).total;

  // Above the bill: nothing comes off, it says why, and neither Charge nor F9 goes on.
  await typeDiscount('99999');
  await expect.poll(discountView, { timeout: 30_000 }).toEqual({ field: '99999', message: OVER, discount: null, total: plain, charge: false });
  await keys.press('F9');
  expect(await keys.focused()).toBe('Discount');
  expect(await keys.run(() => document.querySelector('[role="dialog"]'))).toBeNull();
  await keys.screenshot('cart-discount-refused');

  // A larger bill does not take a refused entry up by itself; typed again, it is taken.
  await typeDiscount('50');
  await expect.poll(discountView, { timeout: 30_000 }).toMatchObject({ field: '50', message: OVER, discount: null, charge: false });
  await scan('GHEE01');
  const larger = (await discountView()).total;
  expect(await discountView()).toMatchObject({ field: '50', message: OVER, discount: null, charge: false });
  await typeDiscount('50');
  await expect.poll(discountView, { timeout: 30_000 }).toMatchObject({ field: '50', message: null, discount: expect.stringMatching(/₹50\.00$/), charge: true });
  expect((await discountView()).total).not.toBe(larger);

  // Not an amount, and a percentage above 100.
  await typeDiscount('5o');
  await expect.poll(discountView, { timeout: 30_000 }).toEqual({ field: '5o', message: 'Discount must be an amount, like 50 or 12.50', discount: null, total: larger, charge: false });
  await keys.press('Tab');
  await keys.waitForFocus('Discount type');
  await keys.press('ArrowDown');
  await expect.poll(() => keys.options(), { timeout: 30_000 }).toEqual(['₹', '%']);
  await keys.press('ArrowDown');
  await keys.press('Enter');
  await expect.poll(() => keys.options(), { timeout: 30_000 }).toEqual([]);
  await typeDiscount('150');
  await expect.poll(discountView, { timeout: 30_000 }).toEqual({ field: '150', message: OVER, discount: null, total: larger, charge: false });
  await typeDiscount('10');
  await expect.poll(discountView, { timeout: 30_000 }).toMatchObject({ field: '10', message: null, charge: true });
  const discounted = await discountView();

  await keys.press('F9');
  await keys.waitForFocus('Amount Tendered');
  await keys.type('1000');
  await keys.press('Enter');
  await keys.until(() => document.querySelector('[data-testid="receipt-preview"]') !== null);
  await keys.press('Escape');
  await keys.waitForFocus(CODE);
  const [sale] = await app.invoke<{ id: number }[]>('sales_get_all', {});
  const kept = await app.invoke<{ discount_amount: number; discount_type: string; total: number }>('sales_get_by_id', { id: sale.id });
  expect(kept.discount_type).toBe('percent');
  expect(discounted.discount).toMatch(new RegExp(`₹${kept.discount_amount.toFixed(2)}$`));
  expect(discounted.total).toBe(`₹${kept.total.toFixed(2)}`);
});
