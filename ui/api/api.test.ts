import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { api } from './index';
import { resetBridge } from './invoke';

// Every call goes through the native-window transport with a fake handler,
// so what is checked is the JSON text that would really leave the page.
let posted: { cmd: string; args: unknown }[] = [];

function installHandler(reply: (cmd: string, args: unknown) => unknown) {
  const postMessage = vi.fn(async (text: string) => {
    const { cmd, args } = JSON.parse(text);
    posted.push({ cmd, args });
    return JSON.stringify(reply(cmd, args));
  });
  (window as unknown as { webkit: unknown }).webkit = { messageHandlers: { corvello: { postMessage } } };
  return postMessage;
}

beforeEach(() => {
  posted = [];
  resetBridge();
  installHandler(() => ({ ok: true, result: null }));
});

afterEach(() => {
  delete (window as unknown as { webkit?: unknown }).webkit;
  resetBridge();
});

type Case = [label: string, call: () => Promise<unknown>, cmd: string, args: Record<string, unknown>];

const product = { name: 'Tea', price: 10 };
const order = { user_id: 1, subtotal: 0, tax_amount: 0, total: 0, items: [] };
const items = [{ product_id: 1, product_name: 'Tea', quantity: 1, unit_price: 10 }];
const sale = {
  customer_id: 4, is_interstate: true, user_id: 1, subtotal: 100, tax_amount: 18, igst_amount: 18,
  discount_amount: 0, discount_type: null, total: 118, payment_method: 'cash',
  items: [{ product_id: 1, product_name: 'Tea', quantity: 1, unit_price: 100, gst_rate: 18, igst_amount: 18,
    discount: 0, taxable_amount: 100, line_total: 118 }],
};
const held = { label: 'Bill #1', user_id: 1, items_json: '{"items":[],"discountAmount":0,"discountType":"flat","notes":""}' };
const table = { name: 'T1', capacity: 4, floor: 'Main' };

