// Purchasing in Chromium against the real back end: a purchase raising stock
// and cost price, its invoice, an order from draft to purchase with a second
// conversion refused on screen, a partial return with its debit note and an
// over-return refused, and both themes.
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

interface Product {
  stock_quantity: number;
  cost_price: number;
}
interface PurchaseSummary {
  id: number;
  purchase_number: string;
  supplier_name: string | null;
  total: number;
}
interface PurchaseOrder {
  id: number;
  po_number: string;
  status: string;
  total: number;
  converted_purchase_number: string | null;
}

let app: App;
let browser: Browser;
let page: Page;
let teaId = 0;
let sugarId = 0;
let vendorId = 0;

const admin = { username: 'ravi', password: 'buying-2024', full_name: 'Ravi Kumar' };
const product = (item_code: string, name: string, cost_price: number, gst_rate: number) => ({
  item_code, name, price: cost_price * 1.5, cost_price, gst_rate, cess_rate: 0, hsn_code: '0902', unit: 'pcs',
  track_inventory: true, stock_quantity: 20, low_stock_threshold: 2,
});

beforeAll(async () => {
  app = await startApp();
  browser = await launchBrowser();
  await provision(app, { business_name: 'Kiran General Stores', business_state_code: '27' }, admin);
  await app.signIn(admin.username, admin.password);
  await app.invoke('settings_set_multiple', {
    settings: { business_address: 'MG Road, Pune', business_phone: '020 2555 0101', business_gstin: '27ABCDE1234F1Z5' },
  });
  await app.signIn(HARNESS_USER.username, HARNESS_USER.password);
  teaId = await app.invoke<number>('products_create', { data: product('TEA01', 'Assam Tea 250g', 60, 18) });
  sugarId = await app.invoke<number>('products_create', { data: product('SUG01', 'Sugar 1kg', 40, 5) });
  vendorId = await app.invoke<number>('parties_create', {
    data: {
      name: 'Shree Suppliers', mobile: '9845012345', gstin: '29ABCDE1234F1Z5', type: 'vendor', state_code: '29',
      billing_address: 'KR Market, Bengaluru',
    },
  });
  await app.invoke('parties_create', { data: { name: 'Walk-in Customer', type: 'customer' } });

  page = await openPage(browser, app, { route: '/login' });
  await signInPage(page, admin.username, admin.password);
  await page.goto(`${app.url}#/purchases`);
  await page.getByText('No purchases found').waitFor();
});

afterAll(async () => {
  await browser?.close();
  await app?.stop();
});

async function shot(name: string) {
  await page.mouse.move(0, 0);
  await page.waitForFunction(() => document.getAnimations().every((a) => a.playState !== 'running'));
  await screenshot(page, `purchases-${name}`);
}

/**
 * Picks an entry of an MUI select by its visible text, and waits until the
 * list has gone and the select shows the entry: until then the list covers
 * the dialog and hides it from the next step's lookup.
 */
async function pick(field: ReturnType<Page['getByRole']>, option: string) {
  await field.click();
  const list = page.getByRole('listbox');
  await list.getByRole('option', { name: option, exact: true }).click();
  await list.waitFor({ state: 'detached' });
  await settles(() => field.innerText()).toBe(option);
}

const dialog = () => page.getByRole('dialog');

/**
 * Until every dialog has left the page, not only the accessibility tree: a
 * save answers from the back end and the dialog then fades out, which on a
 * loaded machine takes longer than a poll's default second.
 */
async function dialogsGone() {
  await page.waitForFunction(() => document.querySelector('.MuiDialog-root') === null);
}

/** A value the screen reaches after a round trip or a transition: polled as long as an action waits. */
function settles<T>(read: () => T | Promise<T>) {
  return expect.poll(read, { timeout: 30_000 });
}

interface PrintRecord {
  size: string;
  title: string;
  text: string;
  printed: boolean;
  closed: boolean;
}

/**
 * Print windows close a moment after printing, so the page's window.open is
 * wrapped: each window's content is taken when it prints, and print and close
 * only recorded.
 */
async function capturePrints() {
  await page.evaluate(() => {
    const w = window as unknown as { __prints: PrintRecord[]; __wrapped?: boolean };
    w.__prints = [];
    if (w.__wrapped) return;
    w.__wrapped = true;
    const open = window.open.bind(window);
    window.open = (url?: string | URL, target?: string, features?: string) => {
      const win = open(url, target, features);
      if (!win) return win;
      const record = { size: features ?? '', title: '', text: '', printed: false, closed: false };
      w.__prints.push(record);
      win.print = () => {
        record.title = win.document.title;
        record.text = win.document.body.innerText;
        record.printed = true;
      };
      win.close = () => {
        record.closed = true;
      };
      return win;
    };
  });
}

