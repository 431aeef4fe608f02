// The counter from scan to print in Chromium against the real back end:
// scanning, the customer's state, holding and resuming, payment (a failed one
// first), the receipt and the invoice, what the sale left in the database,
// and a bill discount kept within the bill.
import { afterAll, beforeAll, expect, test } from 'vitest';
import type { Browser, Page } from 'playwright-core';
import {
  dialogSettled,
  invokeAs,
  launchBrowser,
  openPage,
  provision,
  screenshot,
  signInPage,
  startApp,
  type App,
} from './harness';
import { till } from './till';

interface Sale {
  id: number;
  invoice_number: string;
  customer_name: string | null;
  total: number;
  payment_method: string;
}

let app: App;
let browser: Browser;
let page: Page;
let session = '';

/** A command called as the signed-in administrator. */
function call<T>(command: string, args: unknown = {}): Promise<T> {
  return invokeAs<T>(app, session, command, args);
}

const product = (item_code: string, name: string, price: number, gst_rate: number, extra: Record<string, unknown> = {}) => ({
  item_code, name, price, gst_rate, cess_rate: 0, hsn_code: '0902', unit: 'pcs', track_inventory: true,
  stock_quantity: 20, low_stock_threshold: 2, ...extra,
});

let teaId = 0;
let meenaId = 0;

beforeAll(async () => {
  app = await startApp();
  browser = await launchBrowser();
  await provision(
    app,
    { business_name: 'Kiran General Stores', business_state_code: '27', business_gstin: '27ABCDE1234F1Z5' },
    { username: 'asha', password: 'counter-2024', full_name: 'Asha Rao' },
  );
  const login = await app.invoke<{ token: string }>('auth_login', { username: 'asha', password: 'counter-2024' });
  session = login.token;
  await call('settings_set_multiple', {
    settings: { gst_enabled: 'true', business_address: 'MG Road, Pune', business_phone: '020 2555 0101' },
  });
  teaId = await call<number>('products_create', {
    data: product('TEA01', 'Assam Tea 250g', 100, 18, { barcode: '8901234567890' }),
  });
  await call('products_create', { data: product('SUG01', 'Sugar 1kg', 45, 5, { hsn_code: '1701' }) });
  await call('products_create', { data: product('RICE01', 'Basmati Rice 5kg', 520, 5, { hsn_code: '1006' }) });
  await call('products_create', { data: product('RICE02', 'Sona Masoori 5kg', 380, 5, { hsn_code: '1006' }) });
  await call('products_create', { data: product('OIL01', 'Sunflower Oil 1L', 160, 5, { stock_quantity: 0 }) });
  meenaId = await call<number>('parties_create', {
    data: { name: 'Meena Traders', mobile: '9845012345', gstin: '29ABCDE1234F1Z5', type: 'customer', state_code: '29' },
  });

  page = await openPage(browser, app, { route: '/login' });
  await signInPage(page, 'asha', 'counter-2024');
  // Signing in again ends the earlier session: carry on with the page's.
  session = await page.evaluate(() => sessionStorage.getItem('pos_token') ?? '');
});

afterAll(async () => {
  await browser?.close();
  await app?.stop();
});

async function shot(name: string) {
  await page.mouse.move(0, 0);
  await page.waitForFunction(() => document.getAnimations().every((a) => a.playState !== 'running'));
  await screenshot(page, `billing-${name}`);
}

const { codeField, qtyField, cartLines, scan } = till(() => page);

