// First run to signed-in layout: the setup wizard on a fresh data folder,
// sign-in, navigation by role and mode, guards, reload and sign-out.
import { afterAll, beforeAll, expect, test } from 'vitest';
import type { Browser, Page } from 'playwright-core';
import { invokeInPage, launchBrowser, openPage, screenshot, startApp, submitSignIn, type App } from './harness';

let app: App;
let browser: Browser;

beforeAll(async () => {
  app = await startApp();
  browser = await launchBrowser();
});

afterAll(async () => {
  await browser?.close();
  await app?.stop();
});

const ADMIN_RESTAURANT = [
  'Dashboard',
  'Tables',
  'Orders',
  'Products',
  'Inventory',
  'Purchases',
  'Parties',
  'Sales & Returns',
  'Reports',
  'Tasks',
  'Chats',
  'Apps',
  'Users',
  'Settings',
];
const CASHIER_RESTAURANT = ['Dashboard', 'Tables', 'Orders', 'Parties', 'Sales & Returns', 'Chats'];

/** The drawer's entries; they follow the user's role and the business mode once both have loaded. */
async function navigation(page: Page): Promise<string[]> {
  const entries = page.locator('.MuiDrawer-paper .MuiListItemButton-root');
  return (await entries.allInnerTexts()).map((t) => t.trim());
}

/** A screenshot once transitions and ripples have finished, the pointer out of the way. */
async function shot(page: Page, name: string) {
  await page.mouse.move(0, 0);
  await page.waitForFunction(() => document.getAnimations().every((a) => a.playState !== 'running'));
  await screenshot(page, `auth-${name}`);
}

async function signOut(page: Page) {
  await page.getByRole('button', { name: 'Profile menu' }).click();
  await page.getByRole('menuitem', { name: 'Logout' }).click();
  await page.getByText('Sign in to continue').waitFor();
}

