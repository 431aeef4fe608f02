import { readFile } from 'node:fs/promises';
import { afterAll, beforeAll, expect, test } from 'vitest';
import type { Browser, Page } from 'playwright-core';
import {
  dialogSettled,
  launchBrowser,
  openPage,
  provision,
  screenshot,
  signInPage,
  startApp,
  type App,
} from './harness';

// The catalogue end to end: categories, products, lookups, stock adjustment
// with its log and CSV export, and barcode label printing.

interface Product {
  id: number;
  item_code: string | null;
  name: string;
  stock_quantity: number;
  category_name: string | null;
}

let app: App;
let browser: Browser;
let page: Page;

beforeAll(async () => {
  app = await startApp();
  browser = await launchBrowser();
  await provision(
    app,
    { business_name: 'Sharma General Store', business_mode: 'retail' },
    { username: 'asha', full_name: 'Asha Sharma', password: 'counter-42' },
  );

  page = await openPage(browser, app, { route: '/products', viewport: { width: 1440, height: 900 } });
  await signInPage(page, 'asha', 'counter-42');
  page.setDefaultTimeout(15_000);
});

afterAll(async () => {
  await browser?.close();
  await app?.stop();
});

async function goTo(route: string) {
  await page.evaluate((hash) => {
    window.location.hash = hash;
  }, route);
  await page.waitForURL(new RegExp(`#${route}$`));
}

/** A field's label, with or without the required mark. */
const fieldLabel = (label: string) => new RegExp(`^${label.replace(/[()%]/g, '\\$&')}(\\s*\\*)?$`);

async function fillProduct(fields: Record<string, string>, category?: string, unit?: string) {
  const dialog = page.getByRole('dialog');
  for (const [label, value] of Object.entries(fields)) {
    await dialog.getByLabel(fieldLabel(label)).fill(value);
  }
  if (category) {
    await dialog.getByLabel('Category').click();
    await page.getByRole('option', { name: category }).click();
    await page.getByRole('listbox').waitFor({ state: 'hidden' });
  }
  if (unit) {
    await dialog.getByLabel('Unit').click();
    await page.getByRole('option', { name: unit, exact: true }).click();
    await page.getByRole('listbox').waitFor({ state: 'hidden' });
  }
}

test('creates a category and two products', async () => {
  await goTo('/products');
  await page.getByRole('heading', { name: 'Products & Categories' }).waitFor();

  await page.getByRole('tab', { name: 'Categories' }).click();
  await page.getByText('No categories yet. Create your first category.').waitFor();
  await page.getByRole('button', { name: 'Add Category' }).first().click();
  const categoryDialog = page.getByRole('dialog');
  await categoryDialog.getByLabel('Category Name').fill('Beverages');
  await categoryDialog.getByRole('button', { name: '#00838F' }).click();
  await expect.poll(() => categoryDialog.getByLabel('Sort Order').inputValue()).toBe('1');
  await dialogSettled(page);
  await screenshot(page, 'catalog-category-dialog');
  await categoryDialog.getByRole('button', { name: 'Create' }).click();
  await categoryDialog.waitFor({ state: 'hidden' });
  await page.getByText('1 total').waitFor();
  await page.getByText('0 items').waitFor();
  await screenshot(page, 'catalog-categories');

  // A repeated name is refused and the dialog says why.
  await page.getByRole('button', { name: 'Add Category' }).first().click();
  await categoryDialog.getByLabel('Category Name').fill('Beverages');
  await categoryDialog.getByRole('button', { name: 'Create' }).click();
  await categoryDialog.getByText('UNIQUE constraint failed: categories.name').waitFor();
  await categoryDialog.getByRole('button', { name: 'Cancel' }).click();
  // It holds a typed name: Cancel asks before throwing it away.
  await page.getByRole('dialog', { name: 'Discard the changes?' }).getByRole('button', { name: 'Discard' }).click();
  await categoryDialog.waitFor({ state: 'hidden' });

  await page.getByRole('tab', { name: 'Products' }).click();
  await page.getByText('No products found').waitFor();

  await page.getByRole('button', { name: 'Add Product' }).click();
  await page.getByRole('dialog').getByRole('heading', { name: 'Add Product' }).waitFor();
  await fillProduct(
    {
      'Item Code': 'bev001',
      'Product Name': 'Cola 500ml',
      'HSN Code': '2202',
      Barcode: '8901234567890',
      Price: '40',
      'Cost Price': '30',
      'GST Rate (%)': '12',
      'Stock Qty': '24',
      'Low Stock Alert': '6',
    },
    'Beverages',
  );
  // The code is shown, and kept, in capitals.
  expect(await page.getByRole('dialog').getByLabel('Item Code').inputValue()).toBe('BEV001');
  await dialogSettled(page);
  await screenshot(page, 'catalog-product-form');
  await page.getByRole('dialog').getByRole('button', { name: 'Create' }).click();
  await page.getByRole('dialog').waitFor({ state: 'hidden' });

  await page.getByRole('button', { name: 'Add Product' }).click();
  await fillProduct(
    {
      'Item Code': 'RIC001',
      'Product Name': 'Basmati Rice 5kg',
      SKU: 'RICE-5KG',
      'HSN Code': '1006',
      Price: '450',
      'Cost Price': '380',
      'GST Rate (%)': '5',
      'Stock Qty': '3',
    },
    undefined,
    'kg',
  );
  await page.getByRole('dialog').getByRole('button', { name: 'Create' }).click();
  await page.getByRole('dialog').waitFor({ state: 'hidden' });
  await page.getByText('2 products').waitFor();

  const stored = await app.invoke<Product[]>('products_get_all', { filters: null });
  expect(stored.map((p) => [p.name, p.item_code, p.category_name, p.stock_quantity])).toEqual([
    ['Basmati Rice 5kg', 'RIC001', null, 3],
    ['Cola 500ml', 'BEV001', 'Beverages', 24],
  ]);
  await screenshot(page, 'catalog-product-list');
});

