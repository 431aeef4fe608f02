// Accounts, settings and integrations through the real back end: an
// administrator adds and retires a cashier, the cashier changes their own
// password, the settings screen stores a GSTIN, the apps screen filters and
// toggles a connection.
import { afterAll, beforeAll, describe, expect, test } from 'vitest';
import type { Browser, Page } from 'playwright-core';
import { invokeInPage, launchBrowser, openPage, provision, screenshot, startApp, submitSignIn, type App } from './harness';

const LAST_ADMIN = 'The last active administrator cannot be deactivated or demoted.';

let app: App;
let browser: Browser;

beforeAll(async () => {
  app = await startApp();
  browser = await launchBrowser();
  await provision(
    app,
    { business_name: 'Kirana Corner', business_mode: 'retail' },
    { username: 'asha', full_name: 'Asha Rao', password: 'admin-pass-1' },
  );
});

afterAll(async () => {
  await browser?.close();
  await app?.stop();
});

async function signIn(username: string, password: string, route = '/'): Promise<Page> {
  const page = await openPage(browser, app, { route: '/login' });
  await submitSignIn(page, username, password);
  await page.getByLabel('Profile menu').waitFor();
  if (route !== '/') await page.evaluate((r) => (location.hash = `#${r}`), route);
  return page;
}

async function loginError(username: string, password: string): Promise<string> {
  const page = await openPage(browser, app, { route: '/login' });
  await submitSignIn(page, username, password);
  const text = (await page.getByRole('alert').textContent()) ?? '';
  await page.context().close();
  return text;
}

describe('accounts', () => {
  test('an administrator adds a cashier, who changes their password and is later deactivated', async () => {
    const admin = await signIn('asha', 'admin-pass-1', '/users');
    await admin.getByText('User Management').waitFor();

    await admin.getByRole('button', { name: 'Add User' }).click();
    const add = admin.getByRole('dialog');
    await add.getByLabel('Full Name').fill('Ravi Kumar');
    await add.getByLabel('Username').fill('ravi');
    await add.getByLabel('Password').fill('ravi-pass');
    await screenshot(admin, 'users-add-dialog');
    await add.getByRole('button', { name: 'Create' }).click();
    const row = admin.getByTestId('user-row-ravi');
    await row.getByText('CASHIER').waitFor();
    await row.getByText('Active').waitFor();

    // The only administrator cannot retire their own account.
    await admin.getByRole('button', { name: 'Deactivate asha' }).click();
    await admin.getByRole('dialog').getByRole('button', { name: 'Deactivate' }).click();
    await admin.getByText(LAST_ADMIN).waitFor();
    await screenshot(admin, 'users-list');

    // The cashier signs in and changes their password on the profile page.
    const cashier = await signIn('ravi', 'ravi-pass');
    await cashier.getByLabel('Profile menu').click();
    await cashier.getByRole('menuitem', { name: 'Profile' }).click();
    await cashier.getByText('Manage your account information and change your password.').waitFor();
    await cashier.getByText('@ravi').waitFor();
    await cashier.getByLabel('Current Password').fill('wrong-pass');
    await cashier.getByLabel('New Password').fill('ravi-new-1');
    await cashier.getByLabel('Confirm Password').fill('ravi-new-1');
    await cashier.getByRole('button', { name: 'Save Changes' }).click();
    await cashier.getByText('Failed to update profile').waitFor();
    await cashier.getByLabel('Current Password').fill('ravi-pass');
    await cashier.getByRole('button', { name: 'Save Changes' }).click();
    await cashier.getByText('Profile updated successfully').waitFor();
    await expect.poll(() => cashier.getByLabel('Current Password').inputValue()).toBe('');
    await screenshot(cashier, 'profile');
    await cashier.context().close();

    expect(await loginError('ravi', 'ravi-pass')).toContain('Invalid password');
    const relogin = await signIn('ravi', 'ravi-new-1');
    await relogin.context().close();

    // The administrator deactivates the cashier, who can no longer sign in.
    await admin.getByRole('button', { name: 'Deactivate ravi' }).click();
    await admin.getByRole('dialog').getByText('Are you sure you want to deactivate "Ravi Kumar"?').waitFor();
    await admin.getByRole('dialog').getByRole('button', { name: 'Deactivate' }).click();
    await row.getByText('Inactive').waitFor();
    expect(await loginError('ravi', 'ravi-new-1')).toContain('User not found');
    await admin.context().close();
  });
});