/** The one document printed since capturePrints, once it has printed and closed. */
async function printedDocument(): Promise<PrintRecord> {
  await page.waitForFunction(() => {
    const prints = (window as unknown as { __prints: PrintRecord[] }).__prints;
    return prints.length === 1 && prints[0].printed && prints[0].closed;
  });
  return page.evaluate(() => (window as unknown as { __prints: PrintRecord[] }).__prints[0]);
}

test('records a purchase from a vendor: stock and cost price follow, the list shows it', async () => {
  await page.getByRole('button', { name: 'New Purchase', exact: true }).click();
  await pick(dialog().getByRole('combobox', { name: 'Vendor' }), 'Shree Suppliers');
  await pick(dialog().getByRole('combobox', { name: 'Product of line 1' }), 'TEA01 — Assam Tea 250g');
  // The product's cost price and rate arrive; then the bill's own figures.
  await settles(() => dialog().getByLabel('Unit price of line 1').inputValue()).toBe('60');
  await dialog().getByLabel('Quantity of line 1').fill('10');
  await dialog().getByLabel('Unit price of line 1').fill('55');
  // A second line with only a price is neither sent nor counted in the totals.
  await dialog().getByRole('button', { name: 'Add Item' }).click();
  await dialog().getByLabel('Unit price of line 2').fill('5');
  const totals = dialog().getByTestId('line-totals');
  await settles(() => totals.innerText()).toContain('Total: ₹649.00');
  await dialog().getByLabel('Notes').fill('Diwali stock');
  await dialogSettled(page);
  await shot('new-purchase-light');
  await dialog().getByRole('button', { name: 'Save Purchase' }).click();
  await dialogsGone();

  const row = page.getByRole('row').filter({ hasText: 'Shree Suppliers' });
  await row.waitFor();
  expect(await row.innerText()).toContain('649.00');
  await page.getByRole('tab', { name: 'Purchases (1)' }).waitFor();

  const tea = await app.invoke<Product>('products_get_by_id', { id: teaId });
  expect([tea.stock_quantity, tea.cost_price]).toEqual([30, 55]);
  const [purchase] = await app.invoke<PurchaseSummary[]>('purchases_get_all', {});
  // The stored total is that of the stored line.
  expect([purchase.supplier_name, purchase.total]).toEqual(['Shree Suppliers', 649]);
  await shot('purchases-light');
});

test('shows the purchase as a purchase invoice and prints it through the invoice window', async () => {
  const [purchase] = await app.invoke<PurchaseSummary[]>('purchases_get_all', {});
  await page.getByRole('button', { name: `View invoice ${purchase.purchase_number}` }).click();
  const invoice = page.getByTestId('invoice-page');
  await invoice.waitFor();
  const text = await invoice.innerText();
  for (const part of [
    'PURCHASE INVOICE / BILL OF SUPPLY', 'Supplier / Seller:', 'Shree Suppliers', 'KR Market, Bengaluru',
    'GSTIN: 29ABCDE1234F1Z5', 'State: Karnataka (29)', `PO No: ${purchase.purchase_number}`, 'Buyer:',
    'Kiran General Stores', 'State: Maharashtra (27)', 'Assam Tea 250g', '99.00', 'Grand Total', '₹649.00',
    'Amount in Words: Six Hundred and Forty Nine Rupees Only', 'Received By',
  ]) {
    expect(text).toContain(part);
  }
  await dialogSettled(page);
  await shot('invoice-a4-light');
  await dialog().getByRole('button', { name: 'A5' }).click();
  await settles(() => invoice.evaluate((el) => getComputedStyle(el.firstElementChild!).fontSize)).toBe('9px');

  await capturePrints();
  await dialog().getByRole('button', { name: 'Print' }).last().click();
  const printed = await printedDocument();
  expect([printed.title, printed.size]).toEqual(['Invoice', 'width=800,height=1000']);
  expect(printed.text).toContain('Six Hundred and Forty Nine Rupees Only');
  await dialog().getByRole('button', { name: 'Close' }).click();
  await dialogsGone();
});

