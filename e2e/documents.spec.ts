// Printed documents against the real back end: an inter-state sale from a
// Karnataka shop to a Tamil Nadu buyer, its invoice fresh and reprinted from
// Sales & Returns, and the receipt's columns measured on the printed page at
// 80 mm and 58 mm.
import { afterAll, beforeAll, expect, test } from 'vitest';
import type { Browser, Page } from 'playwright-core';
import {
  HARNESS_USER, dialogSettled, launchBrowser, openPage, provision, screenshot, startApp, signInPage, type App,
} from './harness';

let app: App;
let browser: Browser;
let page: Page;

const product = (item_code: string, name: string, price: number, gst_rate: number, unit: string, hsn_code: string) => ({
  item_code, name, price, gst_rate, cess_rate: 0, hsn_code, unit, track_inventory: true, stock_quantity: 50,
  low_stock_threshold: 2,
});

beforeAll(async () => {
  app = await startApp();
  browser = await launchBrowser();
  await provision(
    app,
    { business_name: 'Deccan Provisions', business_state_code: '29', business_gstin: '29ABCDE1234F1Z5' },
    { username: 'ravi', password: 'counter-2024', full_name: 'Ravi Kumar' },
  );
  await app.signIn('ravi', 'counter-2024'); // the settings are the administrator's
  await app.invoke('settings_set_multiple', {
    settings: { gst_enabled: 'true', auto_round_off: 'true', business_address: 'Jayanagar, Bengaluru' },
  });
  await app.invoke('products_create', { data: product('ATTA', 'Chakki Atta Whole Wheat', 48, 5, 'kg', '1101') });
  await app.invoke('products_create', { data: product('TEA', 'Assam Tea 250g', 118.5, 18, 'pcs', '0902') });
  await app.invoke('products_create', { data: product('TIFFIN', 'Steel Tiffin Box', 1240, 12, 'pcs', '7323') });
  await app.invoke('parties_create', {
    data: { name: 'Chola Stores', mobile: '9840012345', gstin: '33ABCDE1234F1Z5', type: 'customer', state_code: '33',
      billing_address: '12 Anna Salai, Chennai' },
  });

  await app.signIn(HARNESS_USER.username, HARNESS_USER.password);

  page = await openPage(browser, app, { route: '/login' });
  await signInPage(page, 'ravi', 'counter-2024');
});

afterAll(async () => {
  await browser?.close();
  await app?.stop();
});

async function scan(code: string, quantity: string) {
  const codeField = page.getByLabel('Item Code / Barcode');
  await codeField.fill(code);
  await codeField.press('Enter');
  const qty = page.getByLabel('Qty');
  await expect.poll(() => qty.evaluate((el) => el === document.activeElement)).toBe(true);
  await qty.fill(quantity);
  await qty.press('Enter');
  await expect.poll(() => codeField.inputValue()).toBe('');
}

/** The figure after the currency symbol, in paise. */
const paise = (text: string) => Math.round(Number(text.replace(/[^0-9.+-]/g, '')) * 100);

/** What the invoice shows that this issue is about, and whether its totals add up. */
async function readInvoice() {
  const invoice = page.getByTestId('invoice-page');
  await invoice.waitFor();
  const text = await invoice.innerText();
  const totals = await invoice.locator('table').nth(1).locator('tr').evaluateAll((rows) =>
    rows.map((r) => [...r.querySelectorAll('td')].map((c) => (c.textContent ?? '').trim())),
  );
  const units = await invoice.locator('table').first().locator('tbody tr').evaluateAll((rows) =>
    rows.map((r) => (r.querySelectorAll('td')[4]?.textContent ?? '').trim()),
  );
  return { text, totals: Object.fromEntries(totals), units };
}

function expectInvoiceOfTheSale(invoice: Awaited<ReturnType<typeof readInvoice>>) {
  for (const part of ['Place of Supply: Tamil Nadu (33)', 'Chola Stores', '12 Anna Salai, Chennai',
    'GSTIN: 33ABCDE1234F1Z5', 'State: Tamil Nadu (33)', 'IGST %']) {
    expect(invoice.text).toContain(part);
  }
  expect(invoice.units).toEqual(['kg', 'pcs', 'pcs']);
  // 144 + 118.50 + 1240 with 7.20 + 21.33 + 148.80 IGST is 1679.83: +0.17 to 1680
  const t = invoice.totals;
  expect([t['Subtotal'], t['IGST'], t['Round Off'], t['Grand Total']]).toEqual(['₹1502.50', '₹177.33', '+₹0.17', '₹1680.00']);
  expect(paise(t['Subtotal']) + paise(t['IGST']) + paise(t['Round Off'])).toBe(paise(t['Grand Total']));
}

/** Closes the invoice's dialog (the receipt's may still be fading out beside it) and waits until it has gone. */
async function closeInvoice() {
  const dialog = page.getByRole('dialog').filter({ has: page.getByTestId('invoice-page') });
  await dialog.getByRole('button', { name: 'Close', exact: true }).click();
  await dialog.waitFor({ state: 'detached' });
}

