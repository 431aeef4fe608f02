import { afterAll, beforeAll, expect, test } from 'vitest';
import type { Browser, Page } from 'playwright-core';
import {
  dialogSettled,
  launchBrowser,
  openPage,
  provision,
  screenshot,
  signInPage,
  startApp,
  shownDate,
  type App,
} from './harness';

// A business with maintenance contracts: the service catalogue with its
// categories, then a contract with yearly escalation that ends within the
// month.

let app: App;
let browser: Browser;
let page: Page;

beforeAll(async () => {
  app = await startApp();
  browser = await launchBrowser();
  await provision(
    app,
    { business_name: 'Cool Breeze Services', business_mode: 'retail_amc' },
    { username: 'meera', full_name: 'Meera Iyer', password: 'contracts-7' },
  );
  page = await openPage(browser, app, { route: '/services', viewport: { width: 1440, height: 900 } });
  await signInPage(page, 'meera', 'contracts-7');
  page.setDefaultTimeout(15_000);
});

afterAll(async () => {
  await browser?.close();
  await app?.stop();
});

/** A command called with the page's own sign-in, as its screens call it. */
async function signedInvoke<T>(command: string, args: unknown = {}): Promise<T> {
  const session = await page.evaluate(() => sessionStorage.getItem('pos_token'));
  const res = await fetch(`${app.origin}/invoke/${command}`, {
    method: 'POST',
    headers: {
      Authorization: `Bearer ${app.token}`,
      'Content-Type': 'application/json',
      'X-Session-Token': session ?? '',
    },
    body: JSON.stringify(args),
  });
  const body = await res.text();
  if (res.status !== 200) throw new Error(`${command}: ${res.status} ${body}`);
  return JSON.parse(body) as T;
}

async function goTo(route: string) {
  await page.evaluate((hash) => {
    window.location.hash = hash;
  }, route);
  await page.waitForURL(new RegExp(`#${route}$`));
}

async function choose(label: string, option: string) {
  await page.getByRole('dialog').getByLabel(label).click();
  await page.getByRole('option', { name: option, exact: true }).click();
  await page.getByRole('listbox').waitFor({ state: 'hidden' });
}

/** Switches the theme and waits until the page has taken it on. */
async function toggleTheme() {
  const before = await page.evaluate(() => getComputedStyle(document.body).backgroundColor);
  await page.getByRole('button', { name: 'Toggle theme' }).click();
  await page.waitForFunction((bg) => getComputedStyle(document.body).backgroundColor !== bg, before);
}

/** YYYY-MM-DD on the UTC calendar. */
const utcDate = (d: Date) => d.toISOString().slice(0, 10);

test('adds a category and a service, and keeps a category in use', async () => {
  await goTo('/services');
  await page.getByRole('heading', { name: 'Services & Categories' }).waitFor();
  await page.getByText('No services found').waitFor();

  await page.getByRole('tab', { name: 'Categories' }).click();
  await page.getByText('No service categories yet. Create your first category.').waitFor();
  await page.getByRole('button', { name: 'Add Category' }).first().click();
  const dialog = page.getByRole('dialog');
  await dialog.getByLabel('Category Name').fill('Air Conditioning');
  await dialog.getByRole('button', { name: '#00838F' }).click();
  await expect.poll(() => dialog.getByLabel('Sort Order').inputValue()).toBe('1');
  await dialog.getByRole('button', { name: 'Create' }).click();
  await dialog.waitFor({ state: 'hidden' });
  await page.getByText('1 total').waitFor();

  await page.getByRole('tab', { name: 'Services' }).click();
  await page.getByRole('button', { name: 'Add Service' }).click();
  await dialog.getByRole('heading', { name: 'Add Service' }).waitFor();
  const create = dialog.getByRole('button', { name: 'Create' });
  await dialog.getByLabel(/^Service Name/).fill('AC gas refill');
  await expect.poll(() => create.isDisabled()).toBe(true); // no rate yet
  await dialog.getByLabel('SAC Code').fill('998714');
  await choose('Category', 'Air Conditioning');
  await dialog.getByLabel(/^Rate/).fill('1499');
  await choose('Unit', 'Visit');
  await dialog.getByLabel('Description').fill('Split and window units');
  await dialogSettled(page);
  await screenshot(page, 'services-form');
  await create.click();
  await dialog.waitFor({ state: 'hidden' });

  const row = page.getByRole('row', { name: /AC gas refill/ });
  await row.getByText('1499.00').waitFor();
  await row.getByText('Air Conditioning').waitFor();
  await page.getByText('1 service', { exact: true }).waitFor();
  await screenshot(page, 'services-list');
  await toggleTheme();
  await screenshot(page, 'services-list-dark');
  await toggleTheme();

  const stored = await signedInvoke<Array<Record<string, unknown>>>('services_get_all', { filters: null });
  expect(stored).toHaveLength(1);
  expect(stored[0]).toMatchObject({
    name: 'AC gas refill',
    sac_code: '998714',
    category_name: 'Air Conditioning',
    rate: 1499,
    unit: 'visit',
    gst_rate: 18,
    status: 'active',
  });

  // The category holds a service: its deletion is refused and it stays.
  await page.getByRole('tab', { name: 'Categories' }).click();
  await page.getByText('1 services').waitFor();
  await screenshot(page, 'services-categories');
  await page.getByRole('button', { name: 'Delete Air Conditioning' }).click();
  await page.getByRole('dialog').getByRole('button', { name: 'Delete' }).click();
  await page.getByText('This category is used by 1 service(s). Move or remove them first.').waitFor();
  await page.getByRole('dialog').getByRole('button', { name: 'Cancel' }).click();
  expect(await signedInvoke<unknown[]>('service_categories_get_all')).toHaveLength(1);
});