test('an order goes draft to sent, confirmed and converted; a second conversion is refused on screen', async () => {
  await page.getByRole('tab', { name: /^Purchase Orders/ }).click();
  await page.getByRole('button', { name: 'New Purchase Order' }).click();
  await pick(dialog().getByRole('combobox', { name: 'Product of line 1' }), 'SUG01 — Sugar 1kg');
  // The line takes the product's cost price before its quantity is typed.
  await settles(() => dialog().getByLabel('Unit price of line 1').inputValue()).toBe('40');
  await dialog().getByLabel('Quantity of line 1').fill('5');
  // No vendor yet: only a draft may be saved.
  await settles(() => dialog().getByRole('button', { name: 'Save & Send' }).isDisabled()).toBe(true);
  await pick(dialog().getByRole('combobox', { name: 'Vendor' }), 'Shree Suppliers');
  await dialog().getByLabel('Expected Delivery Date', { exact: true }).fill('15/01/2031');
  await dialogSettled(page);
  await shot('order-form-light');
  await dialog().getByRole('button', { name: 'Save & Send' }).click();
  await dialogsGone();

  const [order] = await app.invoke<PurchaseOrder[]>('purchase_orders_get_all', {});
  expect(order.status).toBe('sent');
  const row = page.getByRole('row').filter({ hasText: order.po_number });
  await row.getByText('SENT').waitFor();
  expect(await row.innerText()).toContain('2031-01-15');

  await row.getByRole('button', { name: `View detail of ${order.po_number}` }).click();
  await dialog().getByRole('button', { name: 'Mark as Confirmed' }).click();
  await row.getByText('CONFIRMED').waitFor();
  await row.getByRole('button', { name: `View detail of ${order.po_number}` }).click();
  await dialog().getByRole('button', { name: 'Convert to Purchase' }).waitFor();
  expect(await dialog().innerText()).toContain('PURCHASE ORDER');
  await dialogSettled(page);
  await shot('order-detail-light');

  await capturePrints();
  await dialog().getByRole('button', { name: 'Print PO' }).click();
  const printed = await printedDocument();
  expect(printed.title).toBe(`Purchase Order - ${order.po_number}`);
  expect(printed.text).toContain('Sugar 1kg');

  // Converting books stock and cost: it asks first, and Cancel books nothing.
  await dialog().getByRole('button', { name: 'Convert to Purchase' }).click();
  const question = page.getByRole('dialog', { name: 'Convert to Purchase' });
  await question.getByText(`Convert ${order.po_number} from Shree Suppliers for ₹${order.total.toFixed(2)} into a purchase?`, { exact: false }).waitFor();
  expect(await question.innerText()).toContain('Its goods are added to stock at the order prices and a purchase is recorded.');
  await dialogSettled(page);
  await shot('order-convert-question-light');
  await question.getByRole('button', { name: 'Cancel' }).click();
  await question.waitFor({ state: 'detached' });
  expect(await app.invoke<PurchaseSummary[]>('purchases_get_all', {})).toHaveLength(1);
  expect((await app.invoke<PurchaseOrder[]>('purchase_orders_get_all', {}))[0].status).toBe('confirmed');
  expect((await app.invoke<Product>('products_get_by_id', { id: sugarId })).stock_quantity).toBe(20);

  await dialog().getByRole('button', { name: 'Convert to Purchase' }).click();
  await question.getByRole('button', { name: 'Convert to Purchase' }).click();
  await row.getByText('RECEIVED').waitFor();
  await page.getByRole('tab', { name: 'Purchases (2)' }).waitFor();
  expect((await app.invoke<Product>('products_get_by_id', { id: sugarId })).stock_quantity).toBe(25);
  const [converted] = await app.invoke<PurchaseOrder[]>('purchase_orders_get_all', {});
  expect(converted.converted_purchase_number).toMatch(/^PUR-\d{8}-\d{4}$/);
  const booked = page.getByRole('alert').filter({ hasText: 'recorded' });
  expect(await booked.innerText()).toBe(`Purchase ${converted.converted_purchase_number} recorded`);
  await shot('order-converted-light');
  // A received order offers no edit.
  expect(await row.getByRole('button', { name: `Edit ${order.po_number}` }).count()).toBe(0);

  // A second order is converted elsewhere while this screen still shows it confirmed.
  // Orders name their acting user: the page's own session does this.
  const users = await invokeInPage<{ id: number; username: string }[]>(page, 'users_get_all');
  const adminId = users.body.find((u) => u.username === admin.username)!.id;
  await invokeInPage(page, 'purchase_orders_create', {
    data: {
      party_id: vendorId, user_id: adminId, subtotal: 40, tax_amount: 2, total: 42, status: 'confirmed',
      items: [{ product_id: sugarId, product_name: 'Sugar 1kg', quantity: 1, unit_price: 40, gst_rate: 5, gst_amount: 2, line_total: 42 }],
    },
  });
  await page.getByRole('button', { name: 'Confirmed', exact: true }).click();
  const [second] = await app.invoke<PurchaseOrder[]>('purchase_orders_get_all', { status: 'confirmed' });
  await page.getByRole('row').filter({ hasText: second.po_number }).getByRole('button', { name: /View detail/ }).click();
  const behind = await invokeInPage(page, 'purchase_orders_convert_to_purchase', { id: second.id, userId: adminId });
  expect(behind.status).toBe(200);
  await dialog().getByRole('button', { name: 'Convert to Purchase' }).click();
  await question.getByRole('button', { name: 'Convert to Purchase' }).click();
  await question.waitFor({ state: 'detached' });
  await dialog().getByRole('alert').getByText('This purchase order has already been received').waitFor();
  await dialog().getByRole('button', { name: 'Convert to Purchase' }).waitFor();
  await dialogSettled(page);
  await shot('order-refused-light');
  expect(await app.invoke<PurchaseSummary[]>('purchases_get_all', {})).toHaveLength(3);
  await dialog().getByRole('button', { name: 'Close' }).last().click();
  await dialogsGone();
  await page.getByRole('button', { name: 'All', exact: true }).click();
});

