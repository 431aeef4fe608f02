// A restaurant's whole sale from the keyboard alone, in Chromium and in
// WebKitGTK: an unknown code, a scan with its quantity, payment by F9, the
// cash tendered, the receipt, and the focus back in the code field; Clear at
// a table, which asks before the table's order goes; and F6 at a table, which
// holds nothing.
import { afterAll, beforeAll, expect, test } from 'vitest';
import { startApp, type App } from './harness';
import { openKeys, type Keys } from './keys';
import { openRestaurant, CODE, scanByKeys } from './till';

let app: App;
let keys: Keys;
let tableIds: Record<string, number> = {};

beforeAll(async () => {
  app = await startApp();
  tableIds = await openRestaurant(
    app,
    'Udupi Corner',
    { username: 'chef', password: 'masala-dosa', full_name: 'Kamala Shet' },
    [['PANEER', 'Paneer Tikka', 180], ['LASSI', 'Sweet Lassi', 60]],
    ['G1', 'G2'],
  );
  keys = await openKeys(app);
  await keys.signIn('chef', 'masala-dosa');
});

afterAll(async () => {
  await keys?.close();
  await app?.stop();
});


test('a whole sale from the keyboard alone: scan, quantity, payment, tender, receipt', async () => {
  await keys.open('/billing');
  await keys.waitForText('Cart is empty. Enter item code or select products.');
  await keys.waitForFocus(CODE);

  await keys.type('nope');
  await keys.press('Enter');
  await keys.waitForText('No product found for NOPE');
  // The unknown code is selected, so the next scan replaces it.
  await keys.type('paneer');
  expect(await keys.value(CODE)).toBe('PANEER');
  await keys.press('Enter');
  await keys.waitForFocus('Qty');
  await keys.type('3');
  await keys.press('Enter');
  await keys.waitForFocus(CODE);
  // The line is drawn in the render after the focus comes back.
  await keys.until(() => document.querySelector('[data-testid="line-quantity"]')?.textContent?.trim() === '3');

  const charge = await keys.run(() =>
    [...document.querySelectorAll('button')].map((b) => b.textContent ?? '').find((t) => t.startsWith('Charge')),
  );
  expect(charge).toContain('F9');
  await keys.press('F9');
  await keys.waitForFocus('Amount Tendered');
  await keys.type('600');
  await keys.press('Enter');

  await keys.until(() => document.querySelector('[data-testid="receipt-preview"]') !== null);
  const receipt = await keys.textOf('receipt-preview');
  for (const part of ['Paneer Tikka', 'Tendered', '₹600.00', '₹60.00', 'Payment: CASH']) expect(receipt).toContain(part);
  const [sale] = await app.invoke<{ id: number; table_id: number | null; total: number }[]>('sales_get_all', {});
  const detail = await app.invoke<{ items: { product_name: string; quantity: number }[] }>('sales_get_by_id', {
    id: sale.id,
  });
  expect([sale.table_id, sale.total, detail.items.map((i) => `${i.product_name} x${i.quantity}`)]).toEqual([
    null, 540, ['Paneer Tikka x3'],
  ]);
  await keys.screenshot('restaurant-keyboard-receipt');

  await keys.press('Escape');
  await keys.waitForNoDialog();
  await keys.waitForFocus(CODE);
});

const scan = (code: string) => scanByKeys(keys, code);

test("F4 at a table names it: Escape keeps the table's order, Enter clears it and its kept order goes", async () => {
  const keptLines = async () => {
    const held = await app.invoke<{ table_id: number | null; items_json: string }[]>('held_bills_get_all');
    return held.filter((bill) => bill.table_id === tableIds.G1).map((bill) => JSON.parse(bill.items_json).items.length);
  };
  await keys.open('/tables');
  await keys.focus('G1');
  await keys.press('Enter');
  await keys.waitForText('Order for Table G1');
  await keys.waitForFocus(CODE);
  await scan('PANEER');
  await scan('LASSI');
  await expect.poll(keptLines, { timeout: 30_000 }).toEqual([2]);

  await keys.press('F4');
  await keys.waitForText('Clear the 2 items of table G1?');
  await keys.screenshot('restaurant-keys-clear-question');
  await keys.press('Escape');
  await keys.waitForNoDialog();
  await keys.waitForFocus(CODE);
  expect(await keys.run(() => document.querySelectorAll('[data-testid="cart-line"]').length)).toBe(2);
  expect(await keptLines()).toEqual([2]);

  await keys.press('F4');
  await keys.waitForText('Clear the 2 items of table G1?');
  await keys.waitForFocus('Clear');
  await keys.press('Enter');
  await keys.waitForNoDialog();
  await keys.waitForText('Cart is empty. Enter item code or select products.');
  await keys.waitForFocus(CODE);
  await expect.poll(keptLines, { timeout: 30_000 }).toEqual([]);
});

test("F6 at a table holds nothing and says why: a table's order stays on its table", async () => {
  await keys.open('/tables');
  await keys.focus('G2');
  await keys.press('Enter');
  await keys.waitForText('Order for Table G2');
  await keys.waitForFocus(CODE);
  await scan('PANEER');
  const kept = async () =>
    (await app.invoke<{ table_id: number | null }[]>('held_bills_get_all')).map((bill) => bill.table_id);
  await expect.poll(kept, { timeout: 30_000 }).toEqual([tableIds.G2]);
  await keys.press('F6');
  await keys.waitForText("A table's order stays on its table: Hold is for counter bills");
  await keys.waitForNoDialog();
  await keys.waitForFocus(CODE);
  await keys.until(() => document.querySelector('[data-testid="line-quantity"]')?.textContent?.trim() === '1');
  expect(await kept()).toEqual([tableIds.G2]);
});