test('a new business is set up, signs in by role and signs out', async () => {
  // Whatever the address, a fresh data folder shows the wizard.
  const page = await openPage(browser, app, { route: '/login' });
  await page.getByText('Welcome to Corvello').waitFor();
  expect(await app.invoke('setup_has_users')).toBe(false);
  await shot(page, 'wizard-1-business-type');

  await page.getByRole('button', { name: /^Restaurant/ }).click();
  await page.getByRole('button', { name: 'Next' }).click();

  await page.getByLabel('Business Name').fill('Spice Route Kitchen');
  await page.getByLabel('Address').fill('14 Linking Road, Bandra West, Mumbai');
  await page.getByLabel('Phone').fill('98200 11223');
  await shot(page, 'wizard-2-details');
  await page.getByRole('button', { name: 'Next' }).click();

  await expect.poll(() => page.getByRole('button', { name: 'Next' }).isDisabled()).toBe(true);
  await page.getByRole('button', { name: /^Yes/ }).click();
  await page.getByLabel('GSTIN (15 digits)').fill('27pqrsx5678k1z4');
  await page.getByText('State: Maharashtra (27)').waitFor();
  await page.getByText('GSTIN validated. Place of supply:').waitFor();
  await shot(page, 'wizard-3-gst');
  await page.getByRole('button', { name: 'Next' }).click();

  await page.getByLabel('Full Name').fill('Priya Menon');
  // A sign-in name over 64 characters is kept as typed, said to be too long, and holds the wizard back.
  await page.getByLabel('Username').pressSequentially('p'.repeat(70));
  await expect.poll(() => page.getByLabel('Username').inputValue()).toBe('p'.repeat(70));
  await page.getByText('Username must be at most 64 characters').waitFor();
  expect(await page.getByRole('button', { name: 'Next' }).isDisabled()).toBe(true);
  await page.getByLabel('Username').fill('priya');
  await expect.poll(() => page.getByText('Username must be at most 64 characters').count()).toBe(0);
  await page.getByLabel('Password').fill('short');
  await page.getByRole('button', { name: 'Next' }).click();

  await page.getByText("You're all set!").waitFor();
  await page.getByLabel('Load sample products and customers').check();
  // The account is checked only now: the refusal shows here and nothing is stored.
  await page.getByRole('button', { name: 'Get Started' }).click();
  await page.getByText('Password must be at least 8 characters').waitFor();
  expect(await app.invoke('setup_has_users')).toBe(false);
  await shot(page, 'wizard-5-refused');

  await page.getByRole('button', { name: 'Back' }).click();
  await page.getByLabel('Password').fill('tandoor-2024');
  await page.getByRole('button', { name: 'Next' }).click();
  await shot(page, 'wizard-5-done');
  await page.getByRole('button', { name: 'Get Started' }).click();

  await page.getByText('Sign in to continue').waitFor();
  const settings = await app.invoke<Record<string, string>>('settings_get_all');
  expect(settings).toMatchObject({
    setup_completed: 'true',
    business_name: 'Spice Route Kitchen',
    business_mode: 'restaurant',
    business_gstin: '27PQRSX5678K1Z4',
    business_state_code: '27',
    gst_enabled: 'true',
    default_tax_rate: '18',
    sample_data_loaded: 'true',
  });
  await app.signIn('priya', 'tandoor-2024');
  expect(await app.invoke<unknown[]>('customers_get_all', { search: null })).toHaveLength(5);
  await shot(page, 'login-light');

  // Sign-in takes a name of any length (older accounts may have one over 64); a new name stops at 64 above.
  await page.getByLabel('Username').pressSequentially('q'.repeat(70));
  await expect.poll(() => page.getByLabel('Username').inputValue()).toBe('q'.repeat(70));
  await submitSignIn(page, 'priya', 'wrong password');
  await page.getByText('Invalid password').waitFor();
  await shot(page, 'login-error');

  await submitSignIn(page, 'priya', 'tandoor-2024');
  await expect.poll(() => navigation(page)).toEqual(ADMIN_RESTAURANT);
  await page.getByText('Spice Route Kitchen').waitFor();
  await shot(page, 'layout-admin-light');

  // A reload keeps the sign-in.
  await page.reload();
  await expect.poll(() => navigation(page)).toEqual(ADMIN_RESTAURANT);
  expect(page.url()).toMatch(/#\/$/);

  await page.getByRole('button', { name: 'Toggle theme' }).click();
  await expect.poll(async () => (await app.invoke<string>('settings_get', { key: 'theme_mode' }))).toBe('dark');
  await shot(page, 'layout-admin-dark');

  await signOut(page);
  await shot(page, 'login-dark');
  await page.goto(`${app.url}#/users`);
  await page.waitForURL((url) => url.hash === '#/login');
  await page.getByText('Sign in to continue').waitFor();

  // A cashier sees only the cashier's entries and is refused admin pages.
  await app.signIn('priya', 'tandoor-2024');
  await app.invoke('users_create', {
    data: { username: 'ravi', password: 'counter-one', full_name: 'Ravi Kumar', role: 'cashier' },
  });
  await submitSignIn(page, 'ravi', 'counter-one');
  await expect.poll(() => navigation(page)).toEqual(CASHIER_RESTAURANT);
  await page.goto(`${app.url}#/users`);
  await page
    .getByText("Access Denied. You don't have permission to access this page. Required role: admin.")
    .waitFor();
  await expect.poll(() => navigation(page)).toEqual(CASHIER_RESTAURANT);
  await shot(page, 'layout-cashier-denied');

  // The back end refuses the cashier too, whatever the page's script sends.
  const refusal = await invokeInPage(page, 'users_create', {
    data: { username: 'intruder', password: 'taken-over', full_name: 'X', role: 'admin' },
  });
  expect(refusal).toEqual({ status: 400, body: 'Not allowed' });
  const accounts = await app.invoke<{ username: string }[]>('users_get_all');
  expect(accounts.map((u) => u.username)).toEqual(['priya', 'ravi']);

  await page.goto(`${app.url}#/no-such-page`);
  await page.getByText('Page not found').waitFor();
  await page.getByText('404').waitFor();

  await page.goto(`${app.url}#/`);
  await signOut(page);
  await page.waitForURL((url) => url.hash === '#/login');
  await page.close();
});
