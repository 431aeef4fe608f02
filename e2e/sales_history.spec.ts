// A restaurant's table from opening to payment, then the sales history: a
// reprinted receipt and invoice, a partial return through the wizard with its
// credit note, the CSV export, and the product's own page showing the sale
// and its stock movements. Both themes are photographed.
import { readFile } from 'node:fs/promises';
import { afterAll, beforeAll, expect, test } from 'vitest';
import type { Browser, Locator, Page } from 'playwright-core';
import {
  dialogSettled,
  invokeAs,
  launchBrowser,
  openPage,
  provision,
  screenshot,
  signInPage,
  startApp,
  storedDate,
  type App,
} from './harness';

interface Sale {
  id: number;
  invoice_number: string;
  created_at: string;
  total: number;
}

let app: App;
let browser: Browser;
let page: Page;
let session = '';
let adminId = 0;
let dosaId = 0;
let coffeeId = 0;

/** A command called as the signed-in administrator (the page's session). */
function call<T>(command: string, args: unknown = {}): Promise<T> {
  return invokeAs<T>(app, session, command, args);
}

const product = (item_code: string, name: string, price: number, hsn_code: string) => ({
  item_code, name, price, cost_price: price * 0.6, gst_rate: 5, cess_rate: 0, hsn_code, unit: 'pcs',
  track_inventory: true, stock_quantity: 50, low_stock_threshold: 5,
});

/** A coffee sale at 5 % within the state, as the payment dialog would record it. */
function coffeeSale(customerId: number, quantity: number, method: string) {
  const taxable = 40 * quantity;
  const half = taxable * 0.025;
  return {
    order_type: 'standard', table_id: null, customer_id: customerId, is_interstate: false, user_id: adminId,
    subtotal: taxable, tax_amount: 2 * half, cgst_amount: half, sgst_amount: half, igst_amount: 0, cess_amount: 0,
    discount_amount: 0, discount_type: null, total: taxable + 2 * half, payment_method: method, notes: null,
    items: [{
      product_id: coffeeId, item_code: 'COF01', product_name: 'Filter Coffee', hsn_code: '0901', quantity,
      unit_price: 40, gst_rate: 5, cess_rate: 0, discount: 0, taxable_amount: taxable, cgst_amount: half,
      sgst_amount: half, igst_amount: 0, cess_amount: 0, line_total: taxable + 2 * half,
    }],
  };
}

beforeAll(async () => {
  app = await startApp();
  browser = await launchBrowser();
  await provision(
    app,
    { business_name: 'Udupi Grand', business_state_code: '29', business_gstin: '29ABCDE1234F1Z5', business_mode: 'restaurant' },
    { username: 'asha', password: 'counter-2024', full_name: 'Asha Rao' },
  );
  page = await openPage(browser, app, { route: '/login' });
  await signInPage(page, 'asha', 'counter-2024');
  session = await page.evaluate(() => sessionStorage.getItem('pos_token') ?? '');
  adminId = (await call<{ user: { id: number } }>('auth_get_session', { token: session })).user.id;
  await call('settings_set_multiple', {
    settings: { gst_enabled: 'true', business_address: 'Car Street, Udupi', business_phone: '0820 252 0101' },
  });
  dosaId = await call<number>('products_create', { data: product('DOSA01', 'Masala Dosa', 100, '2106') });
  coffeeId = await call<number>('products_create', { data: product('COF01', 'Filter Coffee', 40, '0901') });
  await call('tables_create', { data: { name: 'T1', capacity: 4 } });
  await call('tables_create', { data: { name: 'Patio & Bar #2', capacity: 0 } });
});

afterAll(async () => {
  await browser?.close();
  await app?.stop();
});

/** Keeps what each print window held when it closes itself after printing, so a slow machine cannot race it. */
async function capturePrints() {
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
}

async function nextPrint(count: number): Promise<{ title: string; text: string }> {
  const printed = () => page.evaluate(() => (window as unknown as { printed: { title: string; text: string }[] }).printed);
  await expect.poll(async () => (await printed()).length).toBe(count);
  return (await printed())[count - 1];
}

async function shot(name: string) {
  await page.mouse.move(0, 0);
  await page.waitForFunction(() => document.getAnimations().every((a) => a.playState !== 'running'));
  await screenshot(page, `sales-history-${name}`);
}

/** Closes the dialog that shows `content` (another may still be fading out beside it) and waits until it has gone. */
async function closeDialogOf(content: Locator) {
  const dialog = page.getByRole('dialog').filter({ has: content });
  await dialog.getByRole('button', { name: 'Close', exact: true }).click();
  await dialog.waitFor({ state: 'detached' });
}

