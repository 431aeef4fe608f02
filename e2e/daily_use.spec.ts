// A shop's everyday paths in Chromium against the real back end: weighed
// goods billed as weighed, a table's order deleted only after a question,
// and purchase orders that say how they were received, with the purchase
// invoice printing each product's unit.
import { afterAll, beforeAll, expect, test } from 'vitest';
import type { Browser, Page } from 'playwright-core';
import {
  HARNESS_USER,
  dialogSettled,
  invokeInPage,
  launchBrowser,
  openPage,
  provision,
  screenshot,
  signInPage,
  startApp,
  type App,
} from './harness';
import { till } from './till';

interface Product {
  stock_quantity: number;
}
interface Table {
  name: string;
  status: string;
}
interface HeldBill {
  label: string;
  table_id: number | null;
}
interface PurchaseOrder {
  id: number;
  po_number: string;
  status: string;
  converted_purchase_number: string | null;
  converted_at: string | null;
}

let app: App;
let browser: Browser;
let page: Page;
let riceId = 0;
let vendorId = 0;

const admin = { username: 'meena', password: 'daily-2024', full_name: 'Meena Iyer' };
const product = (item_code: string, name: string, price: number, unit: string, tracked: boolean) => ({
  item_code, name, price, cost_price: price * 0.75, gst_rate: 5, cess_rate: 0, hsn_code: '1006', unit,
  track_inventory: tracked, stock_quantity: tracked ? 50 : 0, low_stock_threshold: 5,
});

beforeAll(async () => {
  app = await startApp();
  browser = await launchBrowser();
  await provision(
    app,
    { business_name: 'Annapoorna Stores', business_mode: 'restaurant', business_state_code: '29' },
    admin,
  );
  await app.signIn(admin.username, admin.password); // the settings are the administrator's
  await app.invoke('settings_set_multiple', { settings: { gst_enabled: 'true', auto_round_off: 'true' } });
  await app.signIn(HARNESS_USER.username, HARNESS_USER.password);
  riceId = await app.invoke<number>('products_create', { data: product('RICE', 'Sona Masoori Rice', 40, 'kg', true) });
  await app.invoke('products_create', { data: product('COFFEE', 'Filter Coffee', 30, 'pcs', false) });
  await app.invoke('tables_create', { data: { name: 'T5', capacity: 4 } });
  vendorId = await app.invoke<number>('parties_create', {
    data: { name: 'Cauvery Rice Mills', mobile: '9845011111', type: 'vendor', state_code: '29' },
  });
  // The India time zone, as the shops that tried it.
  page = await openPage(browser, app, { route: '/login', timezoneId: 'Asia/Kolkata' });
  await signInPage(page, admin.username, admin.password);
});

afterAll(async () => {
  await browser?.close();
  await app?.stop();
});

const { cartLines, scan } = till(() => page);
const dialog = (name: string) => page.getByRole('dialog', { name });

/** The cells of each row of the invoice's line table. */
const invoiceRows = () =>
  page
    .getByTestId('invoice-page')
    .locator('table')
    .first()
    .locator('tbody tr')
    .evaluateAll((rows) => rows.map((r) => [...r.querySelectorAll('td')].map((c) => (c.textContent ?? '').trim())));

/** The quantity and unit of an invoice row: the unit's cell and the one before it. */
const quantityAndUnit = (cells: string[]) => {
  const unit = cells.findIndex((cell) => ['kg', 'pcs', 'box', 'Nos'].includes(cell));
  return cells.slice(unit - 1, unit + 1);
};

test('2.5 kg of rice is billed as 2.5 kg: cart, sale, stock, receipt and invoice', async () => {
  await page.goto(`${app.url}#/billing`);
  await scan('RICE', '2.5');
  await expect.poll(cartLines).toEqual(['Sona Masoori Rice x2.5']);
  // A weighed line is one item.
  await page.getByText('Cart (1)').waitFor();
  // 2.5 × 40 = 100, with 5 % GST 105: not the 3 kg of 120 + 6.
  expect(await page.getByTestId('cart-line').innerText()).toContain('100.00');
  await page.getByRole('button', { name: 'Charge ₹105.00' }).waitFor();

  await page.getByRole('button', { name: /^Charge/ }).click();
  await page.getByRole('dialog').getByRole('button', { name: 'Card' }).click();
  await page.getByRole('dialog').getByRole('button', { name: 'Complete Sale' }).click();
  const receipt = page.getByTestId('receipt-preview');
  await receipt.waitFor();
  const receiptRow = await receipt.locator('tbody tr').first().evaluate((r) =>
    [...r.querySelectorAll('td')].map((c) => (c.textContent ?? '').trim()),
  );
  expect(receiptRow.slice(1, 3)).toEqual(['2.5 kg', '40.00']);

  const [sale] = await app.invoke<{ id: number; total: number }[]>('sales_get_all', {});
  const stored = await app.invoke<{ items: { quantity: number; taxable_amount: number }[] }>('sales_get_by_id', {
    id: sale.id,
  });
  expect([sale.total, stored.items[0].quantity, stored.items[0].taxable_amount]).toEqual([105, 2.5, 100]);
  expect((await app.invoke<Product>('products_get_by_id', { id: riceId })).stock_quantity).toBe(47.5);

  await page.getByRole('button', { name: 'Print Invoice (A4/A5)' }).click();
  await page.getByTestId('invoice-page').waitFor();
  expect((await invoiceRows()).map(quantityAndUnit)).toEqual([['2.5', 'kg']]);
  await dialogSettled(page);
  await screenshot(page, 'daily-invoice-weighed');
  await page.getByRole('button', { name: 'Close' }).click();
  await expect.poll(() => page.getByRole('dialog').count()).toBe(0);
});

