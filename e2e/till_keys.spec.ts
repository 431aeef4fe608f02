// The till by keys alone, in Chromium and in WebKitGTK (the window's engine),
// where the focus behaves as a cashier meets it: a whole sale without the
// mouse, Tab out of the empty code field, the customer search as a combobox
// that Escape leaves for the next scan, after the Hold, New Customer and
// Delete Table Order dialogs the next keys go where the cashier expects, Enter
// completes a payment by any method, Shift+Tab wraps round in every dialog,
// and Clear asks before it empties a bill.
import { afterAll, beforeAll, expect, test } from 'vitest';
import { provision, startApp, type App } from './harness';
import { openKeys, type Keys } from './keys';
import { shelfProduct, CODE, scanByKeys } from './till';

let app: App;
let keys: Keys;

const owner = { username: 'farah', password: 'counter-2025', full_name: 'Farah Khan' };

beforeAll(async () => {
  app = await startApp();
  await provision(app, { business_name: 'Khan Kirana', business_state_code: '27' }, owner);
  await app.invoke('products_create', { data: shelfProduct('RICE01', 'Sona Masoori 5kg', 380) });
  await app.invoke('products_create', { data: shelfProduct('DAL01', 'Toor Dal 1kg', 150) });
  for (const [name, gstin] of [['Chennai Spice Traders', '33AAACC1234F1Z5'], ['Cheran Stores', '']]) {
    await app.invoke('parties_create', { data: { name, mobile: '9840012345', gstin, type: 'customer' } });
  }
  keys = await openKeys(app);
  await keys.signIn(owner.username, owner.password);
  await keys.open('/billing');
  await keys.waitForText('Cart is empty. Enter item code or select products.');
});

afterAll(async () => {
  await keys?.close();
  await app?.stop();
});

const SEARCH = 'Customer name or phone...';

/** The cart's lines as "name xquantity". */
const cartLines = () =>
  keys.run(() =>
    [...document.querySelectorAll('[data-testid="cart-line"]')].map((line) => {
      const name = line.querySelector('p')?.textContent?.trim();
      return `${name} x${line.querySelector('[data-testid="line-quantity"]')?.textContent}`;
    }),
  );

/** Waits until the cart shows these lines. */
const cartShows = (lines: string[]) => expect.poll(cartLines, { timeout: 30_000 }).toEqual(lines);

const scan = (code: string) => scanByKeys(keys, code);

/** Keys typed now land in the code field, as the next scan would. */
async function nextKeysGoToTheCodeField() {
  await keys.waitForFocus(CODE);
  await keys.type('dal01');
  expect(await keys.value(CODE)).toBe('DAL01');
  await keys.run(() => (document.activeElement as HTMLInputElement).select());
  await keys.press('Backspace');
}

/** Presses the button of that name by keys. */
async function pressButton(name: string) {
  await keys.focus(name);
  await keys.press('Enter');
}

const customerChosen = () => keys.until(() => document.querySelector('[aria-label="Remove customer"]') !== null);

interface Sale {
  customer_name: string | null;
  total: number;
  payment_method: string;
}

