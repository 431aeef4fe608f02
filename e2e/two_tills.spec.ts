// Two tills on one restaurant, in Chromium against the real back end: a
// cashier and a manager, each in a browser context of their own. One table's
// order changed at both tills, charged at both, one held bill resumed at both;
// Hold at a table, the counter's bill at sign-out and over a reload, and a scan
// made while a table's order is still being read. The back end's records are
// checked at the end of each: nothing lost, nothing charged twice.
import { afterAll, beforeAll, expect, test } from 'vitest';
import type { Browser, Page } from 'playwright-core';
import { HARNESS_USER, invokeInPage, launchBrowser, openPage, screenshot, signInPage, startApp, type App } from './harness';
import { openRestaurant, till } from './till';
import { sidebar, cartShows, openTable, tableRead, atCounter, chargeByCard, records, type HeldBill } from './tills';

interface Sale {
  id: number;
  table_id: number | null;
  user_id: number;
  total: number;
}

let app: App;
let browser: Browser;
let cashier: Page;
let manager: Page;
let ids: Record<string, number> = {};
let managerId = 0;

const ADMIN = { username: 'owner', password: 'owner-pass-1', full_name: 'Shanbhag Owner' };
const CASHIER = { username: 'ravi', password: 'counter-one', full_name: 'Ravi Kumar', role: 'cashier' };
const MANAGER = { username: 'meena', password: 'floor-boss-2', full_name: 'Meena Rao', role: 'manager' };

beforeAll(async () => {
  app = await startApp();
  browser = await launchBrowser();
  ids = await openRestaurant(
    app,
    'Brahmin Tiffins',
    ADMIN,
    [['SMEALS', 'South Meals', 120], ['DOSA', 'Masala Dosa', 70], ['COFFEE', 'Filter Coffee', 25], ['IDLI', 'Parcel Idli', 40]],
    ['G1', 'G2', 'G3'],
  );
  await app.signIn(ADMIN.username, ADMIN.password);
  await app.invoke('users_create', { data: CASHIER });
  managerId = await app.invoke<number>('users_create', { data: MANAGER });
  await app.signIn(HARNESS_USER.username, HARNESS_USER.password);
  [cashier, manager] = await Promise.all([
    openPage(browser, app, { route: '/login' }),
    openPage(browser, app, { route: '/login' }),
  ]);
  await signInPage(cashier, CASHIER.username, CASHIER.password);
  await signInPage(manager, MANAGER.username, MANAGER.password);
});

afterAll(async () => {
  await browser?.close();
  await app?.stop();
});

const C = till(() => cashier);
const M = till(() => manager);

const sales = () => app.invoke<Sale[]>('sales_get_all', {});
const { held, linesOf, keptAt, saleLines } = records(() => app, () => ids);

test('one table at two tills: the refused till is told what it lost, and the order is charged once', async () => {
  await openTable(cashier, 'G1');
  await openTable(manager, 'G1');
  await tableRead(cashier);
  await tableRead(manager);
  await cartShows(cashier, []);
  await cartShows(manager, []);

  await C.scan('SMEALS');
  await expect.poll(() => keptAt('G1')).toEqual(['South Meals x1']);
  // The manager's till still knows G1 without an order: its write is refused.
  await M.scan('DOSA');
  const notice = manager.getByTestId('table-notice');
  await notice.waitFor();
  expect(await notice.innerText()).toContain("Table G1's order was changed at another till");
  expect(await notice.innerText()).toContain('Masala Dosa ×1');
  await cartShows(manager, ['South Meals x1']);
  await C.scan('COFFEE');
  await expect.poll(() => keptAt('G1')).toEqual(['South Meals x1', 'Filter Coffee x1']);
  await screenshot(manager, 'two-tills-changed-elsewhere');

  const before = (await sales()).length;
  expect(await chargeByCard(cashier)).toBeNull();
  const refusal = await chargeByCard(manager);
  expect(refusal).toMatch(/^Table G1 was charged at another till as INV-\S+\. Nothing was charged here\.$/);
  expect(await manager.getByTestId('receipt-preview').count()).toBe(0);
  // The refused till shows the order as it now stands: charged, so none.
  await cartShows(manager, []);
  await screenshot(manager, 'two-tills-sale-refused');
  await manager.getByRole('dialog').getByRole('button', { name: 'Close' }).click();

  const recorded = (await sales()).slice(0, -before || undefined);
  const forG1 = recorded.filter((s) => s.table_id === ids.G1);
  expect(forG1.map((s) => s.total)).toEqual([145]);
  expect(await saleLines(forG1[0].id)).toEqual(['South Meals x1', 'Filter Coffee x1']);
  expect(await keptAt('G1')).toEqual([]);
});

