// The first key after a dialog or the customer search lands whole, in Chromium
// and in WebKitGTK: wherever the till gives the focus back to the code field,
// a code typed at scanner speed the instant the key is pressed (no pause
// between the keys) goes into the code field entire and adds its product,
// twenty times in a row, and nothing of it lands in another field. Every till
// key acts as soon as a dialog has closed.
import { afterAll, beforeAll, expect, test } from 'vitest';
import { HARNESS_USER, provision, startApp, type App } from './harness';
import { openKeys, type Keys, type Stroke } from './keys';
import { CODE, shelfProduct } from './till';

let app: App;
let keys: Keys;

const owner = { username: 'meena', password: 'counter-2026', full_name: 'Meena Iyer' };
// FC02's last three characters are another product's code: a lost first key adds the wrong product.
const COFFEE = 'Filter Coffee 200g';
const CUMIN = 'Cumin 200g';
const untracked = (code: string, name: string, price: number) => ({
  ...shelfProduct(code, name, price),
  track_inventory: false,
  stock_quantity: 0,
});

beforeAll(async () => {
  app = await startApp();
  await provision(app, { business_name: 'Iyer Stores', business_state_code: '33' }, owner);
  await app.invoke('products_create', { data: untracked('FC02', COFFEE, 120) });
  await app.invoke('products_create', { data: untracked('C02', CUMIN, 60) });
  await app.invoke('products_create', { data: untracked('RICE01', 'Sona Masoori 5kg', 380) });
  for (const name of ['Ravi Traders', 'Rama Stores']) {
    await app.invoke('parties_create', { data: { name, mobile: '9840012345', gstin: '', type: 'customer' } });
  }
  keys = await openKeys(app);
  await keys.signIn(owner.username, owner.password);
  await keys.open('/billing');
  await keys.waitForText('Cart is empty. Enter item code or select products.');
  // The catalogue is in the page, as on a till that has been open a while.
  await keys.waitForText(CUMIN);
});

afterAll(async () => {
  await keys?.close();
  await app?.stop();
});

const SEARCH = 'Customer name or phone...';
const TIMES = 20;

/** Waits for the focus on the control of exactly that name (the question's "Clear", not its dialog "Clear Bill"). */
const focusOn = (name: string) => expect.poll(() => keys.focused(), { timeout: 30_000 }).toBe(name);
/** Waits until a dialog has taken the focus from the code field. */
const dialogTookFocus = () =>
  keys.until(() => document.activeElement?.closest('[role="dialog"]') != null);

/** The cart as product name → quantity. */
const cart = () =>
  keys.run(() =>
    Object.fromEntries(
      [...document.querySelectorAll('[data-testid="cart-line"]')].map((line) => [
        line.querySelector('p')?.textContent?.trim() ?? '',
        Number(line.querySelector('[data-testid="line-quantity"]')?.textContent),
      ]),
    ),
  );

/** Fields other than the code field that hold any part of the code. */
const codeElsewhere = () =>
  keys.run(() =>
    [...document.querySelectorAll<HTMLInputElement | HTMLTextAreaElement>('input, textarea')]
      .filter((field) => /c0|fc/i.test(field.value))
      .map((field) => field.getAttribute('aria-label') ?? field.labels?.[0]?.textContent ?? field.name),
  );

/**
 * Presses the keys and, with no pause after them, types FC02 and Enter as a
 * scanner does; then Enter for one. The cart must then hold one more Filter
 * Coffee, and nothing else must have changed.
 */
async function scanRightAfter(expected: Record<string, number>, ...strokes: Stroke[]) {
  await keys.burst(...strokes, { type: 'fc02' }, { press: 'Enter' });
  await keys.waitForFocus('Qty');
  await keys.press('Enter');
  await keys.waitForFocus(CODE);
  const wanted = { ...expected, [COFFEE]: (expected[COFFEE] ?? 0) + 1 };
  await expect.poll(cart, { timeout: 30_000 }).toEqual(wanted);
  expect(await codeElsewhere()).toEqual([]);
  return wanted;
}

const noPartyMade = async () => {
  for (const search of ['fc', 'c02', 'zed']) {
    expect(await app.invoke<unknown[]>('parties_get_all', { search, partyType: null })).toEqual([]);
  }
};

test('Escape from the customer list: the code typed at once lands whole', async () => {
  let lines = await cart();
  for (let i = 0; i < TIMES; i++) {
    await keys.press('F2');
    await keys.waitForFocus(SEARCH);
    await keys.type('ra');
    await expect.poll(() => keys.options(), { timeout: 30_000 }).toHaveLength(2);
    lines = await scanRightAfter(lines, { press: 'Escape' });
    expect(await keys.value(SEARCH)).toBe('');
  }
  await noPartyMade();
});

test('Escape out of New Customer, from the create row and from its button: the code lands whole, nobody is made', async () => {
  let lines = await cart();
  for (let i = 0; i < TIMES; i++) {
    if (i % 2 === 0) {
      await keys.press('F2');
      await keys.waitForFocus(SEARCH);
      await keys.type('zed');
      await expect.poll(() => keys.activeOption(), { timeout: 30_000 }).toBe('Create "zed"');
      await keys.press('Enter');
    } else {
      await keys.focus('New Customer');
      await keys.press('Enter');
    }
    await keys.waitForFocus('Name');
    lines = await scanRightAfter(lines, { press: 'Escape' });
  }
  await keys.waitForNoDialog();
  expect(await keys.value(SEARCH)).toBe('');
  await noPartyMade();
});