test('a whole sale by keys alone: scanned, held, resumed, a customer chosen, a discount, charged', async () => {
  const pointerPresses = await keys.countPointerPresses();
  await keys.waitForFocus(CODE);
  await keys.type('rice01');
  await keys.press('Enter');
  await keys.waitForFocus('Qty');
  await keys.type('2');
  await keys.press('Enter');
  await cartShows(['Sona Masoori 5kg x2']);
  await keys.waitForFocus(CODE);
  await keys.type('dal01');
  await keys.press('Enter');
  await keys.waitForFocus('Qty');
  await keys.press('Enter');
  await cartShows(['Sona Masoori 5kg x2', 'Toor Dal 1kg x1']);

  await keys.press('F6');
  await keys.waitForFocus('Bill Label');
  await keys.type('Cheran order');
  await keys.press('Enter');
  await keys.waitForText('Bill held successfully');
  await keys.waitForNoDialog();
  await cartShows([]);
  await keys.waitForFocus(CODE);

  await keys.press('F7');
  await keys.waitForText('Held Bills (1)');
  await keys.waitForFocus('Cheran order');
  await keys.press('Enter');
  await keys.waitForNoDialog();
  await cartShows(['Sona Masoori 5kg x2', 'Toor Dal 1kg x1']);
  await keys.waitForFocus(CODE);

  // The customer search: its list closes when the focus leaves and opens again when it comes back.
  await keys.press('F2');
  await keys.waitForFocus(SEARCH);
  await keys.type('che');
  await expect.poll(() => keys.options(), { timeout: 30_000 }).toHaveLength(2);
  await keys.press('Tab');
  await keys.until(() => document.querySelector('[role="listbox"]') === null);
  await keys.press('Shift+Tab');
  await keys.waitForFocus(SEARCH);
  await expect.poll(() => keys.options(), { timeout: 30_000 }).toHaveLength(2);
  expect(await keys.attribute(SEARCH, 'aria-expanded')).toBe('true');
  const wanted = (await keys.options()).findIndex((row) => row.startsWith('Cheran Stores'));
  expect(wanted).toBeGreaterThanOrEqual(0);
  for (let i = 0; i <= wanted; i++) await keys.press('ArrowDown');
  await expect.poll(() => keys.activeOption(), { timeout: 30_000 }).toContain('Cheran Stores');
  await keys.screenshot('till-keys-customer-rows');
  await keys.press('Enter');
  await customerChosen();
  await keys.waitForFocus(CODE);

  await keys.press('F8');
  await keys.waitForFocus('Discount');
  await keys.type('50');
  // No GST for this shop: 2 × 380 + 150, less the discount.
  await keys.until(() => document.querySelector('[data-testid="grand-total"]')?.textContent === '₹860.00');
  await keys.screenshot('till-keys-bill');

  await keys.press('F9');
  await keys.waitForFocus('Amount Tendered');
  await keys.type('1000');
  await keys.press('Enter');
  await keys.until(() => document.querySelector('[data-testid="receipt-preview"]') !== null);
  await keys.press('Escape');
  await keys.waitForNoDialog();
  await keys.waitForFocus(CODE);

  const sales = await app.invoke<Sale[]>('sales_get_all', {});
  expect(sales.map((sale) => [sale.customer_name, sale.total])).toEqual([['Cheran Stores', 860]]);
  expect(await app.invoke<unknown[]>('held_bills_get_all')).toEqual([]);
  expect(await pointerPresses()).toBe(0);
});

test('Tab and Shift+Tab leave the empty code field; with a code typed, Tab looks the code up', async () => {
  await keys.waitForFocus(CODE);
  await keys.press('Tab');
  await keys.waitForFocus('Qty');
  await keys.press('Shift+Tab');
  await keys.waitForFocus(CODE);
  await keys.press('Shift+Tab');
  expect(await keys.waitForFocusAway(CODE)).not.toBe('');

  await keys.focus(CODE);
  await keys.type('nope');
  await keys.press('Tab');
  await keys.waitForText('No product found for NOPE');
  expect(await keys.focused()).toBe(CODE);
  await keys.type('rice01');
  await keys.press('Tab');
  await keys.waitForFocus('Qty');
  await keys.press('Escape');
  await keys.waitForFocus(CODE);
  expect(await cartLines()).toEqual([]);
});

test('Hold by keys: the proposed label is replaced by typing, Enter holds, and the code field has the focus', async () => {
  await scan('RICE01');
  await pressButton('Hold');
  await keys.waitForFocus('Bill Label');
  await keys.until(() => {
    const field = document.activeElement as HTMLInputElement;
    return field.value.slice(field.selectionStart ?? 0, field.selectionEnd ?? 0) === 'Bill #1';
  });
  await keys.screenshot('till-keys-hold-dialog');

  await keys.type('Parcel 7');
  expect(await keys.value('Bill Label')).toBe('Parcel 7');
  await keys.press('Enter');
  await keys.waitForText('Bill held successfully');
  await keys.waitForNoDialog();
  await nextKeysGoToTheCodeField();
  expect(await cartLines()).toEqual([]);
  const held = await app.invoke<{ label: string }[]>('held_bills_get_all');
  expect(held.map((bill) => bill.label)).toEqual(['Parcel 7']);
});

test('Escape in the Hold dialog keeps the bill and gives the focus back to the code field', async () => {
  await scan('RICE01');
  await pressButton('Hold');
  await keys.waitForFocus('Bill Label');
  await keys.press('Escape');
  await keys.waitForNoDialog();
  await nextKeysGoToTheCodeField();
  expect(await cartLines()).toEqual(['Sona Masoori 5kg x1']);
  expect(await app.invoke<unknown[]>('held_bills_get_all')).toHaveLength(1);
});

