// Three tills on one restaurant, in Chromium against the real back end, each
// in a browser context of its own, where the back end keeps every open bill:
// a table charged at one till while another's write is slow, a table whose
// order was deleted, a table charged while its read is held back or has
// failed, and Held Bills at three tills. The back end's records are checked
// at the end of each: nothing lost, nothing charged twice.
import { afterAll, beforeAll, expect, test } from 'vitest';
import type { Browser, Page } from 'playwright-core';
import { HARNESS_USER, launchBrowser, openPage, screenshot, signInPage, startApp, type App } from './harness';
import { openRestaurant, till } from './till';
import { cartShows, openTable, tableRead, atCounter, chargeButton, chargeByCard, records } from './tills';

interface Sale {
  id: number;
  invoice_number: string;
  table_id: number | null;
  total: number;
}

let app: App;
let browser: Browser;
let ravi: Page;
let meena: Page;
let asha: Page;
let ids: Record<string, number> = {};

const ADMIN = { username: 'owner', password: 'owner-pass-1', full_name: 'Udupi Owner' };
const USERS = [
  { username: 'ravi', password: 'counter-one', full_name: 'Ravi Kumar', role: 'cashier' },
  { username: 'meena', password: 'floor-boss-2', full_name: 'Meena Rao', role: 'manager' },
  { username: 'asha', password: 'counter-three', full_name: 'Asha Pai', role: 'cashier' },
];

beforeAll(async () => {
  app = await startApp();
  browser = await launchBrowser();
  ids = await openRestaurant(
    app,
    'Udupi Upahar',
    ADMIN,
    [['BUNS', 'Mangalore Buns', 60], ['NEER', 'Neer Dosa', 80], ['GOLI', 'Goli Baje', 50], ['COFFEE', 'Filter Coffee', 25]],
    ['G1', 'G2', 'G3'],
  );
  await app.signIn(ADMIN.username, ADMIN.password);
  for (const user of USERS) await app.invoke('users_create', { data: user });
  await app.signIn(HARNESS_USER.username, HARNESS_USER.password);
  [ravi, meena, asha] = await Promise.all(USERS.map(() => openPage(browser, app, { route: '/login' })));
  await Promise.all([ravi, meena, asha].map((page, i) => signInPage(page, USERS[i].username, USERS[i].password)));
});

afterAll(async () => {
  await browser?.close();
  await app?.stop();
});

const R = till(() => ravi);
const M = till(() => meena);

const sales = () => app.invoke<Sale[]>('sales_get_all', {});
const { held, linesOf, keptAt, saleLines } = records(() => app, () => ids);
const statusOf = async (table: string) =>
  (await app.invoke<{ name: string; status: string }[]>('tables_get_all')).find((t) => t.name === table)?.status;
/** The sales made since `before` sales were recorded, oldest first. */
const salesSince = async (before: number) => (await sales()).slice(0, -before || undefined).reverse();

/** Holds back one command of the page until released. */
async function holdBack(page: Page, command: string) {
  let release: () => void = () => {};
  const gate = new Promise<void>((resolve) => (release = resolve));
  const held: Promise<void>[] = [];
  await page.route(`**/invoke/${command}`, (route) => {
    const sent = gate.then(() => route.continue());
    held.push(sent);
    return sent;
  });
  return {
    asked: () => held.length,
    // Each call held back goes on before the route is taken away.
    release: async () => {
      release();
      await Promise.all(held);
      await page.unroute(`**/invoke/${command}`);
    },
  };
}

test('another till charges a table while this till is writing to it: told with the invoice, offered only its own new lines', async () => {
  await openTable(ravi, 'G2');
  await tableRead(ravi);
  await R.scan('BUNS');
  await R.scan('NEER');
  await expect.poll(() => keptAt('G2')).toEqual(['Mangalore Buns x1', 'Neer Dosa x1']);
  await openTable(meena, 'G2');
  await tableRead(meena);
  await cartShows(meena, ['Mangalore Buns x1', 'Neer Dosa x1']);

  const before = (await sales()).length;
  const slow = await holdBack(meena, 'held_bills_keep_for_table');
  await M.scan('GOLI');
  await expect.poll(slow.asked).toBe(1);
  expect(await chargeByCard(ravi)).toBeNull();
  const [first] = await salesSince(before);
  await slow.release();

  const notice = meena.getByTestId('table-notice');
  await notice.waitFor();
  expect((await notice.innerText()).trim()).toBe(
    `Table G2 was charged at another till as ${first.invoice_number}. ` +
      'Added here after the last save and not charged, add again if still wanted: Goli Baje ×1.',
  );
  await cartShows(meena, []);
  await screenshot(meena, 'kept-bills-charged-elsewhere');

  // This till adds on: the paid lines are not offered, the notice goes once the offered line is in.
  await M.scan('COFFEE');
  await expect.poll(() => keptAt('G2')).toEqual(['Filter Coffee x1']);
  expect(await statusOf('G2')).toBe('occupied');
  await M.scan('GOLI');
  await notice.waitFor({ state: 'detached' });
  await expect.poll(() => keptAt('G2')).toEqual(['Filter Coffee x1', 'Goli Baje x1']);
  expect(await chargeByCard(meena)).toBeNull();

  const recorded = await salesSince(before);
  expect(recorded.map((s) => [s.table_id, s.total])).toEqual([[ids.G2, 140], [ids.G2, 75]]);
  expect(await saleLines(recorded[0].id)).toEqual(['Mangalore Buns x1', 'Neer Dosa x1']);
  expect(await saleLines(recorded[1].id)).toEqual(['Filter Coffee x1', 'Goli Baje x1']);
  expect(await keptAt('G2')).toEqual([]);
  expect(await statusOf('G2')).toBe('vacant');
});