test("Clear's question, kept by Escape or answered by Enter: the code lands whole", async () => {
  let lines = await cart();
  for (let i = 0; i < TIMES; i++) {
    // At once, while the last question may still be fading out: Enter must answer it all the same.
    await keys.press('F4');
    await focusOn('Clear');
    const clears = i % 2 === 1;
    lines = await scanRightAfter(clears ? {} : lines, { press: clears ? 'Enter' : 'Escape' });
  }
});

test('Escape from Hold: the code lands whole and nothing is held', async () => {
  let lines = await cart();
  for (let i = 0; i < TIMES; i++) {
    await keys.press('F6');
    await keys.waitForFocus('Bill Label');
    lines = await scanRightAfter(lines, { press: 'Escape' });
  }
  expect(await app.invoke<unknown[]>('held_bills_get_all')).toEqual([]);
});

test('Escape from Held Bills: the code lands whole', async () => {
  let lines = await cart();
  for (let i = 0; i < TIMES; i++) {
    await keys.press('F7');
    await dialogTookFocus();
    lines = await scanRightAfter(lines, { press: 'Escape' });
  }
});

test('every till key acts at once after a dialog has closed', async () => {
  // [key, what shows that it acted, how to get back to the code field]
  const acts: [string, () => Promise<unknown>, Stroke][] = [
    ['F2', () => keys.waitForFocus(SEARCH), { press: 'Escape' }],
    ['F4', () => focusOn('Clear'), { press: 'Escape' }],
    ['F6', () => keys.waitForFocus('Bill Label'), { press: 'Escape' }],
    ['F7', dialogTookFocus, { press: 'Escape' }],
    ['F8', () => keys.waitForFocus('Discount'), { press: 'Escape' }],
    ['F9', () => keys.waitForFocus('Amount Tendered'), { press: 'Escape' }],
  ];
  const lines = await cart();
  for (let round = 0; round < 3; round++) {
    for (const [key, acted, back] of acts) {
      await keys.press('F7');
      await dialogTookFocus();
      await keys.burst({ press: 'Escape' }, { press: key });
      await acted();
      await keys.burst(back);
      if (key === 'F8') await keys.focus(CODE);
      await keys.waitForFocus(CODE);
      await keys.waitForNoDialog();
    }
  }
  expect(await cart()).toEqual(lines);
  expect(await app.invoke<unknown[]>('sales_get_all', {})).toEqual([]);
});

test.each([1, 2, 3])(
  'after a Resume from a list of %i, the next scan lands whole',
  async (entries) => {
    // The others in the list, older than each bill held below, so that one is first.
    const others: number[] = [];
    const users = await app.invoke<{ id: number; username: string }[]>('users_get_all');
    const user_id = users.find((user) => user.username === HARNESS_USER.username)?.id;
    const rice = JSON.stringify({
      items: [{ product_id: 3, item_code: 'RICE01', product_name: 'Sona Masoori 5kg', hsn_code: '1006', unit_price: 380,
        gst_rate: 5, cess_rate: 0, quantity: 1, discount: 0, notes: '' }],
      discountAmount: 0, discountType: 'flat', notes: '',
    });
    for (let i = 1; i < entries; i++) {
      others.push(await app.invoke<number>('held_bills_create', { data: { label: `Other ${i}`, user_id, items_json: rice } }));
    }
    let lines = await cart();
    for (let i = 0; i < TIMES; i++) {
      await keys.press('F6');
      await keys.waitForFocus('Bill Label');
      await keys.type(`Parcel ${i}`);
      await keys.press('Enter');
      await expect.poll(cart, { timeout: 30_000 }).toEqual({});
      await keys.waitForFocus(CODE);
      await keys.press('F7');
      await keys.waitForText(`Held Bills (${entries})`);
      await keys.waitForFocus(`Parcel ${i}`);
      await keys.press('Enter');
      await expect.poll(cart, { timeout: 30_000 }).toEqual(lines);
      lines = await scanRightAfter(lines);
      // Nothing takes the focus once the list has gone.
      await keys.waitForNoDialog();
      expect(await keys.focused()).toBe(CODE);
    }
    const held = await app.invoke<{ id: number }[]>('held_bills_get_all');
    expect(held.map((bill) => bill.id).sort()).toEqual([...others].sort());
    for (const id of others) await app.invoke('held_bills_delete', { id });
  },
  300_000,
);

test("the payment's New Sale: the code lands whole on the new bill", async () => {
  // A bill of one Filter Coffee to start from.
  if (Object.keys(await cart()).length > 0) {
    await keys.press('F4');
    await focusOn('Clear');
    await keys.press('Enter');
    await expect.poll(cart, { timeout: 30_000 }).toEqual({});
    await keys.waitForFocus(CODE);
  }
  await scanRightAfter({});
  for (let i = 0; i < TIMES; i++) {
    await keys.press('F9');
    await keys.waitForFocus('Amount Tendered');
    await keys.type('500');
    await keys.press('Enter');
    // Once the receipt has taken the focus, which it does after the payment has given its own back.
    await keys.until(() => document.activeElement?.closest('[role="dialog"]')?.querySelector('[data-testid="receipt-preview"]') != null);
    await keys.focus('New Sale');
    await scanRightAfter({}, { press: 'Enter' });
  }
  expect(await app.invoke<unknown[]>('sales_get_all', {})).toHaveLength(TIMES);
}, 300_000);