const cases: Case[] = [
  // names and plain arguments
  ['auth.login', () => api.auth.login('asha', ' pw '), 'auth_login', { username: 'asha', password: ' pw ' }],
  ['auth.logout', () => api.auth.logout(), 'auth_logout', {}],
  ['settings.setMultiple', () => api.settings.setMultiple({ a: '1' }), 'settings_set_multiple', { settings: { a: '1' } }],
  ['heldBills.getAll', () => api.heldBills.getAll(), 'held_bills_get_all', {}],
  ['purchaseOrders.convertToPurchase', () => api.purchaseOrders.convertToPurchase(4, 2),
    'purchase_orders_convert_to_purchase', { id: 4, userId: 2 }],
  ['inventory.getLowStock', () => api.inventory.getLowStock(), 'inventory_get_low_stock', {}],
  ['serviceCategories.delete', () => api.serviceCategories.delete(3), 'service_categories_delete', { id: 3 }],
  ['products.update', () => api.products.update(7, product), 'products_update', { id: 7, data: product }],
  ['reports.dailySummary', () => api.reports.dailySummary('2026-01-05'), 'reports_daily_summary', { date: '2026-01-05' }],
  ['export.salesData', () => api.export.salesData('2026-01-01', '2026-01-31'),
    'sales_export_data', { from: '2026-01-01', to: '2026-01-31' }],
  ['export.salesData keeps empty texts', () => api.export.salesData('', ''), 'sales_export_data', { from: '', to: '' }],
  ['purchaseReturns.create', () => api.purchaseReturns.create(9, 2, 'damaged', items as never),
    'purchase_returns_create', { purchaseId: 9, userId: 2, reason: 'damaged', items }],
  ['salesReturns.create without reason', () => api.salesReturns.create(5, 2, undefined, items),
    'sales_returns_create', { saleId: 5, userId: 2, items }],
  ['salesReturns.create with empty reason', () => api.salesReturns.create(5, 2, '', items),
    'sales_returns_create', { saleId: 5, userId: 2, reason: '', items }],
  ['purchaseOrders.update', () => api.purchaseOrders.update(3, order), 'purchase_orders_update', { id: 3, data: order }],

  // sales side: sales, held bills, tables, returns, export
  ['sales.getNextInvoice', () => api.sales.getNextInvoice(), 'sales_get_next_invoice', {}],
  ['sales.create', () => api.sales.create(sale), 'sales_create', { data: sale }],
  ['sales.getById', () => api.sales.getById(12), 'sales_get_by_id', { id: 12 }],
  ['heldBills.create', () => api.heldBills.create(held), 'held_bills_create', { data: held }],
  ['heldBills.delete', () => api.heldBills.delete(6), 'held_bills_delete', { id: 6 }],
  ['heldBills.take', () => api.heldBills.take(6), 'held_bills_take', { id: 6 }],
  ['heldBills.keepForTable', () => api.heldBills.keepForTable({ table_id: 3, label: 'T3', user_id: 2 }),
    'held_bills_keep_for_table', { data: { table_id: 3, label: 'T3', user_id: 2 } }],
  ['heldBills.holdCounter', () => api.heldBills.holdCounter({ revision: 8, label: 'Asha 10:05' }),
    'held_bills_hold_counter', { data: { revision: 8, label: 'Asha 10:05' } }],
  ['heldBills.resume', () => api.heldBills.resume({ id: 6, counter_revision: null }),
    'held_bills_resume', { data: { id: 6, counter_revision: null } }],
  ['counterBill.get', () => api.counterBill.get(), 'counter_bill_get', {}],
  ['counterBill.keep', () => api.counterBill.keep({ revision: 8, items_json: '{"items":[]}', customer_id: 4 }),
    'counter_bill_keep', { data: { revision: 8, items_json: '{"items":[]}', customer_id: 4 } }],
  ['tables.getAll', () => api.tables.getAll(), 'tables_get_all', {}],
  ['tables.create', () => api.tables.create(table), 'tables_create', { data: table }],
  ['tables.updateStatus', () => api.tables.updateStatus(2, 'occupied'), 'tables_update_status', { id: 2, status: 'occupied' }],
  ['tables.delete', () => api.tables.delete(2), 'tables_delete', { id: 2 }],
  ['salesReturns.create with null reason', () => api.salesReturns.create(5, 2, null, items),
    'sales_returns_create', { saleId: 5, userId: 2, reason: null, items }],
  ['salesReturns.getAll', () => api.salesReturns.getAll(), 'sales_returns_get_all', {}],

  // null when empty
  ['products.getAll without filters', () => api.products.getAll(), 'products_get_all', { filters: null }],
  ['products.getAll with filters', () => api.products.getAll({ search: 'te' }), 'products_get_all', { filters: { search: 'te' } }],
  ['services.getAll with an empty object', () => api.services.getAll({}), 'services_get_all', { filters: {} }],
  ['amc.getAll null', () => api.amc.getAll(null), 'amc_get_all', { filters: null }],
  ['tasks.getAll', () => api.tasks.getAll(), 'tasks_get_all', { filters: null }],
  ['sales.getAll all empty', () => api.sales.getAll('', '', '', 0), 'sales_get_all',
    { from: null, to: null, status: null, limit: null }],
  ['sales.getAll all given', () => api.sales.getAll('2026-01-01', '2026-01-31', 'completed', 50), 'sales_get_all',
    { from: '2026-01-01', to: '2026-01-31', status: 'completed', limit: 50 }],
  ['customers.getAll empty', () => api.customers.getAll(''), 'customers_get_all', { search: null }],
  ['parties.getAll empty', () => api.parties.getAll('', undefined), 'parties_get_all', { search: null, partyType: null }],
  ['parties.getAll given', () => api.parties.getAll('ra', 'vendor'), 'parties_get_all', { search: 'ra', partyType: 'vendor' }],
  ['inventory.getLevels false', () => api.inventory.getLevels(false), 'inventory_get_levels', { lowStockOnly: null }],
  ['inventory.getLevels true', () => api.inventory.getLevels(true), 'inventory_get_levels', { lowStockOnly: true }],
  ['inventory.getMovements empty', () => api.inventory.getMovements(0, '', undefined, '', NaN),
    'inventory_get_movements', { productId: null, from: null, to: null, movementType: null, limit: null }],
  ['inventory.getMovements given', () => api.inventory.getMovements(3, '2026-01-01', '2026-01-02', 'sale', 500),
    'inventory_get_movements', { productId: 3, from: '2026-01-01', to: '2026-01-02', movementType: 'sale', limit: 500 }],
  ['reports.sales empty grouping', () => api.reports.sales('2026-01-01', '2026-01-31', ''), 'reports_sales',
    { from: '2026-01-01', to: '2026-01-31', groupBy: null }],
  ['reports.topProducts', () => api.reports.topProducts('a', 'b', 5), 'reports_top_products', { from: 'a', to: 'b', limit: 5 }],
  ['reports.topProducts 0 limit', () => api.reports.topProducts('a', 'b', 0), 'reports_top_products', { from: 'a', to: 'b', limit: null }],
  ['purchases.getAll', () => api.purchases.getAll('', '2026-01-31'), 'purchases_get_all', { from: null, to: '2026-01-31' }],
  ['purchaseOrders.getAll', () => api.purchaseOrders.getAll(''), 'purchase_orders_get_all', { status: null }],

  // defaults and "null only when missing"
  ['amc.getExpiring without days', () => api.amc.getExpiring(), 'amc_get_expiring', { days: 30 }],
  ['amc.getExpiring 0 days', () => api.amc.getExpiring(0), 'amc_get_expiring', { days: 30 }],
  ['amc.getExpiring 7 days', () => api.amc.getExpiring(7), 'amc_get_expiring', { days: 7 }],
  ['setup.provision without admin', () => api.setup.provision({ business_name: 'Shop' }), 'setup_provision',
    { business: { business_name: 'Shop' }, admin: null }],
  ['setup.provision with admin', () => api.setup.provision({ business_name: 'Shop' }, { username: 'a', full_name: 'A', password: 'p' }),
    'setup_provision', { business: { business_name: 'Shop' }, admin: { username: 'a', full_name: 'A', password: 'p' } }],
  ['chats.getUsers 0', () => api.chats.getUsers(0), 'chats_get_users', { currentUserId: 0 }],
  ['chats.getUsers missing', () => api.chats.getUsers(), 'chats_get_users', { currentUserId: null }],
  ['chats.getMessages', () => api.chats.getMessages(4), 'chats_get_messages', { userId: 4, currentUserId: null }],
  ['chats.markRead', () => api.chats.markRead(4, 0), 'chats_mark_read', { userId: 4, currentUserId: 0 }],

  // users.update spreads its changes beside the id
  ['users.update', () => api.users.update(3, { fullName: 'Ravi', isActive: false }), 'users_update',
    { id: 3, fullName: 'Ravi', isActive: false }],
  ['users.update passes unknown keys', () => api.users.update(3, { full_name: 'Ravi', password: 'secret123' }),
    'users_update', { id: 3, full_name: 'Ravi', password: 'secret123' }],
  ['users.update with id alone', () => api.users.update(3, {}), 'users_update', { id: 3 }],
];

