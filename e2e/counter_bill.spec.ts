// The counter's bill kept in the back end, in Chromium against the real back
// end: a bill scanned and then left behind by a closed page, by a session
// ended elsewhere, and by a `kill -9` of the back end, comes back at the same
// user's next sign-in wherever it is, and is charged once. The back end's
// records are checked at the end of each: nothing lost, nothing charged twice.
// The last test restarts the back end on the same data folder.
import { mkdtemp, rm } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { afterAll, beforeAll, expect, test } from 'vitest';
import type { Browser, Page } from 'playwright-core';
import {
  HARNESS_USER,
  invokeInPage,
  launchBrowser,
  openPage,
  provision,
  screenshot,
  signInPage,
  startApp,
  type App,
} from './harness';
import { menuDish, till } from './till';
import { linesOf } from './tills';

interface Sale {
  id: number;
  user_id: number;
  total: number;
}
interface KeptBill {
  id: number;
  items_json: string;
}

const OWNER = { username: 'suma', password: 'owner-pass-1', full_name: 'Suma Hegde' };
const KIRAN = { username: 'kiran', password: 'counter-one', full_name: 'Kiran Shetty', role: 'cashier' };

let home: string;
let app: App;
let browser: Browser;
let kiranId = 0;

beforeAll(async () => {
  home = await mkdtemp(path.join(tmpdir(), 'corvello-counter-bill-'));
  app = await startApp({ home });
  browser = await launchBrowser();
  await provision(app, { business_name: 'Hegde Stores', business_state_code: '29' }, OWNER);
  await app.signIn(OWNER.username, OWNER.password);
  kiranId = await app.invoke<number>('users_create', { data: KIRAN });
  for (const [code, name, price] of [['RICE5', 'Sona Masoori 5kg', 289], ['GHEE', 'Nandini Ghee 200ml', 68], ['SALT', 'Tata Salt 1kg', 28]] as const)
    await app.invoke('products_create', { data: menuDish(code, name, price) });
  await app.signIn(HARNESS_USER.username, HARNESS_USER.password);
});

afterAll(async () => {
  await browser?.close();
  await app?.stop();
  if (home) await rm(home, { recursive: true, force: true });
});

/** A fresh window (browser context) on the counter, signed in as Kiran. */
async function kiranAtCounter(): Promise<Page> {
  const page = await openPage(browser, app, { route: '/login' });
  await signInPage(page, KIRAN.username, KIRAN.password);
  await page.goto(`${app.url}#/billing`);
  await page.getByLabel('Item Code / Barcode').waitFor();
  return page;
}

const cartOf = (page: Page) => till(() => page).cartLines;
/** The bill the back end keeps for the page's user, read with the page's own session. */
async function keptFor(page: Page): Promise<string[]> {
  const { status, body } = await invokeInPage<KeptBill | null>(page, 'counter_bill_get');
  expect(status).toBe(200);
  return body ? linesOf(body.items_json) : [];
}
const sales = () => app.invoke<Sale[]>('sales_get_all', {});
const heldAtCounter = async () =>
  (await app.invoke<{ table_id: number | null }[]>('held_bills_get_all')).filter((b) => b.table_id === null);

async function chargeByCard(page: Page) {
  await page.getByRole('button', { name: /^Charge/ }).click();
  const dialog = page.getByRole('dialog');
  await dialog.getByRole('button', { name: 'Card' }).click();
  await dialog.getByRole('button', { name: 'Complete Sale' }).click();
  await page.getByTestId('receipt-preview').waitFor();
  await page.getByRole('button', { name: 'New Sale' }).click();
  await expect.poll(() => page.getByRole('dialog').count()).toBe(0);
}

/** Charges the page's bill and checks it was charged once, whole, and that nothing is left kept or held. */
async function chargedOnce(page: Page, lines: string[], total: number) {
  const before = (await sales()).length;
  await chargeByCard(page);
  const recorded = (await sales()).slice(0, (await sales()).length - before);
  expect(recorded.map((s) => [s.total, s.user_id])).toEqual([[total, kiranId]]);
  const detail = await app.invoke<{ items: { product_name: string; quantity: number }[] }>('sales_get_by_id', {
    id: recorded[0].id,
  });
  expect(detail.items.map((l) => `${l.product_name} x${l.quantity}`)).toEqual(lines);
  await expect.poll(() => keptFor(page)).toEqual([]);
  expect(await heldAtCounter()).toEqual([]);
}

const BILL = ['Sona Masoori 5kg x1', 'Nandini Ghee 200ml x1'];

test('a closed window leaves the bill kept: the same user signs in in a new window and finds it there', async () => {
  const first = await kiranAtCounter();
  const { scan } = till(() => first);
  await scan('RICE5');
  await scan('GHEE');
  await expect.poll(() => keptFor(first)).toEqual(BILL);
  // Not a held bill while it is open.
  expect(await heldAtCounter()).toEqual([]);
  await first.context().close();

  const second = await kiranAtCounter();
  await expect.poll(cartOf(second)).toEqual(BILL);
  await screenshot(second, 'counter-bill-after-closed-window');
  await chargedOnce(second, BILL, 357);
  await second.context().close();
});

test('a session ended elsewhere leaves the bill kept for the same user, at the other window too', async () => {
  const first = await kiranAtCounter();
  await till(() => first).scan('SALT', '2');
  await expect.poll(() => keptFor(first)).toEqual(['Tata Salt 1kg x2']);

  // The same user signs in at another till: this window's session ends; the bill is the user's, not the window's.
  const second = await kiranAtCounter();
  await expect.poll(cartOf(second)).toEqual(['Tata Salt 1kg x2']);
  await till(() => first).codeField().fill('S');
  await first.waitForURL((url) => url.hash.startsWith('#/login'));
  await till(() => second).scan('GHEE');
  await expect.poll(() => keptFor(second)).toEqual(['Tata Salt 1kg x2', 'Nandini Ghee 200ml x1']);
  await chargedOnce(second, ['Tata Salt 1kg x2', 'Nandini Ghee 200ml x1'], 124);
  await Promise.all([first.context().close(), second.context().close()]);
});

test('a kill -9 of the back end loses nothing: after a restart on the same data the bill is there', async () => {
  const first = await kiranAtCounter();
  const { scan } = till(() => first);
  await scan('RICE5');
  await scan('GHEE');
  await expect.poll(() => keptFor(first)).toEqual(BILL);
  await first.context().close();

  await app.kill();
  app = await startApp({ home });
  await app.signIn(HARNESS_USER.username, HARNESS_USER.password);
  const second = await kiranAtCounter();
  await expect.poll(cartOf(second)).toEqual(BILL);
  await chargedOnce(second, BILL, 357);
  await second.context().close();
});
