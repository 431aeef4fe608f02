// A restaurant's floor and till in Chromium against the real back end: each
// table keeps its own bill through leaving, paying and a reload; an empty
// table is freed; and a form dialog keeps its typing over a click outside it.
// The keyboard sale is in restaurant_keys.spec.ts, which runs in WebKitGTK too.
import { afterAll, beforeAll, expect, test } from 'vitest';
import type { Browser, Page } from 'playwright-core';
import { launchBrowser, openPage, screenshot, signInPage, startApp, type App } from './harness';
import { openRestaurant, till } from './till';

interface Table {
  id: number;
  name: string;
  status: string;
}
interface Sale {
  id: number;
  table_id: number | null;
  total: number;
}
interface HeldBill {
  label: string;
  table_id: number | null;
  items_json: string;
}

let app: App;
let browser: Browser;
let page: Page;
let ids: Record<string, number> = {};

beforeAll(async () => {
  app = await startApp();
  browser = await launchBrowser();
  ids = await openRestaurant(
    app,
    'Udupi Corner',
    { username: 'chef', password: 'masala-dosa', full_name: 'Kamala Shet' },
    [['PANEER', 'Paneer Tikka', 180], ['LASSI', 'Sweet Lassi', 60]],
    ['T1', 'T2', 'T3'],
  );
  page = await openPage(browser, app, { route: '/login' });
  await signInPage(page, 'chef', 'masala-dosa');
});

afterAll(async () => {
  await browser?.close();
  await app?.stop();
});

const { cartLines, scan } = till(() => page);

const statuses = async () =>
  Object.fromEntries((await app.invoke<Table[]>('tables_get_all')).map((t) => [t.name, t.status]));
const keptTables = async () =>
  (await app.invoke<HeldBill[]>('held_bills_get_all')).filter((b) => b.table_id !== null).map((b) => b.label).sort();

async function openTable(name: string) {
  await page.goto(`${app.url}#/tables`);
  await page.getByTestId('table-card').filter({ hasText: name }).getByRole('button').click();
  await page.getByText(`Table ${name}`, { exact: true }).waitFor();
}

async function payByCard() {
  await page.getByRole('button', { name: /^Charge/ }).click();
  const dialog = page.getByRole('dialog');
  await dialog.getByRole('button', { name: 'Card' }).click();
  await dialog.getByRole('button', { name: 'Complete Sale' }).click();
  await page.getByTestId('receipt-preview').waitFor();
  await page.getByRole('button', { name: 'New Sale' }).click();
  await expect.poll(() => page.getByRole('dialog').count()).toBe(0);
}

async function newestSale(): Promise<{ sale: Sale; items: string[] }> {
  const [sale] = await app.invoke<Sale[]>('sales_get_all', {});
  const detail = await app.invoke<{ items: { product_name: string; quantity: number }[] }>('sales_get_by_id', {
    id: sale.id,
  });
  return { sale, items: detail.items.map((i) => `${i.product_name} x${i.quantity}`) };
}

test('each table keeps its own bill, through leaving, paying and a reload', async () => {
  await openTable('T1');
  await scan('PANEER', '2');
  await expect.poll(cartLines).toEqual(['Paneer Tikka x2']);

  await openTable('T2');
  await expect.poll(cartLines).toEqual([]);
  await scan('LASSI');
  await expect.poll(cartLines).toEqual(['Sweet Lassi x1']);
  await expect.poll(keptTables).toEqual(['T1', 'T2']);

  // The counter has its own, empty bill, and lists the tables' bills under their names.
  await page.goto(`${app.url}#/billing`);
  await page.getByText('Cart is empty. Enter item code or select products.').waitFor();
  await page.locator('.MuiChip-root').filter({ hasText: /^T1$/ }).waitFor();
  await page.locator('.MuiChip-root').filter({ hasText: /^T2$/ }).waitFor();
  await screenshot(page, 'restaurant-counter-with-tables');

  await openTable('T1');
  await expect.poll(cartLines).toEqual(['Paneer Tikka x2']);
  // On its own screen a table's bill is the cart, not a held bill: once the strip shows T2, T1 is not there.
  await page.locator('.MuiChip-root').filter({ hasText: /^T2$/ }).waitFor();
  expect(await page.locator('.MuiChip-root').filter({ hasText: /^T1$/ }).count()).toBe(0);
  await screenshot(page, 'restaurant-table-t1');
  await payByCard();
  let paid = await newestSale();
  expect(paid.sale.table_id).toBe(ids.T1);
  expect(paid.items).toEqual(['Paneer Tikka x2']);
  expect(await statuses()).toMatchObject({ T1: 'vacant', T2: 'occupied' });
  expect(await keptTables()).toEqual(['T2']);

  await page.reload();
  await openTable('T2');
  await expect.poll(cartLines).toEqual(['Sweet Lassi x1']);
  await payByCard();
  paid = await newestSale();
  expect(paid.sale.table_id).toBe(ids.T2);
  expect(paid.items).toEqual(['Sweet Lassi x1']);
  expect(await statuses()).toMatchObject({ T1: 'vacant', T2: 'vacant' });
  expect(await keptTables()).toEqual([]);
});

test('a table opened and left empty stays vacant: only a kept order seats it', async () => {
  await openTable('T3');
  await page.getByRole('progressbar', { name: "Reading the table's order" }).waitFor({ state: 'detached' });
  expect(await statuses()).toMatchObject({ T3: 'vacant' });
  await page.goto(`${app.url}#/tables`);
  await page.getByText('3 Available').waitFor();
  expect(await statuses()).toMatchObject({ T3: 'vacant' });
});

test('a click outside a half-filled form keeps the form and its text', async () => {
  for (const [route, open, field, title] of [
    ['/parties', 'Add Party', 'Name', 'Add Party'],
    ['/users', 'Add User', 'Full Name', 'Add User'],
  ] as const) {
    await page.goto(`${app.url}#${route}`);
    await page.getByRole('button', { name: open }).click();
    const dialog = page.getByRole('dialog');
    await dialog.getByLabel(field).first().fill('Ganesh Caterers');
    await page.mouse.click(5, 5);
    await page.mouse.click(1270, 790);
    await expect.poll(() => dialog.getByLabel(field).first().inputValue()).toBe('Ganesh Caterers');
    await dialog.getByText(title).first().waitFor();
    // Escape on a form holding typing asks first; Discard closes it.
    await page.keyboard.press('Escape');
    await page.getByRole('dialog', { name: 'Discard the changes?' }).getByRole('button', { name: 'Discard' }).click();
    await expect.poll(() => page.getByRole('dialog').count()).toBe(0);
  }
});
