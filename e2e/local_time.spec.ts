// The shop's own clock, with the back end and the browser both in India: a
// sale made now shows the time of its receipt in the sales list, today's day
// filter finds it, and the dashboard counts it in today's sales.
import { afterAll, beforeAll, expect, test } from 'vitest';
import type { Browser, Page } from 'playwright-core';
import { launchBrowser, openPage, provision, screenshot, shownDate, startApp, signInPage, type App } from './harness';

interface Sale {
  id: number;
  invoice_number: string;
  created_at: string;
  total: number;
}

const ZONE = 'Asia/Kolkata';

let app: App;
let browser: Browser;
let page: Page;

/** "YYYY-MM-DD HH:mm" in India (UTC+5:30 all year) of a stored UTC time, `later` minutes on. */
function indiaMinute(stored: string, later = 0): string {
  const instant = Date.parse(`${stored.replace(' ', 'T')}Z`) + (330 + later) * 60_000;
  return new Date(instant).toISOString().slice(0, 16).replace('T', ' ');
}

beforeAll(async () => {
  app = await startApp({ env: { TZ: ZONE } });
  browser = await launchBrowser();
  await provision(
    app,
    { business_name: 'Kiran General Stores', business_state_code: '27', business_gstin: '27ABCDE1234F1Z5' },
    { username: 'asha', password: 'counter-2024', full_name: 'Asha Rao' },
  );
  await app.invoke('products_create', {
    data: {
      item_code: 'TEA01', name: 'Assam Tea 250g', price: 100, gst_rate: 18, cess_rate: 0, hsn_code: '0902',
      unit: 'pcs', track_inventory: true, stock_quantity: 20, low_stock_threshold: 2,
    },
  });
  page = await openPage(browser, app, { route: '/login', timezoneId: ZONE });
  await signInPage(page, 'asha', 'counter-2024');
});

afterAll(async () => {
  await browser?.close();
  await app?.stop();
});

test('a sale made now: the same local time on its receipt and in the list, found by today', async () => {
  await page.goto(`${app.url}#/billing`);
  const code = page.getByLabel('Item Code / Barcode');
  await code.fill('TEA01');
  await code.press('Enter');
  await expect.poll(() => page.getByLabel('Qty').evaluate((el) => el === document.activeElement)).toBe(true);
  await page.getByLabel('Qty').press('Enter');
  await expect.poll(() => page.getByTestId('grand-total').innerText()).toMatch(/^₹[1-9]/);
  await page.getByRole('button', { name: /^Charge/ }).click();
  await page.getByRole('dialog').getByRole('button', { name: 'Complete Sale' }).click();
  const receipt = page.getByTestId('receipt-preview');
  await receipt.waitFor();
  const printed = /\d{4}-\d{2}-\d{2} \d{2}:\d{2}/.exec(await receipt.innerText())?.[0];

  const [sale] = await app.invoke<Sale[]>('sales_get_all', {});
  const local = indiaMinute(sale.created_at);
  expect(local).not.toBe(sale.created_at.slice(0, 16));
  // The receipt reads the page's clock once the sale is stored: the same
  // minute, or the next one when a minute turned in between.
  expect([local, indiaMinute(sale.created_at, 1)]).toContain(printed);
  await page.getByRole('button', { name: 'New Sale' }).click();

  await page.goto(`${app.url}#/sales-history`);
  const today = local.slice(0, 10);
  await expect.poll(() => page.getByLabel('To', { exact: true }).inputValue()).toBe(shownDate(today));
  await page.getByLabel('From', { exact: true }).fill(shownDate(today));
  await page.getByText('1 invoices').waitFor();
  const row = page.getByTestId('sale-row').filter({ hasText: sale.invoice_number });
  expect(await row.innerText()).toContain(local);
  await screenshot(page, 'local-time-sales-list');

  await page.goto(`${app.url}#/`);
  await page.getByText("Today's Sales").waitFor();
  // The card's own figure: the same amount shows again in the payment breakdown.
  const todaysSales = page.locator('[data-label="Today\'s Sales"]');
  await expect.poll(() => todaysSales.innerText()).toBe(`₹${sale.total.toFixed(2)}`);
});