let freshInvoice = '';
let freshReceipt = '';

test('an inter-state sale prints its place of supply, buyer, units and round-off', async () => {
  await page.goto(`${app.url}#/billing`);
  await scan('ATTA', '3');
  await scan('TEA', '1');
  await scan('TIFFIN', '1');
  await page.getByPlaceholder('Customer name or phone...').fill('Chol');
  await page.getByRole('option', { name: /Chola Stores/ }).click();
  await page.getByTestId('cart-totals').getByText('IGST').waitFor();
  await page.getByRole('button', { name: /^Charge/ }).click();
  await page.getByRole('dialog').getByRole('button', { name: 'Card' }).click();
  await page.getByRole('dialog').getByRole('button', { name: 'Complete Sale' }).click();

  const receipt = page.getByTestId('receipt-preview');
  await receipt.waitFor();
  freshReceipt = await receipt.innerText();
  expect(freshReceipt).toContain('Round Off');

  const [sale] = await app.invoke<{ id: number }[]>('sales_get_all', {});
  const stored = await app.invoke<{ customer_state_code: string; customer_gstin: string }>('sales_get_by_id', { id: sale.id });
  expect([stored.customer_state_code, stored.customer_gstin]).toEqual(['33', '33ABCDE1234F1Z5']);

  await page.getByRole('button', { name: 'Print Invoice (A4/A5)' }).click();
  const invoice = await readInvoice();
  expectInvoiceOfTheSale(invoice);
  freshInvoice = invoice.text;
  await dialogSettled(page);
  await screenshot(page, 'documents-invoice-fresh');
  await closeInvoice();
});

test('the reprint from Sales & Returns says what the first print said', async () => {
  await page.goto(`${app.url}#/sales-history`);
  const row = page.getByRole('row').filter({ hasText: 'Chola Stores' });
  await row.getByRole('button', { name: 'View Invoice' }).click();
  const invoice = await readInvoice();
  expectInvoiceOfTheSale(invoice);
  expect(invoice.text).toBe(freshInvoice);
  await dialogSettled(page);
  await screenshot(page, 'documents-invoice-reprint');
  await closeInvoice();

  await row.getByRole('button', { name: 'Print Receipt' }).click();
  const receipt = page.getByTestId('receipt-preview');
  await receipt.waitFor();
  expect(await receipt.innerText()).toBe(freshReceipt);
});

test('the printed receipt keeps every cell apart at 80 mm and at 58 mm', async () => {
  // The print window closes itself after printing: keep it open to measure it.
  await page.evaluate(() => {
    const open = window.open.bind(window);
    window.open = (...args: Parameters<typeof window.open>) => {
      const win = open(...args);
      if (win) win.close = () => undefined;
      return win;
    };
  });
  const [printed] = await Promise.all([
    page.context().waitForEvent('page'),
    page.getByRole('dialog').getByRole('button', { name: 'Print Receipt' }).last().click(),
  ]);
  await printed.waitForFunction(() => document.querySelector('.receipt table') !== null);

  for (const width of ['80mm', '58mm']) {
    const measured = await printed.evaluate((w) => {
      document.body.style.width = w;
      const box = (cell: Element) => {
        const range = document.createRange();
        range.selectNodeContents(cell);
        return range.getBoundingClientRect();
      };
      const body = document.body.getBoundingClientRect();
      const rows = [...document.querySelectorAll('.receipt table:not(.hsn-table) tr')].map((tr) =>
        [...tr.children].map((cell) => ({ text: (cell.textContent ?? '').trim(), ...box(cell).toJSON() })),
      );
      const lines = [...document.querySelectorAll('.receipt div')]
        .filter((d) => getComputedStyle(d).display === 'flex' && d.children.length === 2)
        .map((d) => [...d.children].map((span) => ({ text: (span.textContent ?? '').trim(), ...box(span).toJSON() })));
      return { rows, lines, right: body.right };
    }, width);

    expect(measured.rows.length).toBeGreaterThan(3);
    for (const row of measured.rows) {
      for (let i = 1; i < row.length; i++) {
        const [a, b] = [row[i - 1], row[i]];
        expect(b.left - a.right, `${width}: "${a.text}" then "${b.text}"`).toBeGreaterThanOrEqual(3);
      }
      for (const cell of row) expect(cell.right, `${width}: "${cell.text}" inside the paper`).toBeLessThanOrEqual(measured.right);
    }
    for (const [label, value] of measured.lines) {
      // A label and its figure side by side keep a gap; a wrapped figure sits on its own line.
      const sideBySide = value.top < label.bottom && label.top < value.bottom;
      if (sideBySide) expect(value.left - label.right, `${width}: "${label.text}" then "${value.text}"`).toBeGreaterThanOrEqual(3);
    }
    await printed.setViewportSize({ width: 400, height: 900 });
    await screenshot(printed, `documents-receipt-${width}`);
  }
  await printed.close();
});
