// The party ledger screens in Chromium against the real back end.
import { afterAll, beforeAll, describe, expect, test } from 'vitest';
import type { Browser, Page } from 'playwright-core';
import {
  dialogSettled,
  launchBrowser,
  openPage,
  provision,
  screenshot,
  signInPage,
  startApp,
  type App,
} from './harness';

interface Party {
  id: number;
  name: string;
  mobile: string;
  gstin: string;
  type: string;
  state_code: string;
  opening_balance: number;
}

let app: App;
let browser: Browser;
let page: Page;

async function signIn(): Promise<Page> {
  await provision(
    app,
    { business_name: 'Kiran General Stores', business_state_code: '29' },
    { username: 'asha', password: 'counter-2024', full_name: 'Asha Rao' },
  );
  const p = await openPage(browser, app, { route: '/login' });
  await signInPage(p, 'asha', 'counter-2024');
  return p;
}

const rows = (p: Page) => p.locator('tbody tr');

async function rowNames(p: Page): Promise<string[]> {
  return (await rows(p).locator('td:first-child').allInnerTexts()).map((t) => t.trim());
}

async function expectNames(p: Page, expected: string[]) {
  await expect.poll(() => rowNames(p), { timeout: 10_000 }).toEqual(expected);
}

async function parties(): Promise<Party[]> {
  return app.invoke<Party[]>('parties_get_all', {});
}

beforeAll(async () => {
  app = await startApp();
  browser = await launchBrowser();
  page = await signIn();
});

afterAll(async () => {
  await browser?.close();
  await app?.stop();
});