test('a till adds to a table whose order was deleted at another: told so, and the table is occupied again', async () => {
  await openTable(ravi, 'G3');
  await tableRead(ravi);
  await R.scan('NEER', '2');
  await expect.poll(() => keptAt('G3')).toEqual(['Neer Dosa x2']);
  await openTable(meena, 'G3');
  await tableRead(meena);
  await cartShows(meena, ['Neer Dosa x2']);

  // Deleted from Held Bills at the counter: asked first, naming the table.
  await atCounter(ravi);
  await ravi.getByRole('button', { name: 'Held Bills' }).click();
  await ravi.getByRole('dialog').getByRole('button', { name: 'Delete G3' }).click();
  await ravi.getByText('Delete the order of table G3? Its items are removed and the table is freed.').waitFor();
  await ravi.getByRole('button', { name: 'Delete', exact: true }).click();
  await expect.poll(() => keptAt('G3')).toEqual([]);
  await expect.poll(() => statusOf('G3')).toBe('vacant');
  await ravi.getByRole('dialog', { name: /^Held Bills/ }).getByRole('button', { name: 'Close' }).click();
  await expect.poll(() => ravi.getByRole('dialog').count()).toBe(0);

  const before = (await sales()).length;
  await M.scan('COFFEE');
  const notice = meena.getByTestId('table-notice');
  await notice.waitFor();
  expect((await notice.innerText()).trim()).toBe(
    "Table G3's order was deleted at another till. Added here after the last save and not kept, add again if still wanted: Filter Coffee ×1.",
  );
  await cartShows(meena, []);
  await M.scan('COFFEE');
  await notice.waitFor({ state: 'detached' });
  await expect.poll(() => keptAt('G3')).toEqual(['Filter Coffee x1']);
  expect(await statusOf('G3')).toBe('occupied');
  expect(await chargeByCard(meena)).toBeNull();

  const recorded = await salesSince(before);
  expect(recorded.map((s) => [s.table_id, s.total])).toEqual([[ids.G3, 25]]);
  expect(await saleLines(recorded[0].id)).toEqual(['Filter Coffee x1']);
  expect([await keptAt('G3'), await statusOf('G3')]).toEqual([[], 'vacant']);
});

test('a table is charged only once its order is read: not while the read is held back, nor after it failed', async () => {
  await openTable(ravi, 'G1');
  await tableRead(ravi);
  await R.scan('BUNS', '3');
  await expect.poll(() => keptAt('G1')).toEqual(['Mangalore Buns x3']);
  await atCounter(ravi);

  // The read is held back: a scan shows, Charge and F9 wait.
  const slow = await holdBack(meena, 'held_bills_get_all');
  await openTable(meena, 'G1');
  await meena.getByRole('progressbar', { name: "Reading the table's order" }).waitFor();
  await M.scan('COFFEE');
  await cartShows(meena, ['Filter Coffee x1']);
  expect(await chargeButton(meena).isDisabled()).toBe(true);
  await meena.keyboard.press('F9');
  await meena.getByText('This bill has not been read yet: wait for it, or press Try again').waitFor();
  expect(await meena.getByRole('dialog').count()).toBe(0);
  await slow.release();
  await cartShows(meena, ['Mangalore Buns x3', 'Filter Coffee x1']);
  await expect.poll(() => keptAt('G1')).toEqual(['Mangalore Buns x3', 'Filter Coffee x1']);

  // The read fails: Charge stays off beside Try again.
  await atCounter(meena);
  await meena.route('**/invoke/held_bills_get_all', (route) =>
    route.fulfill({ status: 400, contentType: 'application/json', body: JSON.stringify('database is locked') }),
  );
  await openTable(meena, 'G1');
  const failed = meena.getByRole('alert').filter({ hasText: "This table's order could not be read: database is locked" });
  await failed.waitFor();
  await M.scan('GOLI');
  expect(await chargeButton(meena).isDisabled()).toBe(true);
  await meena.keyboard.press('F9');
  await meena.getByText('This bill has not been read yet: wait for it, or press Try again').waitFor();
  expect(await meena.getByRole('dialog').count()).toBe(0);
  await screenshot(meena, 'kept-bills-read-failed');
  await meena.unroute('**/invoke/held_bills_get_all');
  await failed.getByRole('button', { name: 'Try again' }).click();
  await cartShows(meena, ['Mangalore Buns x3', 'Filter Coffee x1', 'Goli Baje x1']);

  const before = (await sales()).length;
  expect(await chargeByCard(meena)).toBeNull();
  const recorded = await salesSince(before);
  expect(recorded.map((s) => [s.table_id, s.total])).toEqual([[ids.G1, 255]]);
  expect(await saleLines(recorded[0].id)).toEqual(['Mangalore Buns x3', 'Filter Coffee x1', 'Goli Baje x1']);
  // Nothing charged comes back on the table.
  await cartShows(meena, []);
  expect(await keptAt('G1')).toEqual([]);
});