test('a filled order asks before Escape discards it; Enter keeps editing; an untouched one closes at once', async () => {
  const before = await app.invoke<PurchaseOrder[]>('purchase_orders_get_all', {});
  await page.getByRole('tab', { name: /^Purchase Orders/ }).click();
  await page.getByRole('button', { name: 'New Purchase Order' }).click();
  const form = page.getByRole('dialog', { name: 'New Purchase Order' });
  const question = page.getByRole('dialog', { name: 'Discard the changes?' });
  await pick(form.getByRole('combobox', { name: 'Vendor' }), 'Shree Suppliers');
  await pick(form.getByRole('combobox', { name: 'Product of line 1' }), 'TEA01 — Assam Tea 250g');
  await form.getByLabel('Quantity of line 1').fill('50');
  await form.getByLabel('Unit price of line 1').fill('52');
  await form.getByLabel('Notes').fill('Rice before Friday');

  await page.keyboard.press('Escape');
  const keep = question.getByRole('button', { name: 'Keep Editing' });
  await keep.waitFor();
  await dialogSettled(page);
  // Not shot(): the focused button's ripple pulses for as long as it has the focus.
  await screenshot(page, 'purchases-discard-question');
  expect(await keep.evaluate((b) => b === document.activeElement)).toBe(true);
  await page.keyboard.press('Enter');
  await question.waitFor({ state: 'detached' });
  // Still editing, with everything typed, and the focus back in the field it left.
  await settles(() => form.getByLabel('Notes').evaluate((el) => el === document.activeElement)).toBe(true);
  expect(await form.getByLabel('Quantity of line 1').inputValue()).toBe('50');
  expect(await form.getByLabel('Unit price of line 1').inputValue()).toBe('52');
  expect(await form.getByRole('combobox', { name: 'Vendor' }).innerText()).toContain('Shree Suppliers');
  await page.keyboard.type(', two bags');

  await page.keyboard.press('Escape');
  await question.getByRole('button', { name: 'Discard' }).click();
  await dialogsGone();

  // Reopened, it is empty; untouched, Escape closes it at once.
  await page.getByRole('button', { name: 'New Purchase Order' }).click();
  expect(await form.getByLabel('Notes').inputValue()).toBe('');
  expect(await form.getByLabel('Quantity of line 1').inputValue()).toBe('1');
  await form.getByLabel('Notes').focus();
  await page.keyboard.press('Escape');
  await dialogsGone();
  expect(await app.invoke<PurchaseOrder[]>('purchase_orders_get_all', {})).toHaveLength(before.length);
});

