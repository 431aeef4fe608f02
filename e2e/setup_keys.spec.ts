// The set-up wizard from the keyboard alone, in Chromium and in WebKitGTK:
// each step opens with the focus on its first field, Enter in a step's last
// field goes on (Get Started on the last step), and says what is missing
// when the step is not complete. A GSTIN too long is kept whole and refused.
import { afterAll, beforeAll, expect, test } from 'vitest';
import { startApp, type App } from './harness';
import { openKeys, type Keys } from './keys';

let app: App;
let keys: Keys;

beforeAll(async () => {
  app = await startApp();
  keys = await openKeys(app);
});

afterAll(async () => {
  await keys?.close();
  await app?.stop();
});

test('walks the wizard by keys: first field focused, Enter goes on, what is missing is said', async () => {
  await keys.open('/');
  await keys.waitForText('What type of business are you?');
  await keys.waitForFocus('Retail Store');
  await keys.press('Tab');
  await keys.waitForFocus('Restaurant');
  await keys.press('Enter');

  await keys.waitForFocus('Business Name');
  await keys.type('Udupi Corner');
  await keys.press('Tab');
  await keys.waitForFocus('Address');
  await keys.type('4 Car Street, Udupi');
  await keys.press('Tab');
  await keys.waitForFocus('Phone');
  await keys.type('0820 252 0101');
  await keys.press('Tab');
  await keys.waitForFocus('Currency');
  await keys.press('Enter');

  await keys.waitForText('Is your business GST registered?');
  await keys.waitForFocus('Yes');
  await keys.press('Enter');
  await keys.waitForFocus('GSTIN (15 digits)');
  // A pasted GSTIN with one character too many stays whole and holds the wizard back.
  await keys.type('29ABCDE1234F1Z5X');
  expect(await keys.value('GSTIN (15 digits)')).toBe('29ABCDE1234F1Z5X');
  await keys.waitForText('GSTIN must be at most 15 characters');
  await keys.press('Backspace');
  await keys.waitForText('GSTIN validated. Place of supply:');
  await keys.press('Tab');
  await keys.waitForFocus('Tax Registration Number');
  await keys.press('Tab');
  await keys.waitForFocus('Default Tax Rate');
  await keys.press('Tab');
  await keys.waitForFocus('Price Includes GST');
  await keys.press('Tab');
  await keys.waitForFocus('Auto Round-off');
  await keys.press('Enter');

  await keys.waitForFocus('Full Name');
  await keys.type('Kamala Shet');
  await keys.press('Tab');
  await keys.press('Tab');
  await keys.waitForFocus('Password');
  await keys.type('short');
  await keys.press('Enter');
  await keys.waitForText('A sign-in name is required');
  await keys.waitForFocus('Password');
  await keys.press('Shift+Tab');
  await keys.waitForFocus('Username');
  await keys.type('kamala');
  await keys.press('Tab');
  await keys.waitForFocus('Password');
  await keys.press('End');
  await keys.press('Enter');
  await keys.waitForText('Password must be at least 8 characters');
  await keys.screenshot('setup-keys-missing');
  await keys.type('-pass1');
  expect(await keys.value('Password')).toBe('short-pass1');
  await keys.press('Enter');

  await keys.waitForText("You're all set!");
  await keys.waitForFocus('Load sample products and customers');
  await keys.press('Enter');
  await keys.waitForText('Sign in to continue');

  await app.signIn('kamala', 'short-pass1');
  const settings = await app.invoke<Record<string, string>>('settings_get_all');
  expect(settings).toMatchObject({
    setup_completed: 'true',
    business_mode: 'restaurant',
    business_name: 'Udupi Corner',
    business_address: '4 Car Street, Udupi',
    business_phone: '0820 252 0101',
    business_gstin: '29ABCDE1234F1Z5',
    business_state_code: '29',
    gst_enabled: 'true',
  });
  const users = await app.invoke<{ username: string; full_name: string; role: string }[]>('users_get_all');
  expect(users.map((u) => [u.username, u.full_name, u.role])).toEqual([['kamala', 'Kamala Shet', 'admin']]);
});
