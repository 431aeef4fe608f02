// The dashboard and the reports page in Chromium against the real back end,
// on a business with the sample catalogue and a few sales of today.
import { afterAll, beforeAll, describe, expect, test } from 'vitest';
import type { Browser, Page } from 'playwright-core';
import { invokeAs, launchBrowser, openPage, screenshot, shownDate, signInPage, startApp, type App } from './harness';

interface Product {
  id: number;
  name: string;
  price: number;
  cost_price: number;
  stock_quantity: number;
  low_stock_threshold: number;
  track_inventory: boolean;
}

let app: App;
let browser: Browser;
let page: Page;
let session = '';
let userId = 0;

/** A command with the administrator's session beside it, as the signed-in page sends it. */
function call<T>(command: string, args: unknown = {}): Promise<T> {
  return invokeAs<T>(app, session, command, args);
}

async function sell(product: Product, quantity: number, payment: string, partyId: number | null = null) {
  const total = product.price * quantity;
  return call<{ id: number }>('sales_create', {
    data: {
      user_id: userId,
      customer_id: partyId,
      subtotal: total,
      tax_amount: 0,
      total,
      payment_method: payment,
      items: [
        { product_id: product.id, product_name: product.name, quantity, unit_price: product.price, discount: 0, line_total: total },
      ],
    },
  });
}

/** Answers arrive while the back end is busy with other loads. */
const wait = { timeout: 10_000 };
// The sign of a negative amount goes before the symbol, as the minus sign.
const money = (n: number) => `${n < 0 ? '−' : ''}₹${Math.abs(n).toFixed(2)}`;
const cardValue = (p: Page, label: string) => p.locator(`[data-label="${label}"]`);

let products: Product[] = [];
let expected = { sales: 0, orders: 0, cash: 0 };
let purchaseTotal = 0;

beforeAll(async () => {
  app = await startApp();
  browser = await launchBrowser();
  await app.invoke('setup_provision', {
    business: { business_name: 'Kiran General Stores', business_state_code: '29' },
    admin: { username: 'asha', password: 'counter-2024', full_name: 'Asha Rao' },
  });
  // Once the administrator exists, the rest of setup is theirs.
  await app.signIn('asha', 'counter-2024');
  await app.invoke('setup_load_sample_data');
  await app.invoke('settings_set', { key: 'setup_completed', value: 'true' });
  const login = await app.invoke<{ token: string; user: { id: number } }>('auth_login', {
    username: 'asha',
    password: 'counter-2024',
  });
  session = login.token;
  userId = login.user.id;

  products = await call<Product[]>('products_get_all', { filters: null });
  const [a, b, c] = products;
  const partyId = await call<number>('parties_create', {
    data: { name: 'Ravi Stores', type: 'customer', mobile: '9845012345', opening_balance: 500 },
  });
  expect(partyId).toBeGreaterThan(0);

  await sell(a, 2, 'cash');
  await sell(b, 1, 'card');
  await sell(c, 3, 'upi');
  // A sale names the party; it is filed under the customer row of the same name.
  const ravi = await sell(a, 1, 'cash', partyId);
  expected = {
    sales: a.price * 3 + b.price + c.price * 3,
    orders: 4,
    cash: a.price * 3,
  };
  const vendorId = await call<number>('parties_create', { data: { name: 'Metro Wholesale', type: 'vendor' } });
  const d = products[3];
  purchaseTotal = d.cost_price * 10;
  await call('purchases_create', {
    data: {
      supplier_id: vendorId,
      user_id: userId,
      subtotal: purchaseTotal,
      tax_amount: 0,
      total: purchaseTotal,
      items: [
        { product_id: d.id, product_name: d.name, quantity: 10, unit_price: d.cost_price, gst_rate: 0, tax_amount: 0, line_total: purchaseTotal },
      ],
    },
  });
  const detail = await call<{ items: { id: number; product_id: number; product_name: string }[] }>('sales_get_by_id', {
    id: ravi.id,
  });
  const line = detail.items[0];
  await call('sales_returns_create', {
    saleId: ravi.id,
    userId,
    reason: 'Damaged',
    items: [{ sale_item_id: line.id, product_id: line.product_id, product_name: line.product_name, quantity: 1 }],
  });

  page = await openPage(browser, app, { route: '/login' });
  await signInPage(page, 'asha', 'counter-2024');
  // Signing in ends the user's earlier sessions: go on with the page's.
  session = (await page.evaluate(() => sessionStorage.getItem('pos_token'))) ?? '';
});