test('scans by barcode and by code prefix, and refuses a product out of stock', async () => {
  await page.goto(`${app.url}#/billing`);
  await page.getByText('Cart is empty. Enter item code or select products.').waitFor();
  await expect.poll(() => codeField().evaluate((el) => el === document.activeElement)).toBe(true);

  await scan('8901234567890', '3');
  await expect.poll(cartLines).toEqual(['Assam Tea 250g x3']);

  // "su" is upper-cased; one suggestion, so Enter takes it.
  await codeField().fill('su');
  await page.getByRole('option').filter({ hasText: 'Sugar 1kg' }).waitFor();
  expect(await codeField().inputValue()).toBe('SU');
  await page.keyboard.press('Enter');
  await page.getByTestId('entry-hint').getByText('Sugar 1kg — ₹45.00').waitFor();
  await qtyField().press('Enter');
  await expect.poll(cartLines).toEqual(['Assam Tea 250g x3', 'Sugar 1kg x1']);

  await scan('OIL01');
  await scan('TEA01');
  await expect.poll(cartLines).toEqual(['Assam Tea 250g x4', 'Sugar 1kg x1']);
  await expect.poll(() => codeField().evaluate((el) => el === document.activeElement)).toBe(true);
  // 4 x 100 at 18 % and 45 at 5 % within the state
  await expect.poll(() => page.getByTestId('grand-total').innerText()).toBe('₹519.00');
  // The clock's time has a box of a set width: the whole time shows in it.
  const time = page.getByText(/^\d\d:\d\d:\d\d [AP]M$/);
  expect(await time.evaluate((el) => [el.scrollWidth <= el.clientWidth, el.clientWidth > 0])).toEqual([true, true]);
  await shot('screen-light');
});

test('holds the bill and resumes it over a new one, which is held automatically', async () => {
  await page.getByRole('button', { name: 'Hold' }).click();
  const dialog = page.getByRole('dialog');
  await expect.poll(() => dialog.getByLabel('Bill Label').inputValue()).toBe('Bill #1');
  await dialog.getByRole('button', { name: 'Hold Bill' }).click();
  await page.getByText('Bill held successfully').waitFor();
  await page.getByText('Cart is empty. Enter item code or select products.').waitFor();

  await scan('RICE01');
  await expect.poll(cartLines).toEqual(['Basmati Rice 5kg x1']);
  const heldChip = (label: string) => page.locator('.MuiChip-root').filter({ hasText: label });
  await heldChip('Bill #1').click();
  await expect.poll(cartLines).toEqual(['Assam Tea 250g x4', 'Sugar 1kg x1']);
  // The cart fills before the resumed bill is deleted; the strip reloads once it has been.
  await heldChip('Bill #1').waitFor({ state: 'detached' });
  await heldChip('Auto-held').waitFor();

  const held = await call<{ label: string; items_json: string }[]>('held_bills_get_all');
  expect(held.map((b) => b.label)).toEqual(['Auto-held']);
  expect(JSON.parse(held[0].items_json).items.map((l: { product_name: string }) => l.product_name)).toEqual([
    'Basmati Rice 5kg',
  ]);
});

test('a customer from another state turns the tax into IGST', async () => {
  await page.getByPlaceholder('Customer name or phone...').fill('Meen');
  await page.getByRole('option', { name: /Meena Traders/ }).click();
  await page.getByText('GSTIN: 29ABCDE1234F1Z5').waitFor();
  const totals = page.getByTestId('cart-totals');
  await totals.getByText('IGST').waitFor();
  expect(await totals.getByText('CGST').count()).toBe(0);
  expect(await page.locator('.MuiChip-label', { hasText: /^IGST$/ }).count()).toBe(1);
  // 400 at 18 % = 72 and 45 at 5 % = 2.25: 519.25 rounds to 519
  await expect.poll(() => totals.innerText()).toContain('₹74.25');
  await expect.poll(() => totals.innerText()).toContain('−₹0.25');
});

test('a failed payment keeps the cart and shows the failure', async () => {
  await page.route('**/invoke/sales_create', (route) =>
    route.fulfill({ status: 400, contentType: 'application/json', body: JSON.stringify('database is locked') }),
  );
  await page.getByRole('button', { name: /^Charge/ }).click();
  const dialog = page.getByRole('dialog');
  await dialog.getByRole('button', { name: 'Card' }).click();
  await dialog.getByRole('button', { name: 'Complete Sale' }).click();
  await dialog.getByRole('alert').getByText('database is locked').waitFor();
  await page.unroute('**/invoke/sales_create');
  await dialog.getByRole('button', { name: 'Cancel' }).click();
  await expect.poll(() => page.getByRole('dialog').count()).toBe(0);
  await expect.poll(cartLines).toEqual(['Assam Tea 250g x4', 'Sugar 1kg x1']);
  expect(await call<Sale[]>('sales_get_all', {})).toEqual([]);
});