describe('the Add User form', () => {
  test('asks before a filled form is discarded, and closes an untouched one at once', async () => {
    const admin = await signIn('asha', 'admin-pass-1', '/users');
    await admin.getByText('User Management').waitFor();
    const form = admin.getByRole('dialog', { name: 'Add User' });
    const question = admin.getByRole('dialog', { name: 'Discard the changes?' });

    await admin.getByRole('button', { name: 'Add User' }).click();
    await form.getByLabel('Full Name').waitFor();
    await admin.keyboard.press('Escape');
    await expect.poll(() => admin.getByRole('dialog').count()).toBe(0);

    await admin.getByRole('button', { name: 'Add User' }).click();
    await form.getByLabel('Full Name').fill('Meera Iyer');
    await admin.keyboard.press('Escape');
    await question.getByRole('button', { name: 'Keep Editing' }).waitFor();
    expect(await question.getByRole('button', { name: 'Keep Editing' }).evaluate((b) => b === document.activeElement)).toBe(true);
    await admin.keyboard.press('Enter');
    await expect.poll(() => question.count()).toBe(0);
    expect(await form.getByLabel('Full Name').inputValue()).toBe('Meera Iyer');

    // Typed away and back again: the values are what it opened with, so it closes at once.
    await form.getByLabel('Full Name').fill('');
    await form.getByRole('button', { name: 'Cancel' }).click();
    await expect.poll(() => admin.getByRole('dialog').count()).toBe(0);

    // A click outside a filled form asks too; Discard throws the typing away.
    await admin.getByRole('button', { name: 'Add User' }).click();
    await form.getByLabel('Full Name').fill('Meera Iyer');
    await admin.mouse.click(8, 8);
    await question.getByRole('button', { name: 'Discard' }).click();
    await expect.poll(() => admin.getByRole('dialog').count()).toBe(0);
    await admin.getByRole('button', { name: 'Add User' }).click();
    expect(await form.getByLabel('Full Name').inputValue()).toBe('');
    await admin.context().close();
  });

  test('a 65-character username is kept whole and refused; 64 is created as typed', async () => {
    const admin = await signIn('asha', 'admin-pass-1', '/users');
    await admin.getByText('User Management').waitFor();
    await admin.getByRole('button', { name: 'Add User' }).click();
    const form = admin.getByRole('dialog', { name: 'Add User' });
    await form.getByLabel('Full Name').fill('Long Name');
    await form.getByLabel('Password').fill('long-pass-1');
    const name = 'abcdefghij'.repeat(6) + 'klmno';
    await form.getByLabel('Username').focus();
    await admin.keyboard.type(name);
    expect(await form.getByLabel('Username').inputValue()).toBe(name);
    await form.getByText('Username must be at most 64 characters').waitFor();
    expect(await form.getByRole('button', { name: 'Create' }).isDisabled()).toBe(true);
    await screenshot(admin, 'users-name-too-long');
    // Enter in the field is refused as well.
    await admin.keyboard.press('Enter');
    expect(await form.isVisible()).toBe(true);

    await admin.keyboard.press('Backspace');
    await expect.poll(() => form.getByText('Username must be at most 64 characters').count()).toBe(0);
    await form.getByRole('button', { name: 'Create' }).click();
    await expect.poll(() => admin.getByRole('dialog').count()).toBe(0);
    const users = await app.invoke<{ username: string }[]>('users_get_all');
    expect(users.map((u) => u.username)).toContain(name.slice(0, 64));
    expect(users.some((u) => u.username.length > 64)).toBe(false);
    await admin.context().close();
  });
});

