// Which bill the till shows, in Chromium against the real back end: every way
// between the counter and two tables (a chip, the sidebar, "Tables", the
// browser's back button, a reload, a held bill resumed at a table) leaves each
// bill where it was, and each bill's payment starts afresh. The back end's records are checked at the end:
// nothing lost, nothing charged twice.
import { afterAll, beforeAll, expect, test } from 'vitest';
import type { Browser, Page } from 'playwright-core';
import { launchBrowser, openPage, screenshot, signInPage, startApp, type App } from './harness';
import { openRestaurant, till } from './till';

interface Table {
  name: string;
  status: string;
}
interface Sale {
  id: number;
  table_id: number | null;
  total: number;
  payment_method: string;
}
interface HeldBill {
  label: string;
  table_id: number | null;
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
    'Mylari Tiffin Room',
    { username: 'manju', password: 'benne-dosa', full_name: 'Manjunath Rao' },
    [['IDLI', 'Parcel Idli', 40], ['DOSA', 'Masala Dosa', 70], ['COFFEE', 'Filter Coffee', 25], ['LASSI', 'Sweet Lassi', 60]],
    ['G1', 'G2'],
  );
  page = await openPage(browser, app, { route: '/login' });
  await signInPage(page, 'manju', 'benne-dosa');
});

afterAll(async () => {
  await browser?.close();
  await app?.stop();
});

const { cartLines, scan } = till(() => page);

const PARCEL = ['Parcel Idli x2'];
const G1_ORDER = ['Masala Dosa x2', 'Filter Coffee x2'];
const G2_ORDER = ['Sweet Lassi x1'];

const sidebar = (label: string) =>
  page.locator('.MuiDrawer-paper .MuiListItemButton-root').filter({ hasText: new RegExp(`^${label}$`) }).click();
const chip = (label: string) => page.locator('.MuiChip-root').filter({ hasText: new RegExp(`^${label}$`) });

/** The cart shows these lines; an empty cart is waited for by its own text, not by the absence of lines. */
async function cartShows(lines: string[]) {
  if (lines.length === 0) await page.getByText('Cart is empty. Enter item code or select products.').waitFor();
  await expect.poll(cartLines).toEqual(lines);
}

async function atTable(name: string, lines: string[]) {
  await page.getByText(`Table ${name}`, { exact: true }).waitFor();
  await cartShows(lines);
}

async function atCounter(lines: string[]) {
  await page.getByText('Order for Table').waitFor({ state: 'detached' });
  await cartShows(lines);
}

