import { describe, expect, test } from 'vitest';
import {
  categoryRows,
  localRange,
  money,
  receivablesPayables,
  recentDays,
  stockHealth,
  topCustomers,
  welcomeLine,
} from './businessFigures';

describe('dashboard figures', () => {
  test('money has two decimals, no grouping, the symbol first', () => {
    expect(money('₹', 1234567.5)).toBe('₹1234567.50');
    expect(money('₹', 0)).toBe('₹0.00');
    expect(money('$', undefined)).toBe('$0.00');
  });

  test('the window is the local date and the local date 30 days earlier', () => {
    expect(localRange(new Date(2026, 0, 15, 1, 30))).toEqual({ from: '2025-12-16', to: '2026-01-15' });
    expect(localRange(new Date(2026, 2, 1, 23, 59))).toEqual({ from: '2026-01-30', to: '2026-03-01' });
  });

  test('welcome line by business mode', () => {
    expect(welcomeLine('restaurant')).toBe("Welcome back! Here's an overview of your restaurant.");
    for (const mode of ['retail', 'service', 'retail_amc', undefined])
      expect(welcomeLine(mode)).toBe("Welcome back! Here's an overview of your store.");
  });

  test('receivables sum the positive net positions, payables the negative ones', () => {
    expect(
      receivablesPayables([
        { total_sales: 500, total_purchases: 200 },
        { total_sales: 100, total_purchases: 350 },
        { total_sales: 0, total_purchases: 0 },
        { total_sales: 40, total_purchases: 0 },
      ]),
    ).toEqual({ receivables: 340, payables: 250 });
    expect(receivablesPayables([{ total_sales: 0, total_purchases: 0 }])).toEqual({ receivables: 0, payables: 0 });
  });

  test('top customers: customers and both-way parties by sales, ties in list order, five at most', () => {
    const parties = [
      { name: 'Anand', type: 'customer', total_sales: 0 },
      { name: 'Bala', type: 'vendor', total_sales: 9000 },
      { name: 'Chitra', type: 'both', total_sales: 300 },
      { name: 'Deepa', type: 'customer', total_sales: 0 },
      { name: 'Esha', type: 'customer', total_sales: 300 },
      { name: 'Farid', type: 'customer', total_sales: 0 },
      { name: 'Gita', type: 'customer', total_sales: 0 },
      { name: 'Hari', type: 'customer', total_sales: 0 },
    ];
    expect(topCustomers(parties).map((p) => p.name)).toEqual(['Chitra', 'Esha', 'Anand', 'Deepa', 'Farid']);
  });

  test('the trend is the last seven days with sales', () => {
    const rows = Array.from({ length: 10 }, (_, i) => ({
      period: `2026-12-${String(i + 1).padStart(2, '0')}`,
      order_count: 1,
      total_sales: i,
      average_order: i,
    }));
    expect(recentDays(rows).map((r) => r.period)).toEqual([
      '2026-12-04',
      '2026-12-05',
      '2026-12-06',
      '2026-12-07',
      '2026-12-08',
      '2026-12-09',
      '2026-12-10',
    ]);
    expect(recentDays(rows.slice(0, 2))).toHaveLength(2);
  });

  test('categories in order of first occurrence, no category under Uncategorized', () => {
    const rows = categoryRows([
      { category_name: 'Grocery', stock_quantity: 10, price: 5, cost_price: 4 },
      { category_name: null, stock_quantity: 3, price: 100, cost_price: 80 },
      { category_name: 'Dairy', stock_quantity: -2, price: 50, cost_price: 40 },
      { category_name: 'Grocery', stock_quantity: 5, price: 2, cost_price: 1 },
      { category_name: '', stock_quantity: 1, price: 10, cost_price: 9 },
    ]);
    expect(rows).toEqual([
      { category: 'Grocery', quantity: 15, costValue: 45, retailValue: 60 },
      { category: 'Uncategorized', quantity: 4, costValue: 249, retailValue: 310 },
      { category: 'Dairy', quantity: -2, costValue: -80, retailValue: -100 },
    ]);
  });

  test('stock health counts tracked products only; values include every product', () => {
    const product = (name: string, stock: number, threshold: number, track = true) => ({
      name,
      category_name: null,
      stock_quantity: stock,
      low_stock_threshold: threshold,
      track_inventory: track,
      price: 10,
      cost_price: 6,
    });
    const health = stockHealth([
      product('Plenty', 50, 10),
      product('Edge', 10, 10),
      product('Few', 2, 10),
      product('Empty', 0, 10),
      product('Owed', -3, 10),
      product('Loose low', 1, 10, false),
    ]);
    expect([health.inStock, health.low, health.out]).toEqual([1, 2, 2]);
    expect(health.costValue).toBe(6 * 60);
    expect(health.retailValue).toBe(10 * 60);
    expect(health.margin).toBe(4 * 60);
    expect(health.restock.map((p) => p.name)).toEqual(['Owed', 'Empty', 'Few', 'Edge']);
  });

  test('the restock list stops at ten', () => {
    const many = Array.from({ length: 14 }, (_, i) => ({
      name: `P${i}`,
      category_name: null,
      stock_quantity: 14 - i,
      low_stock_threshold: 20,
      track_inventory: true,
      price: 1,
      cost_price: 1,
    }));
    const restock = stockHealth(many).restock;
    expect(restock).toHaveLength(10);
    expect(restock[0].name).toBe('P13');
  });
});