test('one held bill resumed at two tills at once: one takes it, the other is told and its list reloads', async () => {
  await atCounter(cashier);
  await cartShows(cashier, []);
  await C.scan('IDLI', '2');
  await cashier.getByRole('button', { name: 'Hold', exact: true }).click();
  const hold = cashier.getByRole('dialog');
  await hold.getByLabel('Bill Label').fill('Parcel Suresh');
  await hold.getByRole('button', { name: 'Hold Bill' }).click();
  await hold.waitFor({ state: 'detached' });
  await atCounter(manager);
  await cartShows(manager, []);
  const before = (await sales()).length;

  const rows = await Promise.all(
    [cashier, manager].map(async (page) => {
      await page.getByRole('button', { name: 'Held Bills' }).click();
      const row = page.getByRole('dialog').getByRole('button', { name: /^Parcel Suresh/ });
      await row.waitFor();
      return row;
    }),
  );
  await Promise.all(rows.map((row) => row.click()));

  const told = async (page: Page) => (await page.getByText('This bill was already resumed at another till').count()) > 0;
  await expect.poll(async () => (await told(cashier)) !== (await told(manager))).toBe(true);
  const [winner, loser] = (await told(cashier)) ? [manager, cashier] : [cashier, manager];
  await loser.getByRole('dialog').getByText('No held bills').waitFor();
  await screenshot(loser, 'two-tills-resumed-elsewhere');
  await loser.getByRole('dialog').getByRole('button', { name: 'Close' }).click();
  await cartShows(winner, ['Parcel Idli x2']);
  await cartShows(loser, []);

  expect(await chargeByCard(winner)).toBeNull();
  // Nothing to charge at the other till: the key does nothing on an empty bill.
  await loser.keyboard.press('F9');
  expect(await loser.getByRole('button', { name: /^Charge/ }).isDisabled()).toBe(true);
  const recorded = (await sales()).slice(0, -before || undefined);
  expect(recorded.map((s) => s.total)).toEqual([80]);
  expect((await held()).filter((b) => b.table_id === null)).toEqual([]);
});

test("F6 at a table holds nothing and says why; the table keeps its order", async () => {
  await openTable(cashier, 'G2');
  await C.scan('DOSA');
  await expect.poll(() => keptAt('G2')).toEqual(['Masala Dosa x1']);
  expect(await cashier.getByRole('button', { name: 'Hold', exact: true }).count()).toBe(0);
  await cashier.keyboard.press('F6');
  await cashier.getByText("A table's order stays on its table: Hold is for counter bills").waitFor();
  expect(await cashier.getByRole('dialog').count()).toBe(0);
  await cartShows(cashier, ['Masala Dosa x1']);
  const bills = await held();
  expect(bills.map((b) => [b.label, b.table_id])).toEqual([['G2', ids.G2]]);
  const tables = await app.invoke<{ name: string; status: string }[]>('tables_get_all');
  expect(tables.find((t) => t.name === 'G2')?.status).toBe('occupied');
});

test("the counter's bill is held at sign-out for anyone to resume, and comes back after a reload", async () => {
  await atCounter(cashier);
  await C.scan('COFFEE', '2');
  await cashier.getByRole('button', { name: 'Profile menu' }).click();
  await cashier.getByRole('menuitem', { name: 'Logout' }).click();
  await cashier.waitForURL((url) => url.hash.startsWith('#/login'));
  const note = cashier.getByText(/^Your bill was held as "Ravi Kumar's bill, \d\d:\d\d"/);
  await note.waitFor();
  await screenshot(cashier, 'two-tills-signed-out-held');
  const [parked] = (await held()).filter((b) => b.table_id === null);
  expect(parked.label).toMatch(/^Ravi Kumar's bill, \d\d:\d\d$/);
  expect(linesOf(parked.items_json)).toEqual(['Filter Coffee x2']);

  // The manager takes it up and charges it (the counter's held bills are listed again on coming back to it).
  await sidebar(manager, 'Tables');
  await atCounter(manager);
  const before = (await sales()).length;
  await manager.locator('.MuiChip-root').filter({ hasText: parked.label }).click();
  await cartShows(manager, ['Filter Coffee x2']);
  expect(await chargeByCard(manager)).toBeNull();
  const [sale] = (await sales()).slice(0, -before || undefined);
  expect([sale.total, sale.user_id, sale.table_id]).toEqual([50, managerId, null]);

  // A reload keeps the counter's bill for the same user: the back end has it once its write has answered.
  await M.scan('IDLI');
  await cartShows(manager, ['Parcel Idli x1']);
  await expect
    .poll(async () => {
      const { body } = await invokeInPage<HeldBill | null>(manager, 'counter_bill_get');
      return body ? linesOf(body.items_json) : [];
    })
    .toEqual(['Parcel Idli x1']);
  await manager.reload();
  await cartShows(manager, ['Parcel Idli x1']);
  expect((await held()).filter((b) => b.table_id === null)).toEqual([]);
});

test("a scan made while a table's order is still being read lands on top of it", async () => {
  await signInPage(cashier, CASHIER.username, CASHIER.password);
  await openTable(cashier, 'G3');
  await C.scan('COFFEE');
  await expect.poll(() => keptAt('G3')).toEqual(['Filter Coffee x1']);
  await atCounter(cashier);

  // The manager's till reads held bills slowly: nothing answers until the scan is in.
  let release: () => void = () => {};
  const gate = new Promise<void>((resolve) => (release = resolve));
  let asked = 0;
  await manager.route('**/invoke/held_bills_get_all', async (route) => {
    asked += 1;
    await gate;
    await route.continue();
  });
  await openTable(manager, 'G3');
  await manager.getByRole('progressbar', { name: "Reading the table's order" }).waitFor();
  await M.scan('SMEALS');
  await cartShows(manager, ['South Meals x1']);
  expect(asked).toBeGreaterThan(0);
  await screenshot(manager, 'two-tills-scan-while-reading');
  release();
  await cartShows(manager, ['Filter Coffee x1', 'South Meals x1']);
  await manager.unroute('**/invoke/held_bills_get_all');
  await expect.poll(() => keptAt('G3')).toEqual(['Filter Coffee x1', 'South Meals x1']);

  expect(await chargeByCard(manager)).toBeNull();
  const [sale] = await sales();
  expect(sale.table_id).toBe(ids.G3);
  expect(await saleLines(sale.id)).toEqual(['Filter Coffee x1', 'South Meals x1']);
});
