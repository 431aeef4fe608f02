import { afterEach, describe, expect, it, vi } from 'vitest';
import type { PurchaseOrder } from '../../api';
import {
  emptyOrderLine,
  emptyPurchaseLine,
  initialRange,
  lineTotals,
  orderActions,
  orderCounters,
  purchaseOption,
  receivedNote,
  recomputeLine,
  returnFigures,
  returnItems,
  returnQuantity,
  round2,
  searchOrders,
  withProduct,
  type ReturnLine,
} from './purchaseFigures';

describe('line arithmetic', () => {
  it.each([
    // quantity, price, rate, tax, total
    [3, 33.33, 18, 18, 117.99], // 17.9982 rounds to 18.00
    [1, 10.05, 5, 0.5, 10.55], // round2(0.5025) = 0.5
    [2, 50, 12, 12, 112],
    [1, 0.1, 5, 0.01, 0.11], // 0.005 goes up
    [-2, 10, 18, -3.6, -23.6], // sent as entered
  ])('%d x %d at %d %%', (quantity, unit_price, gst_rate, tax, total) => {
    const purchase = recomputeLine({ ...emptyPurchaseLine(), quantity, unit_price, gst_rate }, 'tax_amount');
    expect([purchase.tax_amount, purchase.line_total]).toEqual([tax, total]);
    const order = recomputeLine({ ...emptyOrderLine(), quantity, unit_price, gst_rate }, 'gst_amount');
    expect([order.gst_amount, order.line_total]).toEqual([tax, total]);
  });

  it('rounds an exact half up', () => {
    expect(round2(0.125)).toBe(0.13);
    expect(round2(-0.125)).toBe(-0.12);
  });

  it('a chosen product replaces the typed price and rate and keeps the quantity', () => {
    const typed = { ...emptyPurchaseLine(), quantity: 4, unit_price: 99, gst_rate: 28 };
    const line = withProduct(
      typed,
      { id: 7, name: 'Tea', hsn_code: null, cost_price: 10, gst_rate: 5 } as never,
      'tax_amount',
    );
    expect(line).toMatchObject({ product_id: 7, product_name: 'Tea', hsn_code: '', quantity: 4, unit_price: 10, gst_rate: 5 });
    expect([line.tax_amount, line.line_total]).toEqual([2, 42]);
    // "Select product..." copies nothing
    expect(withProduct(line, undefined, 'tax_amount')).toMatchObject({ product_id: 0, unit_price: 10 });
  });

  it('totals leave out lines without a product, which are not sent, and stay unrounded', () => {
    const lines = [
      recomputeLine({ ...emptyPurchaseLine(), product_id: 1, quantity: 3, unit_price: 33.33, gst_rate: 18 }, 'tax_amount'),
      recomputeLine({ ...emptyPurchaseLine(), product_id: 2, quantity: 1, unit_price: 0.001, gst_rate: 0 }, 'tax_amount'),
      recomputeLine({ ...emptyPurchaseLine(), quantity: 1, unit_price: 5, gst_rate: 18 }, 'tax_amount'),
    ];
    const totals = lineTotals(lines, 'tax_amount');
    expect(totals.subtotal).toBeCloseTo(99.991, 10);
    expect(totals.subtotal).not.toBe(round2(totals.subtotal));
    expect(totals.tax).toBe(18);
    expect(totals.total).toBe(117.99);
  });
});

describe('purchase orders', () => {
  it.each([
    ['draft', { cancel: true, advance: 'sent', convert: false }],
    ['sent', { cancel: true, advance: 'confirmed', convert: false }],
    ['confirmed', { cancel: true, advance: 'received', convert: true }],
    ['received', { cancel: false, advance: null, convert: false }],
    ['cancelled', { cancel: false, advance: null, convert: false }],
    ['closed', { cancel: false, advance: null, convert: false }],
  ])('%s offers', (status, actions) => {
    expect(orderActions(status)).toEqual(actions);
  });

  const order = (po_number: string, status: string, party_name: string | null) =>
    ({ po_number, status, party_name }) as unknown as PurchaseOrder;
  const orders = [order('PO-1', 'draft', 'Shree'), order('PO-2', 'draft', null), order('PO-3', 'sent', 'Anand')];

  it('counts the loaded list and searches number or vendor without case', () => {
    expect(orderCounters(orders)).toEqual({ total: 3, draft: 2, confirmed: 0, received: 0 });
    expect(searchOrders(orders, 'shr').map((o) => o.po_number)).toEqual(['PO-1']);
    expect(searchOrders(orders, 'po-').map((o) => o.po_number)).toEqual(['PO-1', 'PO-2', 'PO-3']);
    expect(searchOrders(orders, '')).toBe(orders);
  });

  afterEach(() => vi.unstubAllEnvs());
  it.each([
    // status, purchase number, its UTC time, note
    ['received', 'PUR-20260401-0002', '2026-03-31 19:00:00',
      'Converted to purchase PUR-20260401-0002 on 2026-04-01. A received order cannot be changed.'],
    // A status moved by hand after conversion still names the purchase.
    ['confirmed', 'PUR-20260331-0001', '2026-03-31 18:00:00',
      'Converted to purchase PUR-20260331-0001 on 2026-03-31. A received order cannot be changed.'],
    ['received', null, null, 'Marked as received; no stock was added.'],
    ['confirmed', null, null, null],
    ['cancelled', null, null, null],
  ])('a %s order converted into %s says how it was received', (status, number, at, note) => {
    vi.stubEnv('TZ', 'Asia/Kolkata');
    expect(receivedNote({ status, converted_purchase_number: number, converted_at: at })).toBe(note);
  });
});

describe('returns', () => {
  const line = (over: Partial<ReturnLine>): ReturnLine => ({
    product_id: 1, product_name: 'Tea', hsn_code: '', quantity: 10, unit_price: 100, gst_rate: 18,
    selected: true, return_qty: 3, ...over,
  });

  it.each([
    ['12', 10],
    ['', 0],
    ['abc', 0],
    ['-2', -2],
    ['2.5', 2.5],
  ])('a typed quantity of "%s" on a line of 10 becomes %d', (text, qty) => {
    expect(returnQuantity(text, 10)).toBe(qty);
  });

  it('sums the selected lines and sends the shown line tax', () => {
    const lines = [
      line({}), // 300 at 18 %: 54
      line({ product_id: 2, product_name: 'Salt', unit_price: 0.1, gst_rate: 5, return_qty: 1 }), // 0.005 -> 0.01
      line({ product_id: 3, selected: false }),
    ];
    expect(returnFigures(lines)).toEqual({ count: 2, subtotal: 300.1, tax: 54.01, total: 354.11 });
    expect(returnItems(lines)).toEqual([
      { product_id: 1, product_name: 'Tea', hsn_code: '', quantity: 3, unit_price: 100, gst_rate: 18, gst_amount: 54 },
      { product_id: 2, product_name: 'Salt', hsn_code: '', quantity: 1, unit_price: 0.1, gst_rate: 5, gst_amount: 0.01 },
    ]);
  });

  it('offers a walk-in purchase by that name', () => {
    expect(
      purchaseOption({ purchase_number: 'PUR-1', supplier_name: null, total: 42, purchase_date: '2026-12-01 10:00:00' }, '₹'),
    ).toBe('PUR-1 — Walk-in — ₹42.00 (2026-12-01)');
  });
});

it('the purchase range starts 30 local days back', () => {
  expect(initialRange(new Date(2026, 2, 15, 23, 30))).toEqual({ from: '2026-02-13', to: '2026-03-15' });
});
