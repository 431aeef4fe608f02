// A session ended elsewhere, in Chromium against the real back end: the same
// user signs in at another computer while the page is open; the page's next
// call leads to the sign-in page with the reason, and signing in again brings
// the page and the counter bill back. Another user gets neither. A scan under
// way when the session ends types nothing into the sign-in page.
import { afterAll, beforeAll, expect, test } from 'vitest';
import type { Browser, Page } from 'playwright-core';
import { launchBrowser, openPage, provision, screenshot, signInPage, startApp, submitSignIn, type App } from './harness';
import { shelfProduct, till } from './till';

const ENDED = 'Your session has ended. Please sign in again.';
const KAVYA = { username: 'kavya', password: 'till-pass-1' };
const MANOJ = { username: 'manoj', password: 'till-pass-2' };

let app: App;
let browser: Browser;
let page: Page;

beforeAll(async () => {
  app = await startApp();
  browser = await launchBrowser();
  const owner = { username: 'lakshmi', password: 'owner-pass-1', full_name: 'Lakshmi Iyer' };
  await provision(app, { business_name: 'Lakshmi Provisions', business_state_code: '33' }, owner);
  await app.signIn(owner.username, owner.password);
  for (const [cashier, full_name] of [[KAVYA, 'Kavya N'], [MANOJ, 'Manoj P']] as const)
    await app.invoke('users_create', { data: { ...cashier, full_name, role: 'cashier' } });
  await app.invoke('products_create', { data: shelfProduct('TEA01', 'Nilgiri Tea 250g', 140, '0902') });
  await app.invoke('products_create', { data: shelfProduct('SUG01', 'Sugar 1kg', 48, '0902') });
  page = await openPage(browser, app, { route: '/login' });
});

afterAll(async () => {
  await browser?.close();
  await app?.stop();
});

const { codeField, cartLines, scan } = till(() => page);

/** Signs the page's user in elsewhere, then makes the page call the back end by typing a code. */
async function endSessionElsewhere() {
  const elsewhere = await app.invoke<{ success: boolean }>('auth_login', KAVYA);
  expect(elsewhere.success).toBe(true);
  await codeField().fill('S');
  await page.getByRole('alert').getByText(ENDED).waitFor();
  expect(page.url()).toMatch(/#\/login$/);
}

test('the next call after a sign-in elsewhere shows the sign-in page, and signing in again brings the bill back', async () => {
  await signInPage(page, KAVYA.username, KAVYA.password);
  await page.goto(`${app.url}#/billing`);
  await page.getByText('Cart is empty. Enter item code or select products.').waitFor();
  await scan('TEA01');
  await scan('SUG01', '2');
  await expect.poll(cartLines).toEqual(['Nilgiri Tea 250g x1', 'Sugar 1kg x2']);

  await endSessionElsewhere();
  expect(await page.evaluate(() => sessionStorage.getItem('pos_token'))).toBeNull();
  await screenshot(page, 'session-ended-sign-in');

  await signInPage(page, KAVYA.username, KAVYA.password);
  expect(page.url()).toMatch(/#\/billing$/);
  await expect.poll(cartLines).toEqual(['Nilgiri Tea 250g x1', 'Sugar 1kg x2']);
  expect(await page.getByText(ENDED).count()).toBe(0);
});

test('another user signing in after the ended session gets the dashboard and an empty bill', async () => {
  await endSessionElsewhere();
  await signInPage(page, MANOJ.username, MANOJ.password);
  expect(page.url()).toMatch(/#\/$/);
  await page.goto(`${app.url}#/billing`);
  await page.getByText('Cart is empty. Enter item code or select products.').waitFor();
  expect(await cartLines()).toEqual([]);
});

test('a scan that meets the ended session leaves the message, tries no sign-in, and logs no error', async () => {
  const errors: string[] = [];
  let signIns = 0;
  page.on('pageerror', (error) => errors.push(error.message));
  // The browser reports each refused call's HTTP status on the console too; that is no error of the page.
  page.on('console', (line) => {
    if (line.type() === 'error' && !line.text().startsWith('Failed to load resource')) errors.push(line.text());
  });
  page.on('request', (request) => {
    if (new URL(request.url()).pathname === '/invoke/auth_login') signIns += 1;
  });
  await page.goto(`${app.url}#/billing`);
  await codeField().focus();
  expect((await app.invoke<{ success: boolean }>('auth_login', MANOJ)).success).toBe(true);

  // A scanner's burst: eight characters and Enter within 50 ms.
  await page.keyboard.type('C1234567', { delay: 5 });
  await page.keyboard.press('Enter');
  await page.getByRole('alert').getByText(ENDED).waitFor();
  expect(await page.getByLabel('Username').inputValue()).toBe('');
  expect(await page.getByRole('alert').allInnerTexts()).toEqual([ENDED]);
  await screenshot(page, 'session-ended-after-scan');

  // The message stays until the user signs in.
  await submitSignIn(page, MANOJ.username, '');
  await page.getByText('Please enter both username and password').waitFor();
  expect(await page.getByRole('alert').allInnerTexts()).toEqual([ENDED, 'Please enter both username and password']);
  await screenshot(page, 'session-ended-and-refused');
  expect(signIns).toBe(0);
  await signInPage(page, MANOJ.username, MANOJ.password);
  expect(signIns).toBe(1);
  expect(await page.getByText(ENDED).count()).toBe(0);
  expect(errors).toEqual([]);
});
