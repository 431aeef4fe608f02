// Quantities at the till and after it, in Chromium against the real back end:
// the entry refuses what the unit or the back end cannot take, before the
// cart; weighed sales read as a shop writes them in Top Products and on the
// stock log's cards, on the receipt with their units, and whole in the
// quantity boxes of both return wizards.
import { afterAll, beforeAll, expect, test } from 'vitest';
import type { Browser, Page } from 'playwright-core';
import {
  HARNESS_USER,
  dialogSettled,
  launchBrowser,
  openPage,
  provision,
  screenshot,
  signInPage,
  startApp,
  type App,
} from './harness';
import { shelfProduct, till } from './till';

interface SaleRow {
  id: number;
}
interface SaleDetail {
  items: { product_name: string; quantity: number }[];
}
interface Product {
  id: number;
  stock_quantity: number;
}

let app: App;
let browser: Browser;
let page: Page;
let sugarId = 0;
let oilId = 0;

beforeAll(async () => {
  app = await startApp();
  browser = await launchBrowser();
  const owner = { username: 'imran', password: 'weigh-2026', full_name: 'Imran Shaikh' };
  await provision(app, { business_name: 'Shaikh Provisions', business_state_code: '27' }, owner);
  await app.invoke('products_create', { data: shelfProduct('AC01', 'Air Conditioner', 38000, '8415') });
  await app.invoke('products_create', { data: shelfProduct('SOAP01', 'Bath Soap', 33.6, '3401') });
  sugarId = await app.invoke<number>('products_create', {
    data: { ...shelfProduct('SUG01', 'Sugar', 44, '1701'), unit: 'kg', stock_quantity: 0 },
  });
  oilId = await app.invoke<number>('products_create', {
    data: { ...shelfProduct('OIL01', 'Groundnut Oil', 180, '1508'), unit: 'ltr' },
  });
  // Weighed stock in: 104.5 kg this month, so the Stock Added card has a fraction to show.
  const users = await app.invoke<{ id: number; username: string }[]>('users_get_all', {});
  const harness = users.find((u) => u.username === HARNESS_USER.username)!;
  await app.invoke('inventory_adjust', {
    data: { product_id: sugarId, adjustment_type: 'purchase', quantity_change: 104.5, reason: 'Sack', user_id: harness.id },
  });
  page = await openPage(browser, app, { route: '/login' });
  await signInPage(page, owner.username, owner.password);
  await page.goto(`${app.url}#/billing`);
  await page.getByText('Cart is empty. Enter item code or select products.').waitFor();
});

afterAll(async () => {
  await browser?.close();
  await app?.stop();
});