describe('api arguments', () => {
  it.each(cases)('%s', async (_label, call, cmd, args) => {
    await call();
    expect(posted).toEqual([{ cmd, args }]);
  });

  it('leaves out a key whose value is undefined, so the command sees it as missing', async () => {
    await api.reports.sales(undefined as unknown as string, '2026-01-31');
    expect(posted[0].args).toEqual({ to: '2026-01-31', groupBy: null });
    expect(Object.keys(posted[0].args as object)).not.toContain('from');
  });

  it('has one method for each of the 101 commands, each calling its own command', async () => {
    const seen = new Set<string>();
    for (const group of Object.values(api)) {
      for (const method of Object.values(group) as ((...a: unknown[]) => Promise<unknown>)[]) {
        posted = [];
        await method(1, 1, 1, 1, 1);
        seen.add(posted[0].cmd);
      }
    }
    const methods = Object.values(api).reduce((n, group) => n + Object.keys(group).length, 0);
    expect(Object.keys(api)).toHaveLength(26);
    expect(methods).toBe(101);
    expect(seen.size).toBe(101);
  });
});

describe('api results', () => {
  it('resolves with the command result unchanged', async () => {
    installHandler(() => ({ ok: true, result: { id: 12, invoice_number: 'INV-20260105-0001' } }));
    await expect(api.sales.create(order as never)).resolves.toEqual({ id: 12, invoice_number: 'INV-20260105-0001' });
  });

  it('rejects with the failure text as a plain string', async () => {
    installHandler(() => ({ ok: false, error: "Unknown integration 'nope'" }));
    const failure = await api.apps.connect('nope').catch((e: unknown) => e);
    expect(failure).toBe("Unknown integration 'nope'");
    expect(typeof failure).toBe('string');
    expect((failure as { message?: unknown }).message).toBeUndefined();
  });
});