const codeField = () => page.getByLabel('Item Code / Barcode');
const qtyField = () => page.getByLabel('Qty');
const card = (name: string) => page.getByTestId('table-card').filter({ hasText: name });

test('a vacant table is opened, billed and paid, and is vacant again', async () => {
  await page.goto(`${app.url}#/tables`);
  await page.getByText('2 Available').waitFor();
  expect(await card('Patio & Bar #2').innerText()).toContain('4 seats');
  await shot('tables-light');

  await card('Patio & Bar #2').click();
  await page.getByText('Order for Table Patio & Bar #2').waitFor();
  expect(new URL(page.url()).hash).toBe('#/orders?tableId=2&tableName=Patio+%26+Bar+%232');
  // Opening seats nobody: the table is occupied once its order is kept.
  const statuses = async () =>
    (await call<{ name: string; status: string }[]>('tables_get_all')).map((t) => `${t.name}:${t.status}`);
  expect(await statuses()).toEqual(['Patio & Bar #2:vacant', 'T1:vacant']);

  await codeField().fill('DOSA01');
  await codeField().press('Enter');
  await expect.poll(() => qtyField().evaluate((el) => el === document.activeElement)).toBe(true);
  await qtyField().fill('2');
  await qtyField().press('Enter');
  await expect.poll(() => page.getByTestId('grand-total').innerText()).toBe('₹210.00');
  await expect.poll(statuses).toEqual(['Patio & Bar #2:occupied', 'T1:vacant']);
  await shot('order-light');

  await page.getByRole('button', { name: /^Charge/ }).click();
  await page.getByRole('dialog').getByRole('button', { name: 'Complete Sale' }).click();
  await page.getByTestId('receipt-preview').waitFor();
  await page.getByRole('button', { name: 'New Sale' }).click();

  await page.goto(`${app.url}#/tables`);
  await page.getByText('2 Available').waitFor();
  expect(await page.getByText('0 Occupied').count()).toBe(1);
  expect(await card('Patio & Bar #2').innerText()).toContain('Available');
  const sales = await call<(Sale & { table_id: number | null })[]>('sales_get_all', {});
  expect(sales.map((s) => [s.total, s.table_id])).toEqual([[210, 2]]);
});