const tableStatus = async () =>
  (await app.invoke<Table[]>('tables_get_all')).find((t) => t.name === 'T5')?.status;
const keptTables = async () =>
  (await app.invoke<HeldBill[]>('held_bills_get_all')).filter((b) => b.table_id !== null).map((b) => b.label);

test("a table chip's delete asks first; confirming removes the order and frees the table", async () => {
  await page.goto(`${app.url}#/tables`);
  await page.getByTestId('table-card').filter({ hasText: 'T5' }).getByRole('button').click();
  await page.getByText('Table T5', { exact: true }).waitFor();
  await scan('COFFEE', '2');
  await expect.poll(cartLines).toEqual(['Filter Coffee x2']);

  await page.goto(`${app.url}#/billing`);
  await expect.poll(keptTables).toEqual(['T5']);
  expect(await tableStatus()).toBe('occupied');
  const chip = page.locator('.MuiChip-root').filter({ hasText: /^T5$/ });
  const question = dialog('Delete Table Order');

  // Cancelled, nothing changes.
  await chip.locator('.MuiChip-deleteIcon').click();
  await question
    .getByText('Delete the order of table T5? Its items are removed and the table is freed.', { exact: true })
    .waitFor();
  await dialogSettled(page);
  await screenshot(page, 'daily-table-chip-question');
  await question.getByRole('button', { name: 'Cancel' }).click();
  await expect.poll(() => question.count()).toBe(0);
  expect([await keptTables(), await tableStatus(), await chip.count()]).toEqual([['T5'], 'occupied', 1]);

  await chip.locator('.MuiChip-deleteIcon').click();
  await question.getByRole('button', { name: 'Delete' }).click();
  await expect.poll(() => chip.count()).toBe(0);
  await expect.poll(tableStatus).toBe('vacant');
  expect(await keptTables()).toEqual([]);
});

test('a converted order names its purchase, a marked one says no stock was added, and the invoice prints kg', async () => {
  const users = await invokeInPage<{ id: number; username: string }[]>(page, 'users_get_all');
  const adminId = users.body.find((u) => u.username === admin.username)!.id;
  const orderOf = (status: string) =>
    invokeInPage(page, 'purchase_orders_create', {
      data: {
        party_id: vendorId, user_id: adminId, subtotal: 300, tax_amount: 15, total: 315, status,
        items: [{ product_id: riceId, product_name: 'Sona Masoori Rice', quantity: 10, unit_price: 30, gst_rate: 5,
          gst_amount: 15, line_total: 315 }],
      },
    });
  await orderOf('confirmed');
  await orderOf('received');
  const [marked, confirmed] = await app.invoke<PurchaseOrder[]>('purchase_orders_get_all', {});

  await page.goto(`${app.url}#/purchases`);
  await page.getByRole('tab', { name: /^Purchase Orders/ }).click();
  const detailOf = async (order: PurchaseOrder) => {
    await page.getByRole('row').filter({ hasText: order.po_number }).getByRole('button', { name: /View detail/ }).click();
    return page.getByRole('dialog').filter({ hasText: `Purchase Order — ${order.po_number}` });
  };

  const markedDetail = await detailOf(marked);
  await markedDetail.getByRole('alert').getByText('Marked as received; no stock was added.', { exact: true }).waitFor();
  await markedDetail.getByRole('button', { name: 'Close' }).click();
  await expect.poll(() => page.getByRole('dialog').count()).toBe(0);

  await (await detailOf(confirmed)).getByRole('button', { name: 'Convert to Purchase' }).click();
  await page.getByRole('dialog', { name: 'Convert to Purchase' }).getByRole('button', { name: 'Convert to Purchase' }).click();
  await page.getByRole('row').filter({ hasText: confirmed.po_number }).getByText('RECEIVED').waitFor();
  const converted = (await app.invoke<PurchaseOrder[]>('purchase_orders_get_all', {})).find((o) => o.id === confirmed.id)!;
  expect(converted.converted_purchase_number).toMatch(/^PUR-\d{8}-0001$/);
  // The purchase's UTC time read as an Indian day (UTC + 5:30).
  const indianDay = new Date(Date.parse(`${converted.converted_at!.replace(' ', 'T')}Z`) + 330 * 60_000)
    .toISOString()
    .slice(0, 10);
  const convertedDetail = await detailOf(converted);
  await convertedDetail
    .getByRole('alert')
    .getByText(
      `Converted to purchase ${converted.converted_purchase_number} on ${indianDay}. A received order cannot be changed.`,
      { exact: true },
    )
    .waitFor();
  await dialogSettled(page);
  await screenshot(page, 'daily-converted-order');
  await convertedDetail.getByRole('button', { name: 'Close' }).click();
  await expect.poll(() => page.getByRole('dialog').count()).toBe(0);

  await page.getByRole('tab', { name: /^Purchases/ }).click();
  await page.getByRole('button', { name: `View invoice ${converted.converted_purchase_number}` }).click();
  await page.getByTestId('invoice-page').waitFor();
  expect((await invoiceRows()).map(quantityAndUnit)).toEqual([['10', 'kg']]);
  await dialogSettled(page);
  await screenshot(page, 'daily-purchase-invoice-kg');
});
