// The till by keys alone, in Chromium, where the focus behaves as a cashier
// meets it: after the Hold and New Customer dialogs the next keys go where
// the cashier expects, and Enter completes a payment by any method.
import { afterAll, beforeAll, expect, test } from 'vitest';
import type { Browser, Page } from 'playwright-core';
import { dialogSettled, launchBrowser, openPage, provision, screenshot, signInPage, startApp, type App } from './harness';
import { shelfProduct, till } from './till';

let app: App;
let browser: Browser;
let page: Page;

beforeAll(async () => {
  app = await startApp();
  browser = await launchBrowser();
  const owner = { username: 'farah', password: 'counter-2025', full_name: 'Farah Khan' };
  await provision(app, { business_name: 'Khan Kirana', business_state_code: '27' }, owner);
  await app.invoke('products_create', { data: shelfProduct('RICE01', 'Sona Masoori 5kg', 380) });
  await app.invoke('products_create', { data: shelfProduct('DAL01', 'Toor Dal 1kg', 150) });
  page = await openPage(browser, app, { route: '/login' });
  await signInPage(page, owner.username, owner.password);
  await page.goto(`${app.url}#/billing`);
  await page.getByText('Cart is empty. Enter item code or select products.').waitFor();
});

afterAll(async () => {
  await browser?.close();
  await app?.stop();
});

const { codeField, cartLines, scan } = till(() => page);
const focused = (locator: ReturnType<Page['getByLabel']>) => locator.evaluate((el) => el === document.activeElement);
const noDialog = () => expect.poll(() => page.getByRole('dialog').count()).toBe(0);

/** Keys typed now land in the code field, as the next scan would. */
async function nextKeysGoToTheCodeField() {
  await expect.poll(() => focused(codeField())).toBe(true);
  await page.keyboard.type('dal01');
  expect(await codeField().inputValue()).toBe('DAL01');
  await codeField().fill('');
}

test('Hold by keys: the proposed label is replaced by typing, Enter holds, and the code field has the focus', async () => {
  await scan('RICE01');
  await page.getByRole('button', { name: 'Hold' }).press('Enter');
  const dialog = page.getByRole('dialog');
  const label = dialog.getByLabel('Bill Label');
  await expect.poll(() => focused(label)).toBe(true);
  await expect
    .poll(() => label.evaluate((el: HTMLInputElement) => el.value.slice(el.selectionStart ?? 0, el.selectionEnd ?? 0)))
    .toBe('Bill #1');
  await dialogSettled(page);
  await screenshot(page, 'till-keys-hold-dialog');

  await page.keyboard.type('Parcel 7');
  expect(await label.inputValue()).toBe('Parcel 7');
  await page.keyboard.press('Enter');
  await page.getByText('Bill held successfully').waitFor();
  await noDialog();
  await nextKeysGoToTheCodeField();
  expect(await cartLines()).toEqual([]);
  const held = await app.invoke<{ label: string }[]>('held_bills_get_all');
  expect(held.map((bill) => bill.label)).toEqual(['Parcel 7']);
});

test('Escape in the Hold dialog keeps the bill and gives the focus back to the code field', async () => {
  await scan('RICE01');
  await page.getByRole('button', { name: 'Hold' }).press('Enter');
  await expect.poll(() => focused(page.getByRole('dialog').getByLabel('Bill Label'))).toBe(true);
  await page.keyboard.press('Escape');
  await noDialog();
  await nextKeysGoToTheCodeField();
  expect(await cartLines()).toEqual(['Sona Masoori 5kg x1']);
  expect(await app.invoke<unknown[]>('held_bills_get_all')).toHaveLength(1);
});

test('the New Customer dialog: Escape returns to the customer search, Create & Select to the code field', async () => {
  const search = page.getByPlaceholder('Customer name or phone...');
  const plus = page.getByRole('button', { name: 'New Customer' });
  await plus.press('Enter');
  const dialog = page.getByRole('dialog');
  await expect.poll(() => focused(dialog.getByLabel('Name'))).toBe(true);
  await page.keyboard.press('Escape');
  await noDialog();
  await expect.poll(() => focused(search)).toBe(true);
  expect(await focused(plus)).toBe(false);

  await plus.press('Enter');
  await expect.poll(() => focused(dialog.getByLabel('Name'))).toBe(true);
  await page.keyboard.type('Walk-in Ravi');
  await dialog.getByRole('button', { name: 'Create & Select' }).press('Enter');
  await page.getByRole('button', { name: 'Remove customer' }).waitFor();
  await noDialog();
  await nextKeysGoToTheCodeField();
  expect(await page.getByText('Walk-in Ravi').count()).toBe(1);
});

const paidBy: string[] = [];

test.each(['UPI', 'Card'])('%s chosen by keys, then Enter, completes the sale', async (method) => {
  if ((await cartLines()).length === 0) await scan('RICE01');
  await page.keyboard.press('F9');
  const dialog = page.getByRole('dialog');
  await dialog.getByText('Payment Method').waitFor();
  await dialog.getByRole('button', { name: method }).press('Enter');
  await expect.poll(() => focused(dialog.getByRole('button', { name: 'Complete Sale' }))).toBe(true);
  await page.keyboard.press('Enter');
  await page.getByTestId('receipt-preview').waitFor();
  paidBy.push(method.toLowerCase());
  const sales = await app.invoke<{ payment_method: string }[]>('sales_get_all', {});
  expect(sales.map((sale) => sale.payment_method).sort()).toEqual([...paidBy].sort());
  await page.getByRole('button', { name: 'New Sale' }).press('Enter');
  await noDialog();
  await nextKeysGoToTheCodeField();
});