afterAll(async () => {
  await browser?.close();
  await app?.stop();
});

describe('dashboard', () => {
  test("shows today's figures, the analyses and stock health", async () => {
    await page.getByRole('heading', { name: 'Dashboard' }).waitFor();
    await page.getByText("Welcome back! Here's an overview of your store.").waitFor();

    await expect.poll(() => cardValue(page, "Today's Sales").innerText(), wait).toBe(money(expected.sales));
    expect(await cardValue(page, 'Total Orders').innerText()).toBe(String(expected.orders));
    const customers = await call<unknown[]>('customers_get_all', { search: null });
    await expect.poll(() => cardValue(page, 'Customers').innerText(), wait).toBe(String(customers.length));
    await expect.poll(() => cardValue(page, 'Total Returns').innerText(), wait).toBe('1');
    const low = await call<unknown[]>('inventory_get_low_stock');
    await expect.poll(() => cardValue(page, 'Low Stock Items').innerText(), wait).toBe(String(low.length));
    expect(await cardValue(page, 'Receivables').innerText()).toBe('₹0.00');
    await page.getByText('Payment Breakdown').waitFor();
    const payments = page.locator('.MuiCard-root', { hasText: 'Payment Breakdown' });
    expect(await payments.innerText()).toContain(money(expected.cash));
    await screenshot(page, 'dashboard-overview-light');

    await page.getByRole('tab', { name: 'Analytics' }).click();
    await page.getByText('Sales Trend (Last 7 Days)').waitFor();
    const trend = page.locator('.MuiCard-root', { hasText: 'Sales Trend' }).locator('tbody tr');
    await expect.poll(() => trend.count(), wait).toBe(1);
    expect(await trend.first().innerText()).toContain(expected.sales.toFixed(2));
    const top = page.locator('.MuiCard-root', { hasText: 'Top 5 Selling Products' }).locator('tbody tr');
    await expect.poll(() => top.count(), wait).toBe(3);
    // The customers come from the parties' load, which answers apart from the sales figures.
    const topCustomers = page.locator('.MuiCard-root', { hasText: 'Top 5 Customers' });
    await expect.poll(() => topCustomers.innerText(), wait).toContain('Ravi Stores');
    await screenshot(page, 'dashboard-analytics-light');

    await page.getByRole('tab', { name: 'Inventory' }).click();
    const now = await call<Product[]>('products_get_all', { filters: null });
    const tracked = now.filter((p) => p.track_inventory);
    const outCount = tracked.filter((p) => p.stock_quantity <= 0).length;
    const inCount = tracked.filter((p) => p.stock_quantity > p.low_stock_threshold).length;
    await expect.poll(() => cardValue(page, 'In Stock').innerText(), wait).toBe(String(inCount));
    expect(await cardValue(page, 'Out of Stock').innerText()).toBe(String(outCount));
    await screenshot(page, 'dashboard-inventory-light');
  });
});