test('cash with change records the sale, then the receipt and the A4 invoice print', async () => {
  await page.getByRole('button', { name: /^Charge/ }).click();
  const dialog = page.getByRole('dialog');
  await dialog.getByRole('button', { name: 'Cash' }).click();
  await dialog.getByLabel('Amount Tendered').fill('600');
  await expect.poll(() => page.getByTestId('change-box').innerText()).toContain('₹81.00');
  await dialogSettled(page);
  await shot('payment-light');
  await dialog.getByRole('button', { name: 'Complete Sale' }).click();

  const receipt = page.getByTestId('receipt-preview');
  await receipt.waitFor();
  const sales = await call<Sale[]>('sales_get_all', {});
  expect(sales).toHaveLength(1);
  expect(sales[0]).toMatchObject({ total: 519, payment_method: 'cash', customer_name: 'Meena Traders' });
  const number = sales[0].invoice_number;
  await page.getByRole('heading', { name: `Receipt — ${number}` }).waitFor();
  const text = await receipt.innerText();
  for (const part of ['Kiran General Stores', 'Customer: Meena Traders', 'IGST', 'Tendered', '₹600.00', '₹81.00',
    'Payment: CASH', 'TAX SUMMARY (HSN-wise)']) {
    expect(text).toContain(part);
  }
  await expect.poll(cartLines).toEqual([]);
  await dialogSettled(page);
  await shot('receipt-light');

  // The print window closes itself right after printing: keep what it held instead.
  await page.evaluate(() => {
    const w = window as unknown as { printed: { title: string; text: string }[] };
    w.printed = [];
    const open = window.open.bind(window);
    window.open = (...args: Parameters<typeof window.open>) => {
      const win = open(...args);
      if (win) win.close = () => w.printed.push({ title: win.document.title, text: win.document.body.innerText });
      return win;
    };
  });
  const printedDocuments = () =>
    page.evaluate(() => (window as unknown as { printed: { title: string; text: string }[] }).printed);
  await page.getByRole('dialog').getByRole('button', { name: 'Print Receipt' }).last().click();
  await expect.poll(async () => (await printedDocuments()).length).toBe(1);
  const [printedReceipt] = await printedDocuments();
  expect(printedReceipt.title).toBe(`Receipt - ${number}`);
  expect(printedReceipt.text).toContain('TOTAL');
  expect(printedReceipt.text).toContain('Customer: Meena Traders');

  await page.getByRole('button', { name: 'Print Invoice (A4/A5)' }).click();
  const invoice = page.getByTestId('invoice-page');
  // The receipt's dialog may still be fading out beside it.
  const invoiceDialog = page.getByRole('dialog').filter({ has: invoice });
  await invoice.waitFor();
  const invoiceText = await invoice.innerText();
  for (const part of ['TAX INVOICE', `Invoice No: ${number}`, 'Meena Traders', 'State: Karnataka (29)',
    'IGST %', 'Amount in Words: Five Hundred and Nineteen Rupees Only']) {
    expect(invoiceText).toContain(part);
  }
  await dialogSettled(page);
  await shot('invoice-a4-light');
  await invoiceDialog.getByRole('button', { name: 'Print' }).last().click();
  await expect.poll(async () => (await printedDocuments()).length).toBe(2);
  const printedInvoice = (await printedDocuments())[1];
  expect(printedInvoice.title).toBe('Invoice');
  expect(printedInvoice.text).toContain('Five Hundred and Nineteen Rupees Only');
  await invoiceDialog.getByRole('button', { name: 'Close', exact: true }).click();
  await invoiceDialog.waitFor({ state: 'detached' });

  // What the sale left behind.
  const movements = await call<{ product_id: number; type: string; quantity_change: number }[]>(
    'inventory_get_movements', { productId: teaId, movementType: 'sale' },
  );
  expect(movements.map((m) => [m.type, m.quantity_change])).toEqual([['sale', -4]]);
  const tea = await call<{ stock_quantity: number }>('products_get_by_id', { id: teaId });
  expect(tea.stock_quantity).toBe(16);
  const customers = await call<{ name: string; total_purchases: number }[]>('customers_get_all', { search: 'Meena' });
  expect(customers.map((c) => [c.name, c.total_purchases])).toEqual([['Meena Traders', 519]]);
  expect(meenaId).toBeGreaterThan(0);
});