test('adds a contract with escalation, shows its breakdown and its expiring mark', async () => {
  await signedInvoke('parties_create', { data: { name: 'Acme Cooling', mobile: '9845012345' } });

  // Three years that end ten days from today.
  const now = new Date();
  const start = new Date(Date.UTC(now.getUTCFullYear() - 3, now.getUTCMonth(), now.getUTCDate() + 10));
  const startDate = utcDate(start);
  const endDate = utcDate(new Date(Date.UTC(start.getUTCFullYear() + 3, start.getUTCMonth(), start.getUTCDate())));

  await goTo('/amc');
  await page.getByRole('heading', { name: 'AMC - Annual Maintenance Contracts' }).waitFor();
  await page.getByText('No contracts found').waitFor();

  await page.getByRole('button', { name: 'Add AMC' }).click();
  const dialog = page.getByRole('dialog');
  await dialog.getByRole('heading', { name: 'Add AMC' }).waitFor();
  await dialog.getByLabel(/^Party/).fill('Acme');
  await page.getByRole('option', { name: 'Acme Cooling' }).click();
  // The party's mobile becomes the contact number.
  await expect.poll(() => dialog.getByLabel('Contact Number').inputValue()).toBe('9845012345');
  await dialog.getByLabel(/^Product \/ Service Name/).fill('Split AC 1.5 ton');
  await choose('Service (optional)', 'AC gas refill');
  await dialog.getByLabel(/^Amount/).fill('12000');
  await dialog.getByLabel('Enable Annual Escalation').check();
  expect(await dialog.getByLabel('Escalation Rate').inputValue()).toBe('10');
  await dialog.getByLabel('Escalation Rate').fill('7.5');
  await dialog.getByLabel(/^Start Date/).fill(shownDate(startDate));
  await dialog.getByLabel('Contract Duration').fill('3');
  await expect.poll(() => dialog.getByLabel(/^End Date/).inputValue()).toBe(shownDate(endDate));

  // 12,000 at 7.5 %: 12,900.00 and 13,867.50 in the later years.
  await dialog.getByText('Yearly Breakdown Preview').waitFor();
  await dialog.getByRole('cell', { name: '13,867.50' }).waitFor();
  await dialog.getByRole('cell', { name: '38,767.50' }).first().waitFor();
  await expect.poll(() => dialog.getByRole('button', { name: 'Create' }).isEnabled()).toBe(true);
  await dialogSettled(page);
  // The button has just been enabled: let its colour finish fading in.
  await page.waitForFunction(() => {
    const button = [...document.querySelectorAll('.MuiDialog-root button')].find((b) => b.textContent === 'Create');
    return button !== undefined && getComputedStyle(button).backgroundColor === 'rgb(21, 101, 192)';
  });
  await screenshot(page, 'amc-form');
  await dialog.getByRole('button', { name: 'Create' }).click();
  await dialog.waitFor({ state: 'hidden' });

  const row = page.getByRole('row', { name: /Acme Cooling/ });
  await row.getByText('Expiring soon').waitFor();
  await row.getByText('7.5% / yr').waitFor();
  await row.getByText('active', { exact: true }).waitFor();
  await page.getByText('1 contract', { exact: true }).waitFor();

  await page.getByRole('button', { name: 'Show breakdown of Acme Cooling' }).click();
  await page.getByText('Yearly Breakdown — 7.5% annual escalation over 3 years').waitFor();
  const breakdown = page.getByRole('table').nth(1);
  await breakdown.getByRole('cell', { name: '12,900.00' }).waitFor();
  await breakdown.getByRole('row', { name: /Total Contract Value/ }).getByText('38,767.50').waitFor();
  await screenshot(page, 'amc-list');
  await toggleTheme();
  await screenshot(page, 'amc-list-dark');
  await toggleTheme();

  const [contract] = await signedInvoke<Array<Record<string, unknown>>>('amc_get_all', { filters: null });
  expect(contract).toMatchObject({
    party_name: 'Acme Cooling',
    product_service_name: 'Split AC 1.5 ton',
    contact_number: '9845012345',
    start_date: startDate,
    end_date: endDate,
    amount: 12000,
    escalation_enabled: true,
    escalation_rate: 7.5,
    contract_years: 3,
    status: 'active',
  });
  expect(contract.service_id).toEqual(expect.any(Number));
  expect(await signedInvoke<unknown[]>('amc_get_expiring', {})).toHaveLength(1);
});
