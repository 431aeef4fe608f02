// The till by keys alone, in Chromium and in WebKitGTK (the window's engine),
// where the focus behaves as a cashier meets it: after the Hold and New
// Customer dialogs the next keys go where the cashier expects, Enter completes
// a payment by any method, and Shift+Tab wraps round in every dialog.
import { afterAll, beforeAll, expect, test } from 'vitest';
import { provision, startApp, type App } from './harness';
import { openKeys, type Keys } from './keys';
import { shelfProduct } from './till';

let app: App;
let keys: Keys;

beforeAll(async () => {
  app = await startApp();
  const owner = { username: 'farah', password: 'counter-2025', full_name: 'Farah Khan' };
  await provision(app, { business_name: 'Khan Kirana', business_state_code: '27' }, owner);
  await app.invoke('products_create', { data: shelfProduct('RICE01', 'Sona Masoori 5kg', 380) });
  await app.invoke('products_create', { data: shelfProduct('DAL01', 'Toor Dal 1kg', 150) });
  keys = await openKeys(app);
  await keys.signIn(owner.username, owner.password);
  await keys.open('/billing');
  await keys.waitForText('Cart is empty. Enter item code or select products.');
});

afterAll(async () => {
  await keys?.close();
  await app?.stop();
});

const CODE = 'Item Code / Barcode';

/** The cart's lines as "name xquantity". */
const cartLines = () =>
  keys.run(() =>
    [...document.querySelectorAll('[data-testid="cart-line"]')].map((line) => {
      const name = line.querySelector('p')?.textContent?.trim();
      return `${name} x${line.querySelector('[data-testid="line-quantity"]')?.textContent}`;
    }),
  );

/** A scan as a scanner types it: the code and Enter, then Enter for one. */
async function scan(code: string) {
  await keys.focus(CODE);
  await keys.type(code);
  await keys.press('Enter');
  await keys.waitForFocus('Qty');
  await keys.press('Enter');
  await keys.waitForFocus(CODE);
  await keys.until(() => (document.activeElement as HTMLInputElement).value === '');
}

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

test('the New Customer dialog: Escape returns to the customer search, Create & Select to the code field', async () => {
  await pressButton('New Customer');
  await keys.waitForFocus('Name');
  await keys.press('Escape');
  await keys.waitForNoDialog();
  await keys.waitForFocus('Customer name or phone...');

  await pressButton('New Customer');
  await keys.waitForFocus('Name');
  await keys.type('Walk-in Ravi');
  await pressButton('Create & Select');
  await keys.until(() => document.querySelector('[aria-label="Remove customer"]') !== null);
  await keys.waitForNoDialog();
  await nextKeysGoToTheCodeField();
  expect(await keys.run(() => document.body.innerText.split('Walk-in Ravi').length - 1)).toBe(1);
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
  const sales = await app.invoke<{ payment_method: string }[]>('sales_get_all', {});
  expect(sales.map((sale) => sale.payment_method).sort()).toEqual([...paidBy].sort());
  await pressButton('New Sale');
  await keys.waitForNoDialog();
  await nextKeysGoToTheCodeField();
});