async function openCard(name: string) {
  await sidebar('Tables');
  await page.getByTestId('table-card').filter({ hasText: name }).getByRole('button').click();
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

const sales = () => app.invoke<Sale[]>('sales_get_all', {});
const keptTables = async () =>
  (await app.invoke<HeldBill[]>('held_bills_get_all')).filter((b) => b.table_id !== null).map((b) => b.label).sort();

test('every way between the counter and two tables keeps each bill where it was', async () => {
  await sidebar('Orders');
  await atCounter([]);
  await scan('IDLI', '2');
  await atCounter(PARCEL);

  await openCard('G1');
  await atTable('G1', []);
  await scan('DOSA', '2');
  await scan('COFFEE', '2');
  await atTable('G1', G1_ORDER);
  await openCard('G2');
  await atTable('G2', []);
  await scan('LASSI');
  await expect.poll(keptTables).toEqual(['G1', 'G2']);

  // Chip to chip, then the sidebar's "Orders".
  await chip('G1').click();
  await atTable('G1', G1_ORDER);
  await chip('G2').click();
  await atTable('G2', G2_ORDER);
  await sidebar('Orders');
  await atCounter(PARCEL);
  await chip('G1').waitFor();
  await chip('G2').waitFor();
  await screenshot(page, 'till-counter-after-tables');

  // The browser's back button, from a table to the counter and between tables.
  await chip('G1').click();
  await atTable('G1', G1_ORDER);
  await page.goBack();
  await atCounter(PARCEL);
  await chip('G1').click();
  await atTable('G1', G1_ORDER);
  await chip('G2').click();
  await atTable('G2', G2_ORDER);
  await page.goBack();
  await atTable('G1', G1_ORDER);
  await page.goBack();
  await atCounter(PARCEL);

  // "Tables" from a table, another table, and back to the counter.
  await chip('G1').click();
  await atTable('G1', G1_ORDER);
  await openCard('G2');
  await atTable('G2', G2_ORDER);
  await sidebar('Orders');
  await atCounter(PARCEL);
  await payByCard();
  await atCounter([]);

  // G1 paid at its table: the counter does not get a copy of it.
  await chip('G1').click();
  await atTable('G1', G1_ORDER);
  await payByCard();
  await atTable('G1', []);
  await sidebar('Orders');
  await atCounter([]);
  await chip('G2').waitFor();
  expect(await chip('G1').count()).toBe(0);

  // A reload at a table: the table's order comes back; the counter's bill is empty, never the table's.
  await chip('G2').click();
  await atTable('G2', G2_ORDER);
  await page.reload();
  await atTable('G2', G2_ORDER);
  await sidebar('Orders');
  await atCounter([]);
  await chip('G2').click();
  await atTable('G2', G2_ORDER);
  await payByCard();

  const recorded = await sales();
  expect(recorded.map((s) => [s.table_id, s.total]).sort()).toEqual(
    [[ids.G1, 190], [ids.G2, 60], [null, 80]].sort(),
  );
  expect(await keptTables()).toEqual([]);
  const tables = await app.invoke<Table[]>('tables_get_all');
  expect(tables.map((t) => [t.name, t.status])).toEqual([
    ['G1', 'vacant'],
    ['G2', 'vacant'],
  ]);
});

test("each bill's payment starts afresh; the same bill keeps its typing after Cancel", async () => {
  await sidebar('Orders');
  await atCounter([]);
  const dialog = page.getByRole('dialog');
  const tendered = () => dialog.getByLabel('Amount Tendered');
  const complete = () => dialog.getByRole('button', { name: 'Complete Sale' });
  const before = (await sales()).length;

  await scan('IDLI');
  await scan('COFFEE');
  await page.keyboard.press('F9');
  await expect.poll(() => tendered().evaluate((el) => el === document.activeElement)).toBe(true);
  await page.keyboard.type('50');
  await expect.poll(() => complete().isDisabled()).toBe(true);
  await dialog.getByRole('button', { name: 'Cancel' }).click();
  await dialog.waitFor({ state: 'detached' });

  // The same bill again: what was typed is there, selected, so typing replaces it.
  await page.keyboard.press('F9');
  await expect.poll(() => tendered().inputValue()).toBe('50');
  await expect.poll(() => tendered().evaluate((el) => el === document.activeElement)).toBe(true);
  await page.keyboard.type('100');
  await expect.poll(() => tendered().inputValue()).toBe('100');
  await dialog.getByTestId('change-box').getByText('₹35.00').waitFor();
  await dialog.getByRole('button', { name: 'Other' }).click();
  await complete().click();
  await page.getByTestId('receipt-preview').waitFor();
  await page.getByRole('button', { name: 'New Sale' }).click();
  await dialog.waitFor({ state: 'detached' });

  // The next bill opens on Cash with an empty amount: Enter takes the exact total.
  await scan('DOSA', '4');
  await page.keyboard.press('F9');
  await expect.poll(() => tendered().evaluate((el) => el === document.activeElement)).toBe(true);
  expect(await tendered().inputValue()).toBe('');
  expect(await dialog.getByRole('button', { name: 'Cash' }).getAttribute('aria-pressed')).toBe('true');
  await page.waitForFunction(() => document.getAnimations().every((a) => a.playState !== 'running'));
  await screenshot(page, 'till-next-bill-payment');
  await page.keyboard.press('Enter');
  const receipt = page.getByTestId('receipt-preview');
  await receipt.waitFor();
  const text = await receipt.innerText();
  expect(text).toContain('Payment: CASH');
  expect(text).not.toContain('Tendered');
  await page.getByRole('button', { name: 'New Sale' }).click();

  const all = await sales();
  const recorded = all.slice(0, all.length - before);
  expect(recorded.map((s) => [s.total, s.payment_method])).toEqual([
    [280, 'cash'],
    [65, 'other'],
  ]);
});

test('a held bill resumed at a table is taken up at the counter, and the table keeps its order', async () => {
  await sidebar('Orders');
  await atCounter([]);
  const before = (await sales()).length;
  await scan('IDLI');
  await page.getByRole('button', { name: 'Hold', exact: true }).click();
  const hold = page.getByRole('dialog');
  await hold.getByLabel('Bill Label').fill('Parcel 7');
  await hold.getByRole('button', { name: 'Hold Bill' }).click();
  // The entry takes the focus back once the dialog has gone; scanning before that would lose it.
  await hold.waitFor({ state: 'detached' });
  await atCounter([]);
  await scan('COFFEE');
  await atCounter(['Filter Coffee x1']);

  await openCard('G1');
  await atTable('G1', []);
  await scan('DOSA');
  await atTable('G1', ['Masala Dosa x1']);
  await chip('Parcel 7').click();
  await atCounter(['Parcel Idli x1']);
  await chip('G1').click();
  await atTable('G1', ['Masala Dosa x1']);
  // The counter's own bill was parked, not lost; the table's order never left the table.
  const labels = async () =>
    (await app.invoke<HeldBill[]>('held_bills_get_all')).map((b) => [b.label, b.table_id]).sort();
  await expect.poll(labels).toEqual([
    ['Auto-held', null],
    ['G1', ids.G1],
  ]);

  await payByCard();
  await sidebar('Orders');
  await atCounter(['Parcel Idli x1']);
  await payByCard();
  await chip('Auto-held').click();
  await atCounter(['Filter Coffee x1']);
  await payByCard();

  const all = await sales();
  expect(all.slice(0, all.length - before).map((s) => [s.table_id, s.total])).toEqual([
    [null, 25],
    [null, 40],
    [ids.G1, 70],
  ]);
  expect(await labels()).toEqual([]);
});