describe('party ledger screens', () => {
  test('adds a customer with a valid GSTIN and a vendor', async () => {
    await page.goto(`${app.url}#/parties`);
    await page.getByRole('heading', { name: 'Parties' }).waitFor();
    await page.getByText('No parties found').waitFor();

    await page.getByRole('button', { name: 'Add Party' }).click();
    const dialog = page.getByRole('dialog');
    await dialog.getByRole('heading', { name: 'Add Party' }).waitFor();
    const create = dialog.getByRole('button', { name: 'Create' });
    await expect.poll(() => create.isDisabled()).toBe(true);
    await dialog.getByLabel('Name').fill('   ');
    await expect.poll(() => create.isDisabled()).toBe(true);

    await dialog.getByLabel('Name').fill('Kiran Stores');
    await dialog.getByLabel('Mobile Number').fill('9845012345');
    await dialog.getByLabel('Email').fill('accounts@kiranstores.in');
    await dialog.getByLabel('GSTIN (optional)').pressSequentially('29abcde1234f1z5');
    await dialog.getByText('Karnataka (29)').waitFor();
    expect(await dialog.getByLabel('GSTIN (optional)').inputValue()).toBe('29ABCDE1234F1Z5');
    await dialog.getByLabel('PAN').fill('abcde1234f');
    await dialog.getByLabel('Billing Address').fill('14, 2nd Cross, Jayanagar\nBengaluru 560041');
    // Typed one key at a time: the leading minus must survive.
    await dialog.getByLabel('Opening Balance').pressSequentially('-1250.50');
    await expect.poll(() => dialog.getByLabel('Opening Balance').inputValue()).toBe('-1250.50');
    await dialogSettled(page);
    await screenshot(page, 'parties-add-customer');
    await create.click();
    await dialog.waitFor({ state: 'detached' });
    await expectNames(page, ['Kiran Stores']);

    await page.getByRole('button', { name: 'Add Party' }).click();
    await dialog.getByLabel('Name').fill('Metro Wholesale');
    await dialog.getByLabel('Type').click();
    await page.getByRole('option', { name: 'Vendor' }).click();
    await dialog.getByLabel('GSTIN (optional)').fill('27AAPFU0939F1ZV');
    await dialog.getByText('Maharashtra (27)').waitFor();
    await dialog.getByLabel('Mobile Number').fill('2226543210');
    await dialog.getByLabel('Opening Balance').fill('48,000');
    await dialog.getByRole('button', { name: 'Create' }).click();
    await dialog.waitFor({ state: 'detached' });

    // An invalid GSTIN is kept as typed, with the validator's message.
    await page.getByRole('button', { name: 'Add Party' }).click();
    await dialog.getByLabel('Name').fill('Balaji Traders');
    await dialog.getByLabel('Type').click();
    await page.getByRole('option', { name: 'Both' }).click();
    await dialog.getByLabel('GSTIN (optional)').fill('99ABCDE1234F1Z5');
    await dialog.getByText('Invalid state code: 99').waitFor();
    await dialog.getByRole('button', { name: 'Create' }).click();
    await dialog.waitFor({ state: 'detached' });

    await expectNames(page, ['Balaji Traders', 'Kiran Stores', 'Metro Wholesale']);
    await screenshot(page, 'parties-list');

    const stored = Object.fromEntries((await parties()).map((p) => [p.name, p]));
    expect(stored['Kiran Stores']).toMatchObject({
      type: 'customer',
      gstin: '29ABCDE1234F1Z5',
      state_code: '29',
      mobile: '9845012345',
      opening_balance: -1250.5,
    });
    expect(stored['Kiran Stores']).toHaveProperty('pan', 'abcde1234f');
    expect(stored['Metro Wholesale']).toMatchObject({ type: 'vendor', state_code: '27', opening_balance: 48000 });
    expect(stored['Balaji Traders']).toMatchObject({ type: 'both', gstin: '99ABCDE1234F1Z5', state_code: '' });
    await expect.poll(() => page.getByText('−1250.50').count()).toBe(1);
  });

  test('filters by type and search', async () => {
    await page.getByRole('tab', { name: 'Customers' }).click();
    await expectNames(page, ['Balaji Traders', 'Kiran Stores']);
    await page.getByRole('tab', { name: 'Vendors' }).click();
    await expectNames(page, ['Balaji Traders', 'Metro Wholesale']);
    await page.getByPlaceholder('Search by name, phone, or GSTIN...').fill('2226');
    await expectNames(page, ['Metro Wholesale']);
    await page.getByRole('tab', { name: 'All' }).click();
    await expectNames(page, ['Metro Wholesale']);
    await page.getByLabel('Clear search').click();
    await expectNames(page, ['Balaji Traders', 'Kiran Stores', 'Metro Wholesale']);
    await page.getByPlaceholder('Search by name, phone, or GSTIN...').fill('29abcde');
    await expectNames(page, ['Kiran Stores']);
    await page.getByLabel('Clear search').click();
    await expectNames(page, ['Balaji Traders', 'Kiran Stores', 'Metro Wholesale']);
  });

  test('edits a party and keeps its state code while the GSTIN is untouched', async () => {
    await page.getByRole('button', { name: 'Edit Kiran Stores' }).click();
    const dialog = page.getByRole('dialog');
    await dialog.getByRole('heading', { name: 'Edit Party' }).waitFor();
    // The form refills from the row just after the dialog opens.
    await expect.poll(() => dialog.getByLabel('Name').inputValue()).toBe('Kiran Stores');
    expect(await dialog.getByLabel('Opening Balance').inputValue()).toBe('-1250.5');
    await dialog.getByLabel('Mobile Number').fill('9845099999');
    await dialog.getByLabel('Opening Balance').fill('-900');
    await dialog.getByRole('button', { name: 'Update' }).click();
    await dialog.waitFor({ state: 'detached' });
    await page.getByRole('cell', { name: '9845099999' }).waitFor();

    const kiran = (await parties()).find((p) => p.name === 'Kiran Stores')!;
    expect(kiran).toMatchObject({ mobile: '9845099999', state_code: '29', opening_balance: -900 });
  });

  test('shows a party on its detail page', async () => {
    await page.getByRole('cell', { name: 'Kiran Stores', exact: true }).click();
    await page.getByText('Outstanding Balance').waitFor();
    expect(page.url()).toMatch(/#\/parties\/\d+$/);
    // The balance, not the opening balance beside it, which reads the same.
    const figure = page.getByRole('heading', { name: '−₹900.00', level: 4 });
    await figure.waitFor();
    const colour = await figure.evaluate((el) => getComputedStyle(el).color);
    expect(colour).toBe('rgb(198, 40, 40)'); // the theme's error colour
    await page.getByText('GSTIN: 29ABCDE1234F1Z5').waitFor();
    await page.getByText('No sales transactions yet').waitFor();
    await screenshot(page, 'party-detail');
    await page.getByRole('tab', { name: 'Purchases' }).click();
    await page.getByText('No purchase transactions yet').waitFor();
    await page.getByRole('button', { name: 'Back to Parties' }).click();
    await page.getByRole('heading', { name: 'Parties' }).waitFor();
  });

  test('deactivates a vendor after the confirmation', async () => {
    const metro = (await parties()).find((p) => p.name === 'Metro Wholesale')!;
    await expectNames(page, ['Balaji Traders', 'Kiran Stores', 'Metro Wholesale']);

    await page.getByRole('button', { name: 'Delete Metro Wholesale' }).click();
    const confirm = page.getByRole('dialog');
    await confirm.getByRole('heading', { name: 'Delete Party' }).waitFor();
    await confirm.getByText('Are you sure you want to delete "Metro Wholesale"?').waitFor();
    await dialogSettled(page);
    await screenshot(page, 'parties-delete-confirm');
    await confirm.getByRole('button', { name: 'Cancel' }).click();
    await confirm.waitFor({ state: 'detached' });
    await expectNames(page, ['Balaji Traders', 'Kiran Stores', 'Metro Wholesale']);

    await page.getByRole('button', { name: 'Delete Metro Wholesale' }).click();
    await confirm.getByRole('button', { name: 'Delete' }).click();
    await confirm.waitFor({ state: 'detached' });
    await expectNames(page, ['Balaji Traders', 'Kiran Stores']);

    // The row stays for the documents that refer to it, but the ledger no longer shows it.
    const kept = await app.invoke<Party | null>('parties_get_by_id', { id: metro.id });
    expect(kept?.name).toBe('Metro Wholesale');
    await page.goto(`${app.url}#/parties/${metro.id}`);
    await page.getByText('Party not found').waitFor();
    await screenshot(page, 'party-not-found');
    // Through the list, so the next "not found" is the new page's and not the one already shown.
    await page.goto(`${app.url}#/parties`);
    await page.getByRole('heading', { name: 'Parties' }).waitFor();
    await page.goto(`${app.url}#/parties/424242`);
    await page.getByText('Party not found').waitFor();
    expect(await page.getByText('Loading...').count()).toBe(0);
  });
});