describe('reports page', () => {
  test('switches tabs and ranges, and shows a party ledger', async () => {
    await page.goto(`${app.url}#/reports`);
    await page.getByRole('heading', { name: 'Reports' }).waitFor();
    await expect.poll(() => cardValue(page, 'Total Sales').innerText(), wait).toBe(money(expected.sales));
    expect(await cardValue(page, 'Total Orders').innerText()).toBe(String(expected.orders));
    expect(await cardValue(page, 'Average Order').innerText()).toBe(money(expected.sales / expected.orders));
    await expect.poll(() => page.locator('tbody tr').count(), wait).toBe(1);
    await screenshot(page, 'reports-sales-light');

    await page.getByRole('tab', { name: 'Top Products' }).click();
    await expect.poll(() => page.locator('tbody tr').count(), wait).toBe(3);
    expect(await page.locator('tbody tr').first().innerText()).toMatch(/^1\s/);

    await page.getByRole('tab', { name: 'Inventory Reports' }).click();
    await page.getByText('Category-wise Summary').waitFor();
    await page.getByText(/^Total at Retail: ₹\d+\.\d\d$/).waitFor();

    await page.getByRole('tab', { name: 'Purchase Reports' }).click();
    const purchases = page.locator('.MuiCard-root', { hasText: /^Purchases \(/ }).locator('tbody tr');
    await expect.poll(() => purchases.first().innerText(), wait).toContain('Metro Wholesale');
    expect(await purchases.count()).toBe(1);
    expect(await purchases.first().innerText()).toContain(purchaseTotal.toFixed(2));
    const vendors = page.locator('.MuiCard-root', { hasText: 'Top Vendors by Purchase Value' }).locator('tbody tr');
    expect(await vendors.first().innerText()).toMatch(/^1\s+Metro Wholesale/);
    const comparison = await page.locator('.MuiCard-root', { hasText: 'Purchase vs Sales Comparison' }).innerText();
    expect(comparison).toContain(money(expected.sales - purchaseTotal));

    await page.getByRole('tab', { name: 'Party Ledger' }).click();
    await page.getByText('Select a party to view their ledger').waitFor();
    await page.getByLabel('Select Party').fill('Ravi');
    await page.getByRole('option', { name: 'Ravi Stores (customer)' }).click();
    const ledger = page.locator('tbody tr');
    await expect.poll(() => ledger.count(), wait).toBe(3);
    const a = products[0];
    const texts = await ledger.allInnerTexts();
    expect(texts[0]).toContain('Opening Balance');
    expect(texts[1]).toMatch(/Sale/);
    expect(texts[1]).toContain((500 + a.price).toFixed(2));
    expect(texts[2]).toMatch(/Sales Return/);
    expect(texts[2]).toContain('500.00');
    await screenshot(page, 'reports-ledger-light');

    // A range after today: every tab empties, the ledger too.
    const tomorrow = new Date(Date.now() + 2 * 86_400_000);
    const day = `${tomorrow.getFullYear()}-${String(tomorrow.getMonth() + 1).padStart(2, '0')}-${String(tomorrow.getDate()).padStart(2, '0')}`;
    await page.getByLabel('From', { exact: true }).fill(shownDate(day));
    await expect.poll(() => cardValue(page, 'Total Orders').innerText(), wait).toBe('0');
    expect(await cardValue(page, 'Total Sales').innerText()).toBe('₹0.00');
    expect(await cardValue(page, 'Average Order').innerText()).toBe('0.00');
    // The sales return stays: returns are taken from all dates.
    await expect.poll(() => ledger.allInnerTexts(), wait).toEqual([
      expect.stringContaining('Opening Balance'),
      expect.stringMatching(new RegExp(`Sales Return[\\s\\S]*\\t${(500 - a.price).toFixed(2)}$`)),
    ]);
    await page.getByRole('tab', { name: 'Sales by Day' }).click();
    await page.getByText('No sales data for this period').waitFor();
  });

  test('both screens in the dark theme', async () => {
    await call('settings_set', { key: 'theme_mode', value: 'dark' });
    await page.goto(`${app.url}#/`);
    await page.reload();
    await page.getByRole('heading', { name: 'Dashboard' }).waitFor();
    await expect.poll(() => cardValue(page, "Today's Sales").innerText(), wait).toBe(money(expected.sales));
    await expect.poll(() => page.evaluate(() => getComputedStyle(document.body).backgroundColor)).toBe('rgb(18, 18, 18)');
    await screenshot(page, 'dashboard-overview-dark');
    await page.getByRole('tab', { name: 'Analytics' }).click();
    await page.getByText('Sales Trend (Last 7 Days)').waitFor();
    await screenshot(page, 'dashboard-analytics-dark');
    await page.goto(`${app.url}#/reports`);
    await expect.poll(() => cardValue(page, 'Total Sales').innerText(), wait).toBe(money(expected.sales));
    await page.getByRole('tab', { name: 'Purchase Reports' }).click();
    await page.getByText('Purchase vs Sales Comparison').waitFor();
    await screenshot(page, 'reports-purchases-dark');
  });
});