test('the sales history reprints, returns part of a sale with a credit note, and exports the CSV', async () => {
  const quoted = await call<number>('parties_create', {
    data: { name: 'Rao "Annex" Traders', gstin: '29AAACR1234A1Z5', type: 'customer', state_code: '29' },
  });
  const formula = await call<number>('parties_create', { data: { name: '=SUM(1,2)', type: 'customer' } });
  await call('sales_create', { data: coffeeSale(quoted, 3, 'upi') });
  await call('sales_create', { data: coffeeSale(formula, 1, 'card') });
  const sales = await call<Sale[]>('sales_get_all', {});
  const [dosaSale] = sales.filter((s) => s.total === 210);

  await page.goto(`${app.url}#/sales-history`);
  await page.getByText('3 invoices').waitFor();
  await page.getByText('Total: ₹378.00').waitFor();
  await capturePrints();
  const dosaRow = page.getByTestId('sale-row').filter({ hasText: dosaSale.invoice_number });
  expect(await dosaRow.innerText()).toContain('Walk-in');
  await shot('list-light');

  // Reprints: the receipt at the stored time in local time, then the invoice with the business's state as
  // the place of supply of a sale within the state.
  await dosaRow.getByRole('button', { name: 'Print Receipt' }).click();
  const receipt = page.getByTestId('receipt-preview');
  await receipt.waitFor();
  const localMinute = await page.evaluate((stored) => {
    const d = new Date(stored.replace(' ', 'T') + 'Z');
    const two = (n: number) => String(n).padStart(2, '0');
    return `${d.getFullYear()}-${two(d.getMonth() + 1)}-${two(d.getDate())} ${two(d.getHours())}:${two(d.getMinutes())}`;
  }, dosaSale.created_at);
  expect(await receipt.innerText()).toContain(localMinute);
  await page.getByRole('dialog').getByRole('button', { name: 'Print Receipt' }).last().click();
  const printedReceipt = await nextPrint(1);
  expect(printedReceipt.title).toBe(`Receipt - ${dosaSale.invoice_number}`);
  // The footer the first print carried, as the settings give it.
  const footer = await call<string | null>('settings_get', { key: 'invoice_footer_note' });
  expect(footer).toBeTruthy();
  expect(printedReceipt.text).toContain(footer);
  // A reprint starts no sale: it offers Close and Print, and Close leaves the history where it was.
  const reprint = page.getByRole('dialog');
  expect(await reprint.getByRole('button', { name: 'New Sale' }).count()).toBe(0);
  expect(await reprint.getByRole('button', { name: /^Print Receipt/ }).count()).toBe(2);
  await reprint.getByRole('button', { name: 'Close' }).click();
  await receipt.waitFor({ state: 'detached' });
  expect(new URL(page.url()).hash).toBe('#/sales-history');
  await dosaRow.getByRole('button', { name: 'View Invoice' }).click();
  const invoice = page.getByTestId('invoice-page');
  await invoice.waitFor();
  const invoiceText = await invoice.innerText();
  for (const part of ['TAX INVOICE', `Invoice No: ${dosaSale.invoice_number}`, 'Place of Supply: Karnataka (29)', 'pcs',
    'Amount in Words: Two Hundred and Ten Rupees Only']) {
    expect(invoiceText).toContain(part);
  }
  expect(invoiceText).not.toContain('Round Off');
  await page.getByRole('dialog').getByRole('button', { name: 'Print' }).last().click();
  const printedInvoice = await nextPrint(2);
  expect(printedInvoice.title).toBe('Invoice');
  expect(printedInvoice.text).toContain('Place of Supply: Karnataka');
  await closeDialogOf(invoice);

  // One of the two dosas goes back; a typed 5 is held to what remains.
  await dosaRow.getByRole('button', { name: 'Sales Return' }).click();
  const wizard = page.getByRole('dialog');
  await wizard.getByText(`Select items to return from Invoice ${dosaSale.invoice_number}. Stock will be restored automatically.`).waitFor();
  const qty = wizard.getByLabel('Return quantity of Masala Dosa');
  await qty.fill('5');
  await expect.poll(() => qty.inputValue()).toBe('2');
  await qty.fill('1');
  await dialogSettled(page);
  await shot('wizard-items-light');
  await wizard.getByRole('button', { name: 'Next' }).click();
  await wizard.getByText('Damaged').click();
  await wizard.getByRole('button', { name: 'Next' }).click();
  await wizard.getByText('Refund: ₹105.00').waitFor();
  await shot('wizard-review-light');
  await wizard.getByRole('button', { name: 'Process Return' }).click();

  const note = page.getByTestId('credit-note-preview');
  await note.waitFor();
  const returns = await call<{ return_number: string; total: number; items: { quantity: number }[] }[]>('sales_returns_get_all');
  expect(returns.map((r) => [r.total, r.items.map((i) => i.quantity)])).toEqual([[105, [1]]]);
  const cn = returns[0].return_number;
  const noteText = await note.innerText();
  for (const part of [`CN No: ${cn}`, `Against Invoice: ${dosaSale.invoice_number}`, 'Reason: Damaged', 'REFUND TOTAL']) {
    expect(noteText).toContain(part);
  }
  expect(noteText).toContain('₹105.00');
  await dialogSettled(page);
  await shot('credit-note-light');
  await page.getByRole('dialog').getByRole('button', { name: 'Print' }).last().click();
  const printedNote = await nextPrint(3);
  expect(printedNote.title).toBe(`Credit Note - ${cn}`);
  expect(printedNote.text).toContain('This is a computer generated credit note.');
  await closeDialogOf(note);

  await page.getByText('Returns: ₹105.00').waitFor();
  await page.getByRole('tab', { name: 'Sales Returns (1)' }).click();
  expect(await page.getByTestId('return-row').innerText()).toContain('−105.00');
  await shot('returns-light');

  // The second return offers only what is left.
  await page.getByRole('tab', { name: /^Sales \(/ }).click();
  await dosaRow.getByRole('button', { name: 'Sales Return' }).click();
  const again = page.getByRole('dialog').getByLabel('Return quantity of Masala Dosa');
  await expect.poll(() => again.inputValue()).toBe('1');
  await again.fill('5');
  await expect.poll(() => again.inputValue()).toBe('1');
  await page.getByRole('dialog').getByRole('button', { name: 'Cancel' }).click();
  await expect.poll(() => page.getByRole('dialog').count()).toBe(0);

  // The export: every sale of the range, oldest first, exactly as the spreadsheet will read it.
  const { from, to } = await page.evaluate(() => {
    const field = (name: string) =>
      Array.from(document.querySelectorAll<HTMLInputElement>('input')).find((i) => i.labels?.[0]?.textContent === name)!;
    return { from: field('From').value, to: field('To').value };
  }).then(({ from, to }) => ({ from: storedDate(from), to: storedDate(to) }));
  await page.getByRole('button', { name: 'Export' }).click();
  const download = page.waitForEvent('download');
  await page.getByRole('menuitem', { name: 'Export as CSV (Excel)' }).click();
  const file = await download;
  expect(file.suggestedFilename()).toBe(`sales_${from}_to_${to}.csv`);
  const text = await readFile((await file.path())!, 'utf8');
  const [dosa, coffee3, coffee1] = [...sales].sort((a, b) => a.id - b.id);
  expect(text).toBe(
    [
      'Invoice,Date,Customer,GSTIN,Billed By,Subtotal,CGST,SGST,IGST,Cess,Tax,Discount,Total,Payment,Status',
      `"${dosa.invoice_number}","${dosa.created_at}","","","Asha Rao","200","5","5","0","0","10","0","210","cash","completed"`,
      `"${coffee3.invoice_number}","${coffee3.created_at}","Rao ""Annex"" Traders","29AAACR1234A1Z5","Asha Rao","120","3","3","0","0","6","0","126","upi","completed"`,
      `"${coffee1.invoice_number}","${coffee1.created_at}","'=SUM(1,2)","","Asha Rao","40","1","1","0","0","2","0","42","card","completed"`,
    ].join('\n'),
  );
});

test('the product page shows the sale and its stock movements', async () => {
  await page.goto(`${app.url}#/products/${dosaId}`);
  await page.getByRole('heading', { name: 'Masala Dosa' }).waitFor();
  expect(await page.getByText('Current Stock').first().locator('..').innerText()).toContain('49 pcs');
  await shot('product-light');

  await page.getByRole('tab', { name: 'Stock History' }).click();
  await expect.poll(() => page.getByTestId('movement-row').allInnerTexts()).toHaveLength(2);
  const movements = await page.getByTestId('movement-row').allInnerTexts();
  expect(movements[0]).toMatch(/Return\s+\+1/);
  expect(movements[1]).toMatch(/Sale\s+−2/);

  await page.getByRole('tab', { name: 'Sales History' }).click();
  const row = page.getByTestId('product-sale-row');
  await row.waitFor();
  const [dosaSale] = (await call<Sale[]>('sales_get_all', {})).filter((s) => s.total === 210);
  expect((await row.allInnerTexts()).map((t) => t.split('\t').map((c) => c.trim()))).toEqual([
    [dosaSale.invoice_number, dosaSale.created_at.slice(0, 10), '2', '100.00', '210.00', '--'],
  ]);

  await page.goto(`${app.url}#/products/987654`);
  await page.getByText('Product not found').waitFor();
});

test('the dark theme: tables, order, history, wizard, credit note and product page', async () => {
  await page.goto(`${app.url}#/tables`);
  await page.getByText('2 Available').waitFor();
  await page.getByRole('button', { name: 'Toggle theme' }).click();
  await expect.poll(() => call<string>('settings_get', { key: 'theme_mode' })).toBe('dark');
  await shot('tables-dark');
  await card('T1').click();
  await page.getByText('Order for Table T1').waitFor();
  await shot('order-dark');

  await page.goto(`${app.url}#/sales-history`);
  await page.getByText('3 invoices').waitFor();
  await shot('list-dark');
  await page.getByRole('tab', { name: 'Credit Notes (1)' }).click();
  await page.getByTestId('credit-note-row').getByRole('button', { name: 'Print Credit Note' }).click();
  await page.getByTestId('credit-note-preview').waitFor();
  await dialogSettled(page);
  await shot('credit-note-dark');
  await page.getByRole('button', { name: 'Close' }).click();
  await page.getByRole('tab', { name: 'Sales Returns (1)' }).click();
  await page.getByRole('button', { name: 'New Sales Return' }).click();
  await expect.poll(() => page.getByRole('dialog').getByRole('button', { name: 'Select' }).count()).toBe(3);
  await dialogSettled(page);
  await shot('wizard-invoices-dark');
  await page.getByRole('dialog').getByRole('button', { name: 'Cancel' }).click();

  await page.goto(`${app.url}#/products/${dosaId}`);
  await page.getByRole('heading', { name: 'Masala Dosa' }).waitFor();
  await shot('product-dark');
  await page.getByRole('button', { name: 'Deactivate' }).click();
  await page.getByRole('dialog').getByRole('button', { name: 'Deactivate' }).click();
  await expect.poll(() => page.getByRole('button', { name: 'Deactivate' }).count()).toBe(0);
  expect((await call<{ is_active: boolean }>('products_get_by_id', { id: dosaId })).is_active).toBe(false);
});
