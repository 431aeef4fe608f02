// Figures shown whole: with the currency symbol set to "Rs.", the till's
// product cards show every stock chip and the discount-type box its symbol at
// 1280 × 800, and the sales-return wizard shows its amounts whole at 1366 × 768.
import { afterAll, beforeAll, expect, test } from 'vitest';
import type { Browser, Locator, Page } from 'playwright-core';
import { HARNESS_USER, dialogSettled, launchBrowser, openPage, provision, screenshot, signInPage, startApp, type App } from './harness';

let app: App;
let browser: Browser;
let page: Page;
let userId = 0;

const owner = { username: 'meena', password: 'counter-2025', full_name: 'Meena Iyer' };

// Long prices and fractional stock: the widest figures a card holds.
const SHELF: [string, string, number, number][] = [
  ['AC01', 'Split AC 1.5 Ton', 42999, 12],
  ['FRIDGE01', 'Refrigerator 340L', 38490.5, 1250.5],
  ['TV01', 'LED TV 55 inch', 54990, 7],
  ['FAN01', 'Ceiling Fan', 2899, 64.125],
  ['RICE01', 'Sona Masoori 25kg', 1899, 1000],
  ['MIXER01', 'Mixer Grinder 750W', 4599.99, 3],
];

const product = ([item_code, name, price, stock_quantity]: (typeof SHELF)[number]) => ({
  item_code, name, price, gst_rate: 18, cess_rate: 0, hsn_code: '8415', unit: 'pcs', track_inventory: true,
  stock_quantity, low_stock_threshold: 5,
});

/** A sale of one each at these prices, no tax, as the payment dialog would record it. */
function sale(lines: [number, string, number][]) {
  const total = lines.reduce((sum, [, , price]) => sum + price, 0);
  return {
    order_type: 'standard', table_id: null, customer_id: null, is_interstate: false, user_id: userId,
    subtotal: total, tax_amount: 0, cgst_amount: 0, sgst_amount: 0, igst_amount: 0, cess_amount: 0,
    discount_amount: 0, discount_type: null, total, payment_method: 'cash', notes: null,
    items: lines.map(([product_id, product_name, price]) => ({
      product_id, item_code: '', product_name, hsn_code: '8415', quantity: 1, unit_price: price, gst_rate: 0,
      cess_rate: 0, discount: 0, taxable_amount: price, cgst_amount: 0, sgst_amount: 0, igst_amount: 0,
      cess_amount: 0, line_total: price,
    })),
  };
}

interface Clip {
  text: string;
  /** Its own text overflows its box (an ellipsis, or cut). */
  overflows: boolean;
  /** Some of it lies outside a box of an ancestor that hides overflow. */
  hidden: boolean;
}

/** Whether each element shows its text whole: not overflowing itself, nor cut by a clipping ancestor. */
function clips(elements: Locator): Promise<Clip[]> {
  return elements.evaluateAll((els) =>
    els.map((el) => {
      const box = el.getBoundingClientRect();
      let hidden = false;
      for (let up = el.parentElement; up; up = up.parentElement) {
        const style = getComputedStyle(up);
        if (style.overflowX === 'visible' && style.overflowY === 'visible') continue;
        const outer = up.getBoundingClientRect();
        // Sideways, scrolled out of a scrolling box counts too: the figure is not seen whole without
        // scrolling. Up and down only a box that cuts does (a long list scrolls by design).
        const [left, top] = [outer.left + up.clientLeft, outer.top + up.clientTop]; // inside its border
        if (box.left < left - 0.5 || box.right > left + up.clientWidth + 0.5) hidden = true;
        const cuts = /hidden|clip/.test(style.overflowY);
        if (cuts && (box.top < top - 0.5 || box.bottom > top + up.clientHeight + 0.5)) hidden = true;
        if (hidden) break;
      }
      const inner = [el, ...el.querySelectorAll('*')] as HTMLElement[];
      const overflows = inner.some((e) => e.scrollWidth > e.clientWidth + 0.5 && e.clientWidth > 0);
      return { text: (el.textContent ?? '').trim(), overflows, hidden };
    }),
  );
}

const whole = (text: string): Clip => ({ text, overflows: false, hidden: false });

beforeAll(async () => {
  app = await startApp();
  browser = await launchBrowser();
  await provision(app, { business_name: 'Iyer Electricals', business_state_code: '27' }, owner);
  await app.signIn(owner.username, owner.password); // the settings are the administrator's
  await app.invoke('settings_set_multiple', { settings: { currency_symbol: 'Rs.', gst_enabled: 'true' } });
  await app.signIn(HARNESS_USER.username, HARNESS_USER.password);
  const users = await app.invoke<{ id: number; username: string }[]>('users_get_all', {});
  userId = users.find((u) => u.username === HARNESS_USER.username)!.id;
  const ids: number[] = [];
  for (const row of SHELF) ids.push(await app.invoke<number>('products_create', { data: product(row) }));
  await app.invoke('sales_create', { data: sale([[ids[4], 'Sona Masoori 25kg', 54.34], [ids[3], 'Ceiling Fan', 126.17]]) });
  page = await openPage(browser, app, { route: '/login' });
  await signInPage(page, owner.username, owner.password);
});

afterAll(async () => {
  await browser?.close();
  await app?.stop();
});

test('at 1280×800 with "Rs.": every stock chip and price on the cards, and the discount type, are whole', async () => {
  await page.goto(`${app.url}#/billing`);
  const cards = page.locator('.MuiCardActionArea-root');
  await expect.poll(() => cards.count()).toBe(SHELF.length);
  const chips = page.locator('.MuiCardActionArea-root .MuiChip-root');
  // The stock after the sale of one fan and one sack of rice, the cards in the order of their names.
  const found = await clips(chips);
  expect(found.filter((c) => c.overflows || c.hidden)).toEqual([]);
  expect(found.map((c) => c.text).sort()).toEqual(['12', '1250.5', '7', '63.125', '999', '3'].sort());
  const prices = cards.locator('p.MuiTypography-root:not(.MuiTypography-noWrap)');
  expect((await clips(prices)).filter((c) => c.overflows || c.hidden)).toEqual([]);
  expect(await prices.allTextContents()).toContain('Rs.42999.00');

  // The discount's fields show once the bill has a line.
  await cards.filter({ hasText: 'Split AC 1.5 Ton' }).click();
  const discountType = page.getByRole('combobox').filter({ hasText: 'Rs.' });
  await discountType.waitFor();
  await screenshot(page, 'figures-till-rs');
  expect(await clips(discountType)).toEqual([whole('Rs.')]);
});

test('at 1366×768 and 1280×800 the sales-return wizard shows each amount whole', async () => {
  await page.setViewportSize({ width: 1366, height: 768 });
  await page.goto(`${app.url}#/sales-history`);
  const row = page.getByTestId('sale-row');
  await row.waitFor();
  await row.getByRole('button', { name: 'Sales Return' }).click();
  const wizard = page.getByRole('dialog');
  const lines = wizard.getByTestId('return-line');
  await expect.poll(() => lines.count()).toBe(2);
  await dialogSettled(page);
  const amounts = lines.locator('td:last-child');
  await expect.poll(() => amounts.allTextContents()).toEqual(['54.34', '126.17']);
  await screenshot(page, 'figures-return-wizard');
  expect(await clips(amounts)).toEqual([whole('54.34'), whole('126.17')]);
  await page.setViewportSize({ width: 1280, height: 800 });
  await page.waitForFunction(() => innerWidth === 1280);
  expect(await clips(amounts)).toEqual([whole('54.34'), whole('126.17')]);
});