describe('settings', () => {
  test('saves a GSTIN with its state, and only what was changed', async () => {
    const page = await signIn('asha', 'admin-pass-1', '/settings');
    await page.getByRole('tab', { name: 'Account' }).waitFor();
    await page.getByLabel('Phone').fill('080 2345 6789');
    await screenshot(page, 'settings-account');

    await page.getByRole('tab', { name: 'GST & Tax' }).click();
    await page.getByText('GST is not enabled for this business.', { exact: false }).waitFor();
    await page.getByLabel('Enable GST').check();
    await page.getByLabel('GSTIN').fill('29abcde1234f1z5');
    await page.getByText('Karnataka (29)').waitFor();
    expect(await page.getByLabel('GSTIN').inputValue()).toBe('29ABCDE1234F1Z5');
    await screenshot(page, 'settings-gst');

    // Changed elsewhere while the screen is open: the save must leave it.
    await app.invoke('settings_set', { key: 'theme_mode', value: 'dark' });

    await page.getByRole('button', { name: 'Save Changes' }).click();
    await page.getByText('Settings saved').waitFor();
    const stored = await app.invoke<Record<string, string>>('settings_get_all');
    expect(stored).toMatchObject({
      business_gstin: '29ABCDE1234F1Z5',
      business_state_code: '29',
      gst_enabled: 'true',
      business_phone: '080 2345 6789',
      theme_mode: 'dark',
    });
    expect(stored).not.toHaveProperty('low_stock_alerts');

    await page.getByRole('tab', { name: 'Appearance' }).click();
    await page.getByText('Corvello Desktop v1.0.0').waitFor();
    await screenshot(page, 'settings-appearance');

    // Reopened, the screen shows the stored state beside the GSTIN.
    await page.reload();
    await page.getByRole('tab', { name: 'GST & Tax' }).click();
    await page.getByText('State: 29').waitFor();
    await page.context().close();
  });
});

describe('apps', () => {
  test('filters the catalogue and toggles a connection', async () => {
    const page = await signIn('asha', 'admin-pass-1', '/apps');
    await page.getByText('0 apps connected.', { exact: false }).waitFor();
    await page.getByRole('button', { name: 'All (15)' }).waitFor();
    await screenshot(page, 'apps');

    await page.getByPlaceholder('Search apps...').fill('pay');
    await page.getByText('2 apps', { exact: true }).waitFor();
    const names = await page.locator('[data-testid^="app-"] h6').allTextContents();
    expect(names).toEqual(['PayU', 'Razorpay']);
    await page.getByLabel('Clear search').click();
    await page.getByText('15 apps', { exact: true }).waitFor();

    const stripe = page.getByTestId('app-stripe');
    await stripe.getByRole('button', { name: 'Connect' }).click();
    await stripe.getByRole('button', { name: 'Disconnect' }).waitFor();
    await page.getByText('1 app connected.', { exact: false }).waitFor();
    await page.getByRole('button', { name: 'Connected (1)' }).click();
    await page.getByText('1 app', { exact: true }).waitFor();
    await screenshot(page, 'apps-connected');
    const { body: apps } = await invokeInPage<{ id: string; is_connected: boolean; connected_at: string | null }[]>(
      page,
      'apps_get_all',
    );
    const stored = apps.find((a) => a.id === 'stripe')!;
    expect(stored.is_connected).toBe(true);
    expect(stored.connected_at).toMatch(/^\d{4}-\d\d-\d\d \d\d:\d\d:\d\d$/);

    await stripe.getByRole('button', { name: 'Disconnect' }).click();
    await page.getByText('No apps found matching your criteria').waitFor();
    await page.getByRole('button', { name: 'Not Connected (15)' }).waitFor();
    await page.context().close();
  });
});