test('refuses a barcode that another product has, keeping the form', async () => {
  const alerts: string[] = [];
  const onDialog = (d: import('playwright-core').Dialog) => {
    alerts.push(d.message());
    void d.accept();
  };
  page.on('dialog', onDialog);
  await page.getByRole('button', { name: 'Add Product' }).click();
  await fillProduct({ 'Product Name': 'Cola copy', Barcode: '8901234567890', Price: '10' });
  await page.getByRole('dialog').getByRole('button', { name: 'Create' }).click();
  await expect.poll(() => alerts).toEqual(['Error: UNIQUE constraint failed: products.barcode']);
  expect(await page.getByRole('dialog').getByLabel(fieldLabel('Product Name')).inputValue()).toBe('Cola copy');
  await page.getByRole('dialog').getByRole('button', { name: 'Cancel' }).click();
  await page.getByRole('dialog', { name: 'Discard the changes?' }).getByRole('button', { name: 'Discard' }).click();
  await page.getByRole('dialog').waitFor({ state: 'hidden' });
  page.off('dialog', onDialog);
});

test('finds a product by barcode and by code prefix', async () => {
  const search = page.getByPlaceholder('Search products...');
  await search.fill('8901234567890');
  await page.getByText('1 product', { exact: true }).waitFor();
  await page.getByRole('row', { name: /Cola 500ml/ }).waitFor();
  await search.fill('ric');
  // "1 product" already shows for the barcode: wait for the rows to change first.
  await page.getByRole('row', { name: /Cola 500ml/ }).waitFor({ state: 'detached' });
  await page.getByRole('row', { name: /Basmati Rice/ }).waitFor();
  await page.getByText('1 product', { exact: true }).waitFor();
  await search.fill('');
  await page.getByText('2 products').waitFor();

  // The till's lookups find the codes the form stored.
  const byBarcode = await app.invoke<Product | null>('products_get_by_barcode', { barcode: '8901234567890' });
  expect(byBarcode?.name).toBe('Cola 500ml');
  const byCode = await app.invoke<Product | null>('products_get_by_barcode', { barcode: 'BEV001' });
  expect(byCode?.name).toBe('Cola 500ml');
  const byPrefix = await app.invoke<Product[]>('products_search_by_code', { code: 'BEV' });
  expect(byPrefix.map((p) => p.name)).toEqual(['Cola 500ml']);
});

