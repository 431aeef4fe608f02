// The till by keys alone, in Chromium, where the focus behaves as a cashier
// meets it: a whole sale without the mouse, Tab out of the empty code field,
// the customer search as a combobox, and after the Hold, New Customer and
// Delete Table Order dialogs the next keys go where the cashier expects.
// The bodies use only keys and locators, so they run in any engine.
import { afterAll, beforeAll, expect, test } from 'vitest';
import type { Browser, Page } from 'playwright-core';
import {
  dialogSettled,
  HARNESS_USER,
  launchBrowser,
  openPage,
  provision,
  screenshot,
  signInPage,
  startApp,
  type App,
} from './harness';
import { shelfProduct, till } from './till';

let app: App;
let browser: Browser;
let page: Page;

const owner = { username: 'farah', password: 'counter-2025', full_name: 'Farah Khan' };

beforeAll(async () => {
  app = await startApp();
  browser = await launchBrowser();
  await provision(app, { business_name: 'Khan Kirana', business_state_code: '27' }, owner);
  await app.invoke('products_create', { data: shelfProduct('RICE01', 'Sona Masoori 5kg', 380) });
  await app.invoke('products_create', { data: shelfProduct('DAL01', 'Toor Dal 1kg', 150) });
  for (const [name, gstin] of [['Chennai Spice Traders', '33AAACC1234F1Z5'], ['Cheran Stores', '']]) {
    await app.invoke('parties_create', { data: { name, mobile: '9840012345', gstin, type: 'customer' } });
  }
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
const focused = (locator: ReturnType<Page['getByLabel']>) => locator.evaluate((el) => el === document.activeElement);
const noDialog = () => expect.poll(() => page.getByRole('dialog').count()).toBe(0);

/** Keys typed now land in the code field, as the next scan would. */
async function nextKeysGoToTheCodeField() {
  await expect.poll(() => focused(codeField())).toBe(true);
  await page.keyboard.type('dal01');
  expect(await codeField().inputValue()).toBe('DAL01');
  await codeField().fill('');
}

interface Sale {
  customer_name: string | null;
  total: number;
  is_interstate: boolean;
}

/** Counts the pointer's presses from here on: a key's own click has no pointer behind it. */
async function countPointerPresses() {
  await page.evaluate(() => {
    const seen = { presses: 0 };
    (window as unknown as { pointerPresses: typeof seen }).pointerPresses = seen;
    const count = (event: Event) => {
      if (!event.isTrusted) return;
      // A click made by Enter or Space has no press count.
      if (event.type === 'click' && (event as MouseEvent).detail === 0) return;
      seen.presses += 1;
    };
    for (const type of ['pointerdown', 'mousedown', 'click']) window.addEventListener(type, count, true);
  });
  return () =>
    page.evaluate(() => (window as unknown as { pointerPresses: { presses: number } }).pointerPresses.presses);
}

const customerSearch = () => page.getByPlaceholder('Customer name or phone...');
/** The text of the row the customer search's aria-activedescendant names, as a screen reader reads it. */
const highlightedRow = () =>
  customerSearch().evaluate((el) => {
    const id = el.getAttribute('aria-activedescendant');
    return id === null ? null : (document.getElementById(id)?.textContent ?? null);
  });

test('a whole sale by keys alone: scanned, held, resumed, a customer chosen, a discount, charged', async () => {
  const pointerPresses = await countPointerPresses();
  const keys = page.keyboard;
  await expect.poll(() => focused(codeField())).toBe(true);
  await keys.type('rice01');
  await keys.press('Enter');
  await keys.type('2');
  await keys.press('Enter');
  await expect.poll(cartLines).toEqual(['Sona Masoori 5kg x2']);
  await keys.type('dal01');
  await keys.press('Enter');
  await keys.press('Enter');
  await expect.poll(cartLines).toEqual(['Sona Masoori 5kg x2', 'Toor Dal 1kg x1']);

  await keys.press('F6');
  await expect.poll(() => focused(page.getByRole('dialog').getByLabel('Bill Label'))).toBe(true);
  await keys.type('Cheran order');
  await keys.press('Enter');
  await page.getByText('Bill held successfully').waitFor();
  await noDialog();
  await expect.poll(cartLines).toEqual([]);
  await expect.poll(() => focused(codeField())).toBe(true);

  await keys.press('F7');
  const list = page.getByRole('dialog');
  await list.getByText('Held Bills (1)').waitFor();
  await expect.poll(() => focused(list.getByRole('button', { name: /^Cheran order/ }))).toBe(true);
  await keys.press('Enter');
  await noDialog();
  await expect.poll(cartLines).toEqual(['Sona Masoori 5kg x2', 'Toor Dal 1kg x1']);
  await expect.poll(() => focused(codeField())).toBe(true);

  // The customer search: its list closes when the focus leaves and opens again when it comes back.
  await keys.press('F2');
  const search = customerSearch();
  await expect.poll(() => focused(search)).toBe(true);
  await keys.type('che');
  const rows = page.getByRole('listbox').getByRole('option');
  await expect.poll(() => rows.allInnerTexts()).toHaveLength(2);
  await keys.press('Tab');
  await page.getByRole('listbox').waitFor({ state: 'detached' });
  await keys.press('Shift+Tab');
  await expect.poll(() => rows.count()).toBe(2);
  expect(await search.getAttribute('aria-expanded')).toBe('true');
  const names = (await rows.allInnerTexts()).map((text) => text.split('\n')[0]);
  const wanted = names.indexOf('Cheran Stores');
  for (let i = 0; i <= wanted; i++) await keys.press('ArrowDown');
  await expect.poll(highlightedRow).toContain('Cheran Stores');
  await screenshot(page, 'till-keys-customer-rows');
  await keys.press('Enter');
  await page.getByRole('button', { name: 'Remove customer' }).waitFor();
  await expect.poll(() => focused(codeField())).toBe(true);

  await keys.press('F8');
  await expect.poll(() => focused(page.getByLabel('Discount'))).toBe(true);
  await keys.type('50');
  // No GST for this shop: 2 × 380 + 150, less the discount.
  await expect.poll(() => page.getByTestId('grand-total').innerText()).toBe('₹860.00');
  await screenshot(page, 'till-keys-bill');

  await keys.press('F9');
  const payment = page.getByRole('dialog');
  await expect.poll(() => focused(payment.getByLabel('Amount Tendered'))).toBe(true);
  await keys.type('1000');
  await keys.press('Enter');
  await page.getByTestId('receipt-preview').waitFor();
  await keys.press('Escape');
  await noDialog();
  await expect.poll(() => focused(codeField())).toBe(true);

  const sales = await app.invoke<Sale[]>('sales_get_all', {});
  expect(sales.map((sale) => [sale.customer_name, sale.total])).toEqual([['Cheran Stores', 860]]);
  expect(await app.invoke<unknown[]>('held_bills_get_all')).toEqual([]);
  expect(await pointerPresses()).toBe(0);
});

test('Tab and Shift+Tab leave the empty code field; with a code typed, Tab looks the code up', async () => {
  const keys = page.keyboard;
  await expect.poll(() => focused(codeField())).toBe(true);
  await keys.press('Tab');
  await expect.poll(() => focused(qtyField())).toBe(true);
  await keys.press('Shift+Tab');
  await expect.poll(() => focused(codeField())).toBe(true);
  await keys.press('Shift+Tab');
  await expect.poll(() => focused(codeField())).toBe(false);
  expect(await page.evaluate(() => document.activeElement !== document.body)).toBe(true);

  await codeField().focus();
  await keys.type('nope');
  await keys.press('Tab');
  await page.getByText('No product found for NOPE').waitFor();
  expect(await focused(codeField())).toBe(true);
  await keys.type('rice01');
  await keys.press('Tab');
  await expect.poll(() => focused(qtyField())).toBe(true);
  await keys.press('Escape');
  await expect.poll(() => focused(codeField())).toBe(true);
  expect(await cartLines()).toEqual([]);
});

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

test('New Customer: Escape returns to the customer search; Enter in a field creates and chooses once', async () => {
  const keys = page.keyboard;
  const search = customerSearch();
  const plus = page.getByRole('button', { name: 'New Customer' });
  await plus.press('Enter');
  const dialog = page.getByRole('dialog');
  await expect.poll(() => focused(dialog.getByLabel('Name'))).toBe(true);
  await keys.press('Escape');
  await noDialog();
  await expect.poll(() => focused(search)).toBe(true);
  expect(await focused(plus)).toBe(false);

  // A name that matches nobody: the create row is the only row, so Enter takes it.
  await keys.type('Anand Sweets');
  await expect.poll(highlightedRow).toBe('Create "Anand Sweets"');
  await page.getByRole('listbox').getByText('No customer found').waitFor();
  await screenshot(page, 'till-keys-customer-create');
  await keys.press('Enter');
  const name = dialog.getByLabel('Name');
  await expect.poll(() => focused(name)).toBe(true);
  expect(await name.inputValue()).toBe('Anand Sweets');
  await keys.press('End');
  await keys.type(' Pvt Ltd');
  await dialogSettled(page);
  await screenshot(page, 'till-keys-new-customer');
  // Enter twice, as a hurried cashier or a scanner's Enter may: one customer all the same.
  await keys.press('Enter');
  await keys.press('Enter');
  await page.getByRole('button', { name: 'Remove customer' }).waitFor();
  await noDialog();
  await expect.poll(() => focused(codeField())).toBe(true);
  // The next scan goes to the bill, not into the name.
  await keys.type('dal01');
  await keys.press('Enter');
  await keys.press('Enter');
  await expect.poll(cartLines).toContain('Toor Dal 1kg x1');
  const made = await app.invoke<{ name: string }[]>('parties_get_all', { search: 'Anand', partyType: 'customer' });
  expect(made.map((party) => party.name)).toEqual(['Anand Sweets Pvt Ltd']);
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
  const byKeys = sales.map((sale) => sale.payment_method).filter((method) => method !== 'cash');
  expect(byKeys.sort()).toEqual([...paidBy].sort());
  await page.getByRole('button', { name: 'New Sale' }).press('Enter');
  await noDialog();
  await nextKeysGoToTheCodeField();
});

test('Delete Table Order: after Cancel the focus stays on the chip, after Delete it is in the code field', async () => {
  // The mode is the administrator's to change; the page, whose session that
  // ends, signs in again and reads it.
  await app.signIn(owner.username, owner.password);
  await app.invoke('settings_set', { key: 'business_mode', value: 'restaurant' });
  await app.signIn(HARNESS_USER.username, HARNESS_USER.password);
  const tableId = await app.invoke<number>('tables_create', { data: { name: 'T9', capacity: 4 } });
  await page.reload();
  await signInPage(page, owner.username, owner.password);
  await page.goto(`${app.url}#/tables`);
  await page.getByTestId('table-card').filter({ hasText: 'T9' }).getByRole('button').click();
  await page.getByText('Table T9', { exact: true }).waitFor();
  await scan('RICE01');
  const kept = async () =>
    (await app.invoke<{ table_id: number | null }[]>('held_bills_get_all')).filter((b) => b.table_id === tableId);
  await expect.poll(async () => (await kept()).length).toBe(1);

  await page.goto(`${app.url}#/billing`);
  const chip = page.locator('.MuiChip-root').filter({ hasText: /^T9$/ });
  await chip.focus();
  await page.keyboard.press('Delete');
  const question = page.getByRole('dialog').filter({ hasText: 'Delete Table Order' });
  await question.getByRole('button', { name: 'Cancel' }).press('Enter');
  await noDialog();
  await expect.poll(() => focused(chip)).toBe(true);

  await page.keyboard.press('Delete');
  await question.getByRole('button', { name: 'Delete', exact: true }).press('Enter');
  await noDialog();
  await expect.poll(() => focused(codeField())).toBe(true);
  await chip.waitFor({ state: 'detached' });
  await page.keyboard.type('dal01');
  expect(await codeField().inputValue()).toBe('DAL01');
  expect(await kept()).toEqual([]);
  const tables = await app.invoke<{ id: number; status: string }[]>('tables_get_all');
  expect(tables.find((t) => t.id === tableId)?.status).toBe('vacant');
});
