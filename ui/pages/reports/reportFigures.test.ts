import { afterEach, describe, expect, test, vi } from 'vitest';
import type { PurchaseReturn, PurchaseSummary, Sale, SalesReturnSummary } from '../../api';
import { ledgerDate, ledgerEntries, salesTotals, topVendors, withBalances, type LedgerSources } from './reportFigures';

const sale = (id: number, customer: string | null, total: number, created_at: string, invoice = `INV-X-${id}`) =>
  ({ id, customer_name: customer, total, created_at, invoice_number: invoice }) as Sale;
const purchase = (id: number, supplier: string | null, total: number, date: string, number = `PUR-${id}`) =>
  ({ id, supplier_name: supplier, total, purchase_date: date, purchase_number: number }) as PurchaseSummary;
const salesReturn = (id: number, saleId: number, total: number, created_at: string, number = `CN-${id}`) =>
  ({ id, sale_id: saleId, total, created_at, return_number: number }) as SalesReturnSummary;
const purchaseReturn = (id: number, party: string, total: number, created_at: string, number = `DN-${id}`) =>
  ({ id, party_name: party, total, created_at, return_number: number }) as PurchaseReturn;

const none: LedgerSources = {
  sales: [],
  purchases: [],
  salesReturns: [],
  purchaseReturns: [],
  returnedSaleCustomers: new Map(),
};

afterEach(() => {
  vi.unstubAllEnvs();
});

describe('report figures', () => {
  test('totals and the average over all orders, not the mean of daily averages', () => {
    const totals = salesTotals([
      { period: '2026-12-01', order_count: 1, total_sales: 100, average_order: 100 },
      { period: '2026-12-02', order_count: 3, total_sales: 60, average_order: 20 },
    ]);
    expect(totals).toEqual({ sales: 160, orders: 4, average: 40 });
    expect(salesTotals([])).toEqual({ sales: 0, orders: 0, average: 0 });
  });

  test('vendors ranked by purchase total, missing names under Unknown, ties in first-seen order', () => {
    const purchases = [
      purchase(1, 'Kumar Traders', 100, '2026-12-01'),
      purchase(2, null, 300, '2026-12-02'),
      purchase(3, 'Metro Wholesale', 250, '2026-12-03'),
      purchase(4, '', 50, '2026-12-04'),
      purchase(5, 'Kumar Traders', 150, '2026-12-05'),
    ];
    expect(topVendors(purchases)).toEqual([
      { vendor: 'Unknown', total: 350 },
      { vendor: 'Kumar Traders', total: 250 },
      { vendor: 'Metro Wholesale', total: 250 },
    ]);
    const many = Array.from({ length: 12 }, (_, i) => purchase(i, `V${i}`, i, '2026-12-01'));
    expect(topVendors(many).map((v) => v.vendor)).toEqual(['V11', 'V10', 'V9', 'V8', 'V7', 'V6', 'V5', 'V4', 'V3', 'V2']);
  });

  test('a party ledger: its documents by exact name, by date, with the running balance', () => {
    const sources: LedgerSources = {
      sales: [
        sale(11, 'Ravi Stores', 200, '2026-12-05 10:00:00'),
        sale(12, 'ravi stores', 999, '2026-12-05 11:00:00'),
        sale(13, null, 999, '2026-12-05 12:00:00'),
        sale(14, 'Ravi Stores', 80, '2026-12-09 09:00:00', ''),
      ],
      purchases: [purchase(21, 'Ravi Stores', 300, '2026-12-07 00:00:00'), purchase(22, 'Other', 999, '2026-12-07')],
      salesReturns: [
        salesReturn(31, 14, 30, '2026-12-10 08:00:00'),
        salesReturn(32, 5, 999, '2026-12-10 08:00:00'),
        // Its sale is from before the range: matched through the looked-up sale.
        salesReturn(33, 7, 20, '2026-11-20 10:00:00', ''),
      ],
      purchaseReturns: [
        purchaseReturn(41, 'Ravi Stores', 50, '2026-12-07 00:00:00'),
        purchaseReturn(42, 'Other', 999, '2026-12-08'),
      ],
      returnedSaleCustomers: new Map<number, string | null>([
        [14, 'Ravi Stores'],
        [5, 'Other'],
        [7, 'Ravi Stores'],
      ]),
    };
    const rows = withBalances(500, ledgerEntries({ name: 'Ravi Stores' }, sources));
    expect(rows.map((r) => [r.date.slice(0, 10), r.type, r.ref, r.debit, r.credit, r.balance])).toEqual([
      ['2026-11-20', 'Sales Return', 'SR-33', 0, 20, 480],
      ['2026-12-05', 'Sale', 'INV-X-11', 200, 0, 680],
      // Same date text: purchases were gathered before purchase returns.
      ['2026-12-07', 'Purchase', 'PUR-21', 0, 300, 380],
      ['2026-12-07', 'Purchase Return', 'DN-41', 50, 0, 430],
      ['2026-12-09', 'Sale', 'INV-14', 80, 0, 510],
      ['2026-12-10', 'Sales Return', 'CN-31', 0, 30, 480],
    ]);
  });

  test('opening balance 500, a sale of 200, then a purchase of 300', () => {
    const entries = ledgerEntries(
      { name: 'Asha' },
      { ...none, sales: [sale(1, 'Asha', 200, '2026-12-01 10:00:00')], purchases: [purchase(2, 'Asha', 300, '2026-12-02')] },
    );
    expect(withBalances(500, entries).map((e) => e.balance)).toEqual([700, 400]);
    expect(withBalances(null, entries).map((e) => e.balance)).toEqual([200, -100]);
    expect(ledgerEntries({ name: 'Nobody' }, none)).toEqual([]);
  });

  test('a ledger orders and dates entries by local time; purchase dates are local already', () => {
    vi.stubEnv('TZ', 'Asia/Kolkata');
    const entries = ledgerEntries(
      { name: 'Asha' },
      {
        ...none,
        // 20:00 UTC on the 5th is 01:30 on the 6th in India.
        sales: [sale(1, 'Asha', 200, '2026-12-05 20:00:00')],
        purchases: [purchase(2, 'Asha', 300, '2026-12-06 00:30:00')],
        purchaseReturns: [purchaseReturn(3, 'Asha', 50, '2026-12-05 18:00:00')],
      },
    );
    expect(entries.map((e) => [e.ref, e.date, ledgerDate(e.date)])).toEqual([
      ['DN-3', '2026-12-05 23:30:00', '05/12/2026'],
      ['PUR-2', '2026-12-06 00:30:00', '06/12/2026'],
      ['INV-X-1', '2026-12-06 01:30:00', '06/12/2026'],
    ]);
  });

  test('ledger dates', () => {
    expect(ledgerDate('2026-12-05 10:00:00')).toBe('05/12/2026');
    expect(ledgerDate('2026-01-31')).toBe('31/01/2026');
    expect(ledgerDate('')).toBe('-');
  });
});