test('adjusts stock and shows it in the log and the export', async () => {
  await goTo('/inventory');
  await page.getByRole('tab', { name: 'Low Stock (1)' }).waitFor();
  await page.getByText('Basmati Rice 5kg').first().waitFor();
  await screenshot(page, 'catalog-inventory-levels');

  const colaCard = page.locator('.MuiCard-root', { hasText: 'Cola 500ml' });
  await colaCard.getByRole('button', { name: 'Adjust Stock' }).click();
  const dialog = page.getByRole('dialog');
  await dialog.getByText('Current: 24 pcs | Alert at: 6').waitFor();
  const apply = dialog.getByRole('button', { name: 'Apply' });
  await expect.poll(() => apply.isDisabled()).toBe(true);
  await dialog.getByLabel('Quantity').fill('12');
  await dialog.getByLabel('Reason (optional)').fill('Supplier delivery, "crate 4"');
  await apply.click();
  await dialog.waitFor({ state: 'hidden' });
  await colaCard.getByText('36').waitFor();

  await page.getByRole('tab', { name: 'Low Stock (1)' }).click();
  await page.getByRole('row', { name: /Basmati Rice 5kg/ }).getByText('−7').waitFor();
  await screenshot(page, 'catalog-inventory-low-stock');

  await page.getByRole('tab', { name: 'Adjustments' }).click();
  const row = page.getByRole('row', { name: /Cola 500ml/ });
  await row.waitFor();
  const rowText = await row.textContent();
  expect(rowText).toContain('+12');
  expect(rowText).toContain('Supplier delivery, "crate 4"');
  expect(rowText).toContain('Asha Sharma');
  await page.getByText('1 record', { exact: true }).waitFor();
  await screenshot(page, 'catalog-inventory-adjustments');

  const [download] = await Promise.all([
    page.waitForEvent('download'),
    page.getByRole('button', { name: 'Export CSV' }).click(),
  ]);
  expect(download.suggestedFilename()).toMatch(/^inventory-adjustments-\d{4}-\d{2}-\d{2}\.csv$/);
  const text = await readFile((await download.path())!, 'utf8');
  const lines = text.split('\n');
  expect(lines).toHaveLength(2);
  expect(lines[0]).toBe('Date,Product,SKU,Type,Qty Change,Reason,User');
  expect(lines[1]).toMatch(
    /^"\d{4}-\d{2}-\d{2} \d{2}:\d{2}","Cola 500ml","","purchase","12","Supplier delivery, ""crate 4""","Asha Sharma"$/,
  );
  expect(text.endsWith('\n')).toBe(false);
});

test('prints barcode labels in a print window', async () => {
  await page.getByRole('tab', { name: 'Stock Levels' }).click();
  await page.getByRole('button', { name: 'Table view' }).click();
  await page.getByRole('columnheader', { name: 'Value' }).waitFor();
  await screenshot(page, 'catalog-inventory-table');
  await page.getByRole('button', { name: 'Card view' }).click();
  const colaCard = page.locator('.MuiCard-root', { hasText: 'Cola 500ml' });
  await colaCard.getByRole('button', { name: 'Print Barcode' }).click();
  const dialog = page.getByRole('dialog');
  await dialog.getByText('Print Barcode — Cola 500ml').waitFor();
  await dialog.getByTestId('barcode-preview').locator('rect').first().waitFor({ state: 'attached' });
  expect(await dialog.getByTestId('barcode-preview').locator('text').textContent()).toBe('8901234567890');
  await dialog.getByLabel('Copies').fill('3');
  await expect.poll(() => dialog.getByRole('button', { name: 'Print 3 Labels' }).isEnabled()).toBe(true);
  await dialogSettled(page);
  await screenshot(page, 'catalog-label-preview');

  // Keep the print window open for inspection: record print() and close() instead of running them.
  await page.evaluate(() => {
    const open = window.open.bind(window);
    const record = window as unknown as { labelsPrinted: boolean; labelsClosed: boolean };
    window.open = (...args: Parameters<typeof window.open>) => {
      const win = open(...args);
      if (win) {
        win.print = () => {
          record.labelsPrinted = true;
        };
        win.close = () => {
          record.labelsClosed = true;
        };
      }
      return win;
    };
  });
  const [popup] = await Promise.all([
    page.waitForEvent('popup'),
    dialog.getByRole('button', { name: 'Print 3 Labels' }).click(),
  ]);
  await page.waitForFunction(() => (window as unknown as { labelsClosed?: boolean }).labelsClosed === true);
  expect(await page.evaluate(() => (window as unknown as { labelsPrinted?: boolean }).labelsPrinted)).toBe(true);
  expect(await popup.title()).toBe('Labels');
  expect(await popup.locator('.label').count()).toBe(3);
  expect(await popup.locator('.label svg rect').count()).toBeGreaterThan(3 * 10);
  expect(await popup.locator('.label .company').allTextContents()).toEqual(Array(3).fill('Sharma General Store'));
  expect(await popup.locator('.label .price').allTextContents()).toEqual(Array(3).fill('₹40.00'));
  await popup.setViewportSize({ width: 800, height: 400 });
  await screenshot(popup, 'catalog-label-print');
});