const { codeField, qtyField, cartLines, scan } = till(() => page);
const entryAlert = () => page.getByTestId('entry-hint').getByRole('alert');
const cartTitle = () => page.getByRole('heading', { name: /^Cart \(/ }).innerText();

/** Code, Enter, the quantity and Enter, for a quantity the entry refuses: the entry stays. */
async function refused(code: string, quantity: string, message: string, shot?: string) {
  await codeField().fill(code);
  await codeField().press('Enter');
  await expect.poll(() => qtyField().evaluate((el) => el === document.activeElement)).toBe(true);
  await qtyField().fill(quantity);
  await qtyField().press('Enter');
  await expect.poll(() => entryAlert().innerText()).toBe(message);
  expect([await codeField().inputValue(), await qtyField().inputValue()]).toEqual([code, quantity]);
  expect(await cartLines()).toEqual([]);
  if (shot) await screenshot(page, shot);
  await qtyField().press('Escape');
  await expect.poll(() => entryAlert().count()).toBe(0);
}

async function payCashExact() {
  await page.keyboard.press('F9');
  const dialog = page.getByRole('dialog');
  await dialog.getByText('Payment Method').waitFor();
  await dialog.getByRole('button', { name: 'Complete Sale' }).click();
  await page.getByTestId('receipt-preview').waitFor();
  await page.getByRole('button', { name: 'New Sale' }).click();
  await expect.poll(() => page.getByRole('dialog').count()).toBe(0);
}

test('the entry refuses a fraction of a piece, a weight that rounds to nothing and a quantity past the bound', async () => {
  await refused('AC01', '1.5', 'Air Conditioner is sold in whole pcs', 'quantities-entry-whole');
  await refused('SUG01', '0.0004', 'Sugar needs at least 0.001 kg');
  await refused('SUG01', '1.2345', 'Sugar is sold in kg to three decimals at most', 'quantities-entry-decimals');
  await codeField().fill('SOAP01');
  await codeField().press('Enter');
  await qtyField().fill('2000000000');
  await qtyField().press('Enter');
  await expect.poll(() => entryAlert().innerText()).toBe('Amount out of range');
  await screenshot(page, 'quantities-entry-refused');
  await qtyField().press('Escape');
  expect(await cartLines()).toEqual([]);
  expect(await app.invoke<SaleRow[]>('sales_get_all', {})).toEqual([]);
});

test('weighed sales read to three decimals in Top Products and on the stock log cards', async () => {
  await scan('SUG01', '1.235');
  await expect.poll(cartLines).toEqual(['Sugar x1.235']);
  await payCashExact();
  await scan('SUG01', '2');
  await scan('SOAP01', '2');
  // The title counts lines: the sugar and the soaps.
  await expect.poll(cartTitle).toBe('Cart (2)');
  await payCashExact();

  const sales = await app.invoke<SaleRow[]>('sales_get_all', {});
  expect(sales).toHaveLength(2);
  const details = await Promise.all(sales.map((s) => app.invoke<SaleDetail>('sales_get_by_id', { id: s.id })));
  const sugarSold = details.flatMap((d) => d.items).filter((i) => i.product_name === 'Sugar');
  expect(sugarSold.map((i) => i.quantity).sort()).toEqual([1.235, 2]);
  const sugar = await app.invoke<Product>('products_get_by_id', { id: sugarId });
  expect(sugar.stock_quantity).toBeCloseTo(104.5 - 3.235, 9);

  await page.goto(`${app.url}#/reports`);
  await page.getByRole('heading', { name: 'Reports' }).waitFor();
  await page.getByRole('tab', { name: 'Top Products' }).click();
  const sugarRow = page.getByRole('row', { name: /Sugar/ });
  await sugarRow.waitFor();
  expect(await sugarRow.innerText()).toMatch(/\t3\.235\t/);
  await screenshot(page, 'quantities-top-products');

  await page.goto(`${app.url}#/inventory`);
  await page.getByRole('tab', { name: 'Adjustments' }).click();
  const card = (label: string) => page.locator(`[data-label="${label}"]`);
  // 3.235 kg of sugar and the two soaps, unrounded.
  await expect.poll(() => card('Stock Removed').innerText()).toBe('−5.235');
  expect(await card('Stock Added').innerText()).toBe('+104.5');
  await screenshot(page, 'quantities-stock-log');
});

/** The quantity boxes of the open dialog: each one's value, and whether it shows that value whole. */
const quantityBoxes = () =>
  page.getByRole('dialog').getByLabel(/^Return quantity of /).evaluateAll((boxes) =>
    (boxes as HTMLInputElement[]).map((box) => ({
      name: box.getAttribute('aria-label'),
      value: box.value,
      whole: box.scrollWidth <= box.clientWidth,
    })),
  );

test('a measured quantity reads whole: on the receipt with its unit, and in both return wizards', async () => {
  await page.goto(`${app.url}#/billing`);
  await codeField().waitFor();
  await scan('SUG01', '1.235');
  await scan('OIL01', '10.25');
  await scan('SOAP01', '2');
  await expect.poll(cartLines).toEqual(['Sugar x1.235', 'Groundnut Oil x10.25', 'Bath Soap x2']);
  await page.keyboard.press('F9');
  await page.getByRole('dialog').getByRole('button', { name: 'Complete Sale' }).click();
  const receipt = page.getByTestId('receipt-preview');
  await receipt.waitFor();
  const quantities = await receipt.locator('table').first().locator('tbody tr').evaluateAll((rows) =>
    rows.map((row) => `${row.children[0].firstChild?.textContent} ${row.children[1].textContent}`),
  );
  expect(quantities).toEqual(['Sugar 1.235 kg', 'Groundnut Oil 10.25 ltr', 'Bath Soap 2']);
  await screenshot(page, 'quantities-receipt-units');
  await page.getByRole('button', { name: 'New Sale' }).click();
  await expect.poll(() => page.getByRole('dialog').count()).toBe(0);
  const [sale] = await app.invoke<{ invoice_number: string }[]>('sales_get_all', {});

  await page.goto(`${app.url}#/sales-history`);
  await page.getByTestId('sale-row').filter({ hasText: sale.invoice_number }).getByRole('button', { name: 'Sales Return' }).click();
  await page.getByRole('dialog').getByText(`Select items to return from Invoice ${sale.invoice_number}.`, { exact: false }).waitFor();
  await page.getByRole('dialog').getByLabel('Return Sugar').check();
  await page.getByRole('dialog').getByLabel('Return Groundnut Oil').check();
  await expect.poll(quantityBoxes).toEqual([
    { name: 'Return quantity of Sugar', value: '1.235', whole: true },
    { name: 'Return quantity of Groundnut Oil', value: '10.25', whole: true },
    { name: 'Return quantity of Bath Soap', value: '2', whole: true },
  ]);
  await dialogSettled(page);
  await screenshot(page, 'quantities-sales-return-boxes');
  await page.getByRole('dialog').getByRole('button', { name: 'Cancel' }).click();
  await expect.poll(() => page.getByRole('dialog').count()).toBe(0);

  const users = await app.invoke<{ id: number; username: string }[]>('users_get_all', {});
  const userId = users.find((u) => u.username === HARNESS_USER.username)!.id;
  const bought = (product_id: number, product_name: string, quantity: number, unit_price: number) => ({
    product_id, product_name, quantity, unit_price, gst_rate: 5,
    tax_amount: Math.round(quantity * unit_price * 5) / 100, line_total: Math.round(quantity * unit_price * 105) / 100,
  });
  const items = [bought(sugarId, 'Sugar', 1.235, 40), bought(oilId, 'Groundnut Oil', 10.25, 160)];
  const subtotal = 1.235 * 40 + 10.25 * 160;
  await app.invoke('purchases_create', {
    data: { supplier_id: null, user_id: userId, subtotal, tax_amount: subtotal * 0.05, total: subtotal * 1.05, items },
  });
  const [purchase] = await app.invoke<{ purchase_number: string }[]>('purchases_get_all', {});
  await page.goto(`${app.url}#/purchases`);
  await page.getByRole('tab', { name: /^Returns/ }).click();
  await page.getByRole('button', { name: 'New Purchase Return' }).click();
  await page.getByRole('dialog').getByRole('combobox', { name: 'Select Purchase' }).click();
  await page.getByRole('option', { name: new RegExp(`^${purchase.purchase_number}`) }).click();
  await page.getByRole('dialog').getByRole('button', { name: 'Next: Select Items' }).click();
  await page.getByRole('dialog').getByLabel('Return Sugar').check();
  await page.getByRole('dialog').getByLabel('Return Groundnut Oil').check();
  await expect.poll(quantityBoxes).toEqual([
    { name: 'Return quantity of Sugar', value: '1.235', whole: true },
    { name: 'Return quantity of Groundnut Oil', value: '10.25', whole: true },
  ]);
  await dialogSettled(page);
  await screenshot(page, 'quantities-purchase-return-boxes');
  await page.getByRole('dialog').getByRole('button', { name: 'Cancel' }).click();
  await expect.poll(() => page.getByRole('dialog').count()).toBe(0);
});