test('returns part of a purchase, refuses an over-return on screen and prints the debit note', async () => {
  const purchases = await app.invoke<PurchaseSummary[]>('purchases_get_all', {});
  const direct = purchases.find((p) => p.total === 649)!;
  await page.getByRole('tab', { name: /^Returns/ }).click();
  await page.getByText('No purchase returns').waitFor();

  const returnTea = async (quantity: string, reason: string) => {
    await page.getByRole('button', { name: 'New Purchase Return' }).click();
    await settles(() => dialog().getByRole('button', { name: 'Next: Select Items' }).isDisabled()).toBe(true);
    await dialog().getByRole('combobox', { name: 'Select Purchase' }).click();
    await page.getByRole('option', { name: new RegExp(`^${direct.purchase_number} — Shree Suppliers`) }).click();
    await dialog().getByRole('button', { name: 'Next: Select Items' }).click();
    await dialog().getByLabel('Return Assam Tea 250g').check();
    await dialog().getByLabel('Return quantity of Assam Tea 250g').fill(quantity);
    await dialog().getByRole('button', { name: 'Next: Add Reason' }).click();
    await dialog().getByLabel('Reason for return').fill(reason);
  };

  await returnTea('4', 'Damaged packs');
  // 4 x 55 = 220 at 18 %: 39.60 tax.
  await settles(() => dialog().getByTestId('return-figures').innerText()).toContain('Return Total: ₹259.60');
  await dialogSettled(page);
  await shot('return-wizard-light');
  await dialog().getByRole('button', { name: 'Process Return' }).click();
  await dialogsGone();
  const row = page.getByRole('row').filter({ hasText: 'Damaged packs' });
  expect(await row.innerText()).toContain('−259.60');
  expect((await app.invoke<Product>('products_get_by_id', { id: teaId })).stock_quantity).toBe(26);

  // 12 is held to the 10 bought; only 6 remain after the first return.
  await returnTea('12', 'Again');
  await dialog().getByRole('button', { name: 'Process Return' }).click();
  await dialog()
    .getByRole('alert')
    .getByText('Cannot return 10 of Assam Tea 250g — only 6 remain on this purchase')
    .waitFor();
  expect(await dialog().getByLabel('Reason for return').inputValue()).toBe('Again');
  await dialog().getByRole('button', { name: 'Cancel' }).click();
  await dialogsGone();
  expect((await app.invoke<Product>('products_get_by_id', { id: teaId })).stock_quantity).toBe(26);

  await row.getByRole('button', { name: /Print Debit Note/ }).click();
  const note = page.getByTestId('debit-note-preview');
  const text = await note.innerText();
  for (const part of ['DEBIT NOTE', 'Kiran General Stores', `Against Purchase: ${direct.purchase_number}`,
    'Vendor: Shree Suppliers', 'Reason: Damaged packs', '39.60', '220.00', 'DEBIT TOTAL', '₹259.60']) {
    expect(text).toContain(part);
  }
  await dialogSettled(page);
  await shot('debit-note-light');
  await capturePrints();
  await dialog().getByRole('button', { name: 'Print' }).last().click();
  const printed = await printedDocument();
  expect(printed.title).toMatch(/^Debit Note - DN-\d{8}-\d{4}$/);
  expect(printed.size).toBe('width=500,height=700');
  expect(printed.text).toContain('DEBIT TOTAL');
  await dialog().getByRole('button', { name: 'Close' }).click();
  await dialogsGone();
  await shot('returns-light');
});

test('the dark theme: lists, invoice, order detail and debit note', async () => {
  await page.getByRole('button', { name: 'Toggle theme' }).click();
  await page.waitForFunction(() => getComputedStyle(document.body).backgroundColor !== 'rgb(255, 255, 255)');
  await shot('returns-dark');
  await page.getByRole('button', { name: /Print Debit Note/ }).first().click();
  await dialogSettled(page);
  await shot('debit-note-dark');
  await dialog().getByRole('button', { name: 'Close' }).click();
  await dialogsGone();

  await page.getByRole('tab', { name: /^Purchase Orders/ }).click();
  await shot('orders-dark');
  await page.getByRole('button', { name: /View detail/ }).last().click();
  await dialogSettled(page);
  await shot('order-detail-dark');
  await dialog().getByRole('button', { name: 'Close' }).click();
  await dialogsGone();

  await page.getByRole('tab', { name: /^Purchases/ }).click();
  await shot('purchases-dark');
  await page.getByRole('button', { name: 'New Purchase', exact: true }).click();
  await dialogSettled(page);
  await shot('new-purchase-dark');
  await dialog().getByRole('button', { name: 'Cancel' }).click();
  await dialogsGone();
  await page.getByRole('button', { name: /View invoice/ }).last().click();
  await page.getByTestId('invoice-page').waitFor();
  await dialogSettled(page);
  await shot('invoice-a4-dark');
  expect(await page.getByTestId('invoice-page').innerText()).toContain('PURCHASE INVOICE / BILL OF SUPPLY');
});