test('Shift+Tab from the first control of a dialog goes round to its last', async () => {
  if ((await cartLines()).length === 0) await scan('RICE01');
  // [how the dialog opens, its first control, its last control]
  const dialogs: [() => Promise<void>, string, string][] = [
    [() => pressButton('Hold'), 'Bill Label', 'Hold Bill'],
    [() => pressButton('New Customer'), 'Name', 'Cancel'],
    [() => keys.press('F9'), 'Cash', 'Complete Sale'],
  ];
  for (const [open, first, last] of dialogs) {
    await keys.focus(CODE);
    await open();
    await keys.until(() => document.querySelector('[role="dialog"]') !== null);
    await keys.focus(first);
    await keys.press('Shift+Tab');
    await keys.waitForFocus(last);
    await keys.press('Escape');
    await keys.waitForNoDialog();
  }
});

test('New Customer: Escape goes back to the code field; Enter in a field creates and chooses once', async () => {
  await pressButton('New Customer');
  await keys.waitForFocus('Name');
  await keys.press('Escape');
  await keys.waitForNoDialog();
  await nextKeysGoToTheCodeField();

  // A name that matches nobody: the create row is the only row, so Enter takes it.
  await keys.press('F2');
  await keys.waitForFocus(SEARCH);
  await keys.type('Anand Sweets');
  await expect.poll(() => keys.activeOption(), { timeout: 30_000 }).toBe('Create "Anand Sweets"');
  await keys.waitForText('No customer found');
  await keys.screenshot('till-keys-customer-create');
  await keys.press('Enter');
  await keys.waitForFocus('Name');
  expect(await keys.value('Name')).toBe('Anand Sweets');
  await keys.press('End');
  await keys.type(' Pvt Ltd');
  await keys.screenshot('till-keys-new-customer');
  // Enter twice, as a hurried cashier or a scanner's Enter may: one customer all the same.
  await keys.press('Enter');
  await keys.press('Enter');
  await customerChosen();
  await keys.waitForNoDialog();
  await keys.waitForFocus(CODE);
  // The next scan goes to the bill, not into the name.
  await keys.type('dal01');
  await keys.press('Enter');
  await keys.waitForFocus('Qty');
  await keys.press('Enter');
  await expect.poll(cartLines, { timeout: 30_000 }).toContain('Toor Dal 1kg x1');
  const made = await app.invoke<{ name: string }[]>('parties_get_all', { search: 'Anand', partyType: 'customer' });
  expect(made.map((party) => party.name)).toEqual(['Anand Sweets Pvt Ltd']);
});

const paidBy: string[] = [];

test.each(['UPI', 'Card'])('%s chosen by keys, then Enter, completes the sale', async (method) => {
  if ((await cartLines()).length === 0) await scan('RICE01');
  await keys.press('F9');
  await keys.waitForText('Payment Method');
  await pressButton(method);
  await keys.waitForFocus('Complete Sale');
  await keys.press('Enter');
  await keys.until(() => document.querySelector('[data-testid="receipt-preview"]') !== null);
  paidBy.push(method.toLowerCase());
  const sales = await app.invoke<Sale[]>('sales_get_all', {});
  const byKeys = sales.map((sale) => sale.payment_method).filter((paid) => paid !== 'cash');
  expect(byKeys.sort()).toEqual([...paidBy].sort());
  await pressButton('New Sale');
  await keys.waitForNoDialog();
  await nextKeysGoToTheCodeField();
});

/** How much of a product the bill holds, by its cart line ("Toor Dal 1kg x2" holds 2). */
async function quantityOf(name: string): Promise<number> {
  const line = (await cartLines()).find((text) => text.startsWith(`${name} x`));
  return line ? Number(line.slice(name.length + 2)) : 0;
}

/** A scan typed at once where the focus is, as a scanner types it: code, Enter, Enter. */
async function scanHere(code: string) {
  await keys.type(code);
  await keys.press('Enter');
  await keys.waitForFocus('Qty');
  await keys.press('Enter');
  await keys.waitForFocus(CODE);
}