test('Held Bills at three tills: a bill held at one is listed at the others when opened, and goes to one till only', async () => {
  await Promise.all([ravi, meena, asha].map(atCounter));
  await Promise.all([ravi, meena, asha].map((page) => cartShows(page, [])));
  // Both other tills have looked at the list before the bill is held.
  for (const page of [meena, asha]) {
    await page.keyboard.press('F7');
    await page.getByRole('dialog').getByText('No held bills').waitFor();
    await page.keyboard.press('Escape');
    await expect.poll(() => page.getByRole('dialog').count()).toBe(0);
  }

  await R.scan('BUNS', '2');
  await ravi.getByRole('button', { name: 'Hold', exact: true }).click();
  const hold = ravi.getByRole('dialog');
  await hold.getByLabel('Bill Label').fill('Parcel Suresh');
  await hold.getByRole('button', { name: 'Hold Bill' }).click();
  await hold.waitFor({ state: 'detached' });
  expect((await held()).filter((b) => b.table_id === null).map((b) => [b.label, linesOf(b.items_json)])).toEqual([
    ['Parcel Suresh', ['Mangalore Buns x2']],
  ]);

  // Listed at the others as their lists open, without leaving the screen.
  for (const page of [meena, asha]) {
    await page.keyboard.press('F7');
    await page.getByRole('dialog').getByRole('button', { name: /^Parcel Suresh/ }).waitFor();
  }

  // The ✕ on a counter bill's chip asks first, naming the bill.
  await ravi.locator('.MuiChip-root').filter({ hasText: 'Parcel Suresh' }).locator('.MuiChip-deleteIcon').click();
  await ravi.getByText('Delete the held bill "Parcel Suresh" (1 item)? Its items are removed.').waitFor();
  await ravi.getByRole('button', { name: 'Cancel' }).click();
  await ravi.getByRole('button', { name: 'Held Bills' }).click();
  const rows = [ravi, meena, asha].map((page) => page.getByRole('dialog').getByRole('button', { name: /^Parcel Suresh/ }));
  await rows[0].waitFor();
  const before = (await sales()).length;
  await Promise.all(rows.map((row) => row.click()));

  const told = async (page: Page) => (await page.getByText('This bill was already resumed at another till').count()) > 0;
  await expect.poll(async () => (await Promise.all([ravi, meena, asha].map(told))).filter(Boolean).length).toBe(2);
  const results = await Promise.all([ravi, meena, asha].map(told));
  const winner = [ravi, meena, asha][results.indexOf(false)];
  const losers = [ravi, meena, asha].filter((page) => page !== winner);
  for (const loser of losers) {
    await loser.getByRole('dialog').getByText('No held bills').waitFor();
    await loser.getByRole('dialog').getByRole('button', { name: 'Close' }).click();
    await cartShows(loser, []);
    expect(await loser.locator('.MuiChip-root').filter({ hasText: 'Parcel Suresh' }).count()).toBe(0);
  }
  await cartShows(winner, ['Mangalore Buns x2']);
  expect(await chargeByCard(winner)).toBeNull();
  const recorded = await salesSince(before);
  expect(recorded.map((s) => [s.table_id, s.total])).toEqual([[null, 120]]);
  expect(await saleLines(recorded[0].id)).toEqual(['Mangalore Buns x2']);
  expect((await held()).filter((b) => b.table_id === null)).toEqual([]);
});
