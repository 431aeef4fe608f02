// A restaurant's whole sale from the keyboard alone, in Chromium and in
// WebKitGTK: an unknown code, a scan with its quantity, payment by F9, the
// cash tendered, the receipt, and the focus back in the code field.
import { afterAll, beforeAll, expect, test } from 'vitest';
import { startApp, type App } from './harness';
import { openKeys, type Keys } from './keys';
import { openRestaurant } from './till';

let app: App;
let keys: Keys;

beforeAll(async () => {
  app = await startApp();
  await openRestaurant(app, 'Udupi Corner', { username: 'chef', password: 'masala-dosa', full_name: 'Kamala Shet' }, [
    ['PANEER', 'Paneer Tikka', 180],
  ]);
  keys = await openKeys(app);
  await keys.signIn('chef', 'masala-dosa');
});

afterAll(async () => {
  await keys?.close();
  await app?.stop();
});

const CODE = 'Item Code / Barcode';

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
  expect(await keys.textOf('line-quantity')).toBe('3');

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

test("F6 at a table holds nothing and says why: a table's order stays on its table", async () => {
  const tableId = await app.invoke<number>('tables_create', { data: { name: 'K1', capacity: 4 } });
  await keys.open('/tables');
  await keys.focus('K1');
  await keys.press('Enter');
  await keys.waitForText('Table K1');
  await keys.waitForFocus(CODE);
  await keys.type('paneer');
  await keys.press('Enter');
  await keys.waitForFocus('Qty');
  await keys.press('Enter');
  await keys.waitForFocus(CODE);
  await keys.press('F6');
  await keys.waitForText("A table's order stays on its table: Hold is for counter bills");
  await keys.waitForNoDialog();
  expect(await keys.textOf('line-quantity')).toBe('1');
  const held = await app.invoke<{ table_id: number | null }[]>('held_bills_get_all');
  expect(held.map((bill) => bill.table_id)).toEqual([tableId]);
  await keys.waitForFocus(CODE);
});