test('Escape from the customer list or out of New Customer: the next scan goes to the bill; no till key acts over the list', async () => {
  if ((await cartLines()).length === 0) await scan('RICE01');
  const dal = await quantityOf('Toor Dal 1kg');

  await keys.press('F2');
  await keys.waitForFocus(SEARCH);
  await keys.type('Suma');
  await expect.poll(() => keys.options(), { timeout: 30_000 }).toEqual(['Create "Suma"']);
  // The payment does not open over the list.
  await keys.press('F9');
  expect(await keys.attribute(SEARCH, 'aria-expanded')).toBe('true');
  await keys.screenshot('till-keys-customer-list-open');
  await keys.press('Escape');
  await keys.waitForFocus(CODE);
  await scanHere('dal01');
  await expect.poll(() => quantityOf('Toor Dal 1kg'), { timeout: 30_000 }).toBe(dal + 1);
  expect(await keys.value(SEARCH)).toBe('');
  expect(await keys.run(() => document.querySelector('[role="dialog"]') === null)).toBe(true);

  // Escape in the empty picker does the same, and nothing more.
  await keys.press('F2');
  await keys.waitForFocus(SEARCH);
  await keys.press('Escape');
  await keys.waitForFocus(CODE);

  // Out of New Customer opened from the create row: the typed name goes with it.
  await keys.press('F2');
  await keys.waitForFocus(SEARCH);
  await keys.type('Suma');
  await expect.poll(() => keys.activeOption(), { timeout: 30_000 }).toBe('Create "Suma"');
  await keys.press('Enter');
  await keys.waitForFocus('Name');
  await keys.press('Escape');
  await keys.waitForFocus(CODE);
  await scanHere('dal01');
  await expect.poll(() => quantityOf('Toor Dal 1kg'), { timeout: 30_000 }).toBe(dal + 2);
  await keys.waitForNoDialog();
  expect(await keys.value(SEARCH)).toBe('');
  expect(await app.invoke<unknown[]>('parties_get_all', { search: 'Suma', partyType: 'customer' })).toEqual([]);
});

test('the New Customer dialog: Create & Select goes on to the code field', async () => {
  await pressButton('New Customer');
  await keys.waitForFocus('Name');
  await keys.type('Walk-in Ravi');
  await pressButton('Create & Select');
  await customerChosen();
  await keys.waitForNoDialog();
  await nextKeysGoToTheCodeField();
  expect(await keys.run(() => document.body.innerText.split('Walk-in Ravi').length - 1)).toBe(1);
});

test('F4 asks before it clears: Escape keeps every line, Enter clears; the code field has the focus after both', async () => {
  await scan('RICE01');
  await scan('DAL01');
  const lines = await cartLines();
  expect(lines).toHaveLength(2);

  await keys.press('F4');
  await keys.waitForText('Clear the 2 items of this bill?');
  await keys.screenshot('till-keys-clear-question');
  await keys.press('Escape');
  await keys.waitForNoDialog();
  await keys.waitForFocus(CODE);
  expect(await cartLines()).toEqual(lines);

  await keys.press('F4');
  await keys.waitForText('Clear the 2 items of this bill?');
  await keys.waitForFocus('Clear');
  await keys.press('Enter');
  await keys.waitForNoDialog();
  await cartShows([]);
  await nextKeysGoToTheCodeField();
});

test('Delete Table Order: after Cancel the focus stays on the chip, after Delete it is in the code field', async () => {
  // The mode is the administrator's to change: through the page, which is
  // signed in as them, so its session goes on.
  const status = await keys.run(() =>
    fetch('/invoke/settings_set', {
      method: 'POST',
      headers: {
        Authorization: `Bearer ${sessionStorage.getItem('corvello_bridge_token')}`,
        'X-Session-Token': sessionStorage.getItem('pos_token') ?? '',
        'Content-Type': 'application/json',
      },
      body: JSON.stringify({ key: 'business_mode', value: 'restaurant' }),
    }).then((res) => res.status),
  );
  expect(status).toBe(200);
  const tableId = await app.invoke<number>('tables_create', { data: { name: 'T9', capacity: 4 } });
  await keys.reload();
  await keys.open('/tables');
  await pressButton('T9');
  await keys.waitForText('Table T9');
  await scan('RICE01');
  const kept = async () =>
    (await app.invoke<{ table_id: number | null }[]>('held_bills_get_all')).filter((b) => b.table_id === tableId);
  await expect.poll(async () => (await kept()).length, { timeout: 30_000 }).toBe(1);

  await keys.open('/billing');
  await keys.focus('T9');
  await keys.press('Delete');
  await keys.waitForText('Delete Table Order');
  await pressButton('Cancel');
  await keys.waitForNoDialog();
  await keys.waitForFocus('T9');

  await keys.press('Delete');
  await keys.waitForText('Delete Table Order');
  await pressButton('Delete');
  await keys.waitForNoDialog();
  await keys.waitForFocus(CODE);
  await keys.until(() => ![...document.querySelectorAll('.MuiChip-root')].some((chip) => chip.textContent === 'T9'));
  await keys.type('dal01');
  expect(await keys.value(CODE)).toBe('DAL01');
  expect(await kept()).toEqual([]);
  const tables = await app.invoke<{ id: number; status: string }[]>('tables_get_all');
  expect(tables.find((t) => t.id === tableId)?.status).toBe('vacant');
});