test('the dark theme: screen, payment, receipt and invoice', async () => {
  await page.getByRole('button', { name: 'Toggle theme' }).click();
  await expect.poll(() => call<string>('settings_get', { key: 'theme_mode' })).toBe('dark');
  await scan('RICE02', '2');
  await scan('SUG01');
  await shot('screen-dark');
  await page.getByRole('button', { name: /^Charge/ }).click();
  await page.getByRole('dialog').getByRole('button', { name: 'UPI' }).click();
  await dialogSettled(page);
  await shot('payment-dark');
  await page.getByRole('dialog').getByRole('button', { name: 'Complete Sale' }).click();
  await page.getByTestId('receipt-preview').waitFor();
  expect(await page.getByTestId('receipt-preview').innerText()).toContain('Payment: UPI');
  await dialogSettled(page);
  await shot('receipt-dark');
  await page.getByRole('button', { name: 'Print Invoice (A4/A5)' }).click();
  await page.getByTestId('invoice-page').waitFor();
  await dialogSettled(page);
  await shot('invoice-a4-dark');
  expect(await call<Sale[]>('sales_get_all', {})).toHaveLength(2);
});

test('a discount above the bill is kept as typed and refused; one left above it by a removed line stops the charge', async () => {
  const invoiceDialog = page.getByRole('dialog').filter({ has: page.getByTestId('invoice-page') });
  await invoiceDialog.getByRole('button', { name: 'Close', exact: true }).click();
  await invoiceDialog.waitFor({ state: 'detached' });
  await scan('SUG01');
  await scan('TEA01');
  const discount = page.getByLabel('Discount', { exact: true });
  const charge = page.getByRole('button', { name: /^Charge/ });
  const grandTotal = () => page.getByTestId('grand-total').innerText();
  const refusal = page.getByText('Discount cannot exceed the bill');
  // 45 at 5 % and 100 at 18 %: 165.25 before the discount.
  await discount.fill('20');
  await expect.poll(grandTotal).toBe('₹145.00');

  // Kept as typed, with nothing taken off and no charge until it is corrected.
  await discount.fill('99999');
  await refusal.waitFor();
  await shot('discount-refused');
  expect([await discount.inputValue(), await grandTotal(), await charge.textContent()]).toEqual([
    '99999', '₹165.00', 'Charge ₹165.00F9',
  ]);
  expect(await charge.isDisabled()).toBe(true);

  // Taken as it stands, then the tea line goes: 100 off a bill of 47.25.
  await discount.fill('100');
  await refusal.waitFor({ state: 'detached' });
  await page.getByTestId('cart-line').filter({ hasText: 'Assam Tea 250g' }).getByRole('button', { name: 'Remove line' }).click();
  await refusal.waitFor();
  await expect.poll(() => charge.isDisabled()).toBe(true);
  await page.keyboard.press('F9');
  await shot('discount-over-bill');
  expect(await page.getByRole('dialog').count()).toBe(0);

  await discount.fill('40');
  await refusal.waitFor({ state: 'detached' });
  await charge.click();
  const dialog = page.getByRole('dialog');
  await dialog.getByRole('button', { name: 'Card' }).click();
  await dialog.getByRole('button', { name: 'Complete Sale' }).click();
  await page.getByTestId('receipt-preview').waitFor();
  const [newest] = await call<Sale[]>('sales_get_all', {});
  const sale = await call<{ discount_amount: number; discount_type: string; total: number }>('sales_get_by_id', {
    id: newest.id,
  });
  expect([sale.discount_amount, sale.discount_type, sale.total]).toEqual([40, 'flat', 7]);
  expect(await call<Sale[]>('sales_get_all', {})).toHaveLength(3);
});
