import { describe, expect, it, vi } from 'vitest';
import { localDay } from '../../lib/localTime';
import { computeTotals, type CartLine } from '../../contexts/cartTotals';
import {
  buildCreateSale,
  buildSalesInvoiceData,
  clearQuestion,
  completionOf,
  customerIsInterstate,
  lineRefusal,
  paymentValid,
  quickTenderAmounts,
  type BillSnapshot,
} from './billing';
import type { CartCustomer } from '../../contexts/CartContext';
import type { Product } from '../../api';

const tea: CartLine = {
  product_id: 1, item_code: 'TEA1', product_name: 'Tea', hsn_code: '0902', unit_price: 118, gst_rate: 18, cess_rate: 0,
  quantity: 1, discount: 0, notes: '',
};
const salt: CartLine = {
  product_id: 2, item_code: '', product_name: 'Salt', hsn_code: '', unit_price: 20, gst_rate: 0, cess_rate: 0,
  quantity: 2, discount: 5, notes: '',
};

function bill(items: CartLine[], extra: Partial<BillSnapshot> = {}): BillSnapshot {
  const flags = {
    discountAmount: extra.discountAmount ?? 0,
    discountType: extra.discountType ?? 'flat',
    isInterstate: extra.isInterstate ?? false,
    priceIncludesGst: extra.priceIncludesGst ?? false,
  };
  return {
    items,
    customer: null,
    tableId: null,
    notes: '',
    ...flags,
    ...computeTotals({ items, ...flags, autoRoundOff: true, gstEnabled: true }),
    ...extra,
  };
}

const customer = (state_code: string | null, gstin: string | null): CartCustomer => ({
  id: 4, name: 'Meena', phone: null, email: null, gstin, state_code, address: null, notes: null,
  total_purchases: 0, created_at: '',
});

describe('the sale record', () => {
  it('carries the line figures of an inclusive bill and leaves out empty codes', () => {
    const sale = buildCreateSale(bill([tea, salt], { priceIncludesGst: true, customer: customer('29', null) }), 3, 'cash', true);
    expect(sale).toMatchObject({
      order_type: 'standard', table_id: null, customer_id: 4, is_interstate: false, user_id: 3,
      subtotal: 135, tax_amount: 18, cgst_amount: 9, sgst_amount: 9, igst_amount: 0, cess_amount: 0,
      discount_amount: 0, discount_type: null, total: 153, payment_method: 'cash', notes: null,
    });
    expect(sale.items).toEqual([
      { product_id: 1, item_code: 'TEA1', product_name: 'Tea', hsn_code: '0902', quantity: 1, unit_price: 118,
        gst_rate: 18, cess_rate: 0, discount: 0, taxable_amount: 100, cgst_amount: 9, sgst_amount: 9, igst_amount: 0,
        cess_amount: 0, line_total: 118 },
      { product_id: 2, item_code: null, product_name: 'Salt', hsn_code: null, quantity: 2, unit_price: 20,
        gst_rate: 0, cess_rate: 0, discount: 5, taxable_amount: 35, cgst_amount: 0, sgst_amount: 0, igst_amount: 0,
        cess_amount: 0, line_total: 35 },
    ]);
  });

  it('sends the resolved discount, its type only while a discount is typed, and the table', () => {
    const percent = buildCreateSale(bill([tea], { discountAmount: 10, discountType: 'percent', tableId: 6 }), 1, 'upi', true);
    expect([percent.discount_amount, percent.discount_type, percent.table_id, percent.total]).toEqual([11.8, 'percent', 6, 127]);
    const none = buildCreateSale(bill([tea], { discountAmount: 0, discountType: 'percent' }), 1, 'card', true);
    expect([none.discount_amount, none.discount_type]).toEqual([0, null]);
  });

  it.each([
    ['a table with a kept order', { tableId: 6, tableRevision: 41, counterRevision: 9 }, { table_revision: 41 }],
    ['a table with none kept', { tableId: 6, tableRevision: null, counterRevision: 9 }, {}],
    ["the counter's kept bill", { tableId: null, tableRevision: null, counterRevision: 9 }, { counter_revision: 9 }],
    ['the counter with none kept', { tableId: null, counterRevision: null }, {}],
  ] as [string, Partial<BillSnapshot>, object][])('names the kept bill it charges: %s', (_what, extra, named) => {
    const sale = buildCreateSale(bill([tea], extra), 1, 'cash', true);
    expect({ table_revision: sale.table_revision, counter_revision: sale.counter_revision }).toEqual({
      table_revision: undefined, counter_revision: undefined, ...named,
    });
  });

  it('puts IGST on the lines of an inter-state bill, and no tax with GST off', () => {
    const inter = buildCreateSale(bill([tea], { isInterstate: true }), 1, 'cash', true);
    expect([inter.items[0].igst_amount, inter.items[0].cgst_amount, inter.items[0].line_total]).toEqual([21.24, 0, 139.24]);
    const off = buildCreateSale(bill([tea]), 1, 'cash', false);
    expect([off.items[0].taxable_amount, off.items[0].cgst_amount, off.items[0].line_total]).toEqual([118, 0, 118]);
  });
});

describe('payment', () => {
  it.each([
    [237, [237, 240, 250, 300]],
    [2500, [2500]],
    [0, [0, 500, 1000, 2000]],
    [118.4, [119, 120, 150, 200]],
    [450, [450, 500, 1000, 2000]],
  ])('quick amounts for %d', (total, amounts) => {
    expect(quickTenderAmounts(total)).toEqual(amounts);
  });

  it.each([
    ['cash', '', 120, true],
    ['cash', '100', 120, false],
    ['cash', '150', 120, true],
    ['cash', '120', 120, true],
    ['cash', 'abc', 120, false],
    ['card', '100', 120, true],
    ['upi', '', 120, true],
  ] as const)('%s with "%s" on %d is valid: %s', (method, tendered, total, valid) => {
    expect(paymentValid(method, tendered, total)).toBe(valid);
  });

  it('keeps the tendered amount and change for cash only', () => {
    expect(completionOf({ id: 1, invoice_number: 'INV-1', created_at: 'T' }, 'cash', '150', 120)).toEqual({
      id: 1, invoice_number: 'INV-1', created_at: 'T', paymentMethod: 'cash', amountTendered: 150, change: 30,
    });
    expect(completionOf({ id: 1, invoice_number: 'INV-1', created_at: 'T' }, 'cash', '', 120)).toEqual({
      id: 1, invoice_number: 'INV-1', created_at: 'T', paymentMethod: 'cash',
    });
    expect(completionOf({ id: 1, invoice_number: 'INV-1', created_at: 'T' }, 'card', '150', 120)).toEqual({
      id: 1, invoice_number: 'INV-1', created_at: 'T', paymentMethod: 'card',
    });
  });
});

describe('a line the back end would refuse', () => {
  const soap = { id: 1, price: 33.6 } as Product;
  const inCart = (quantity: number, unit_price = 33.6): CartLine[] => [{ ...tea, product_id: 1, unit_price, quantity }];
  it.each([
    ['a new line at the quantity bound', [], 1e9, null],
    ['a new line past it', [], 2e9, 'Amount out of range'],
    ['a line grown past it', inCart(999_999_999), 2, 'Amount out of range'],
    ['a line whose amount passes the amount bound at its own price', inCart(1e7, 100_000), 1, 'Amount out of range'],
    ['a line within both', inCart(5), 1, null],
  ])('%s', (_label, items, quantity, refusal) => {
    expect(lineRefusal(items as CartLine[], soap, quantity)).toBe(refusal);
  });
});

describe('customer', () => {
  it.each([
    ['party GSTIN from another state', { business_state_code: '27' }, customer(null, '29ABCDE1234F1Z5'), true],
    ['same state', { business_state_code: '27' }, customer('27', null), false],
    ['business state from its GSTIN', { business_state_code: '', business_gstin: '07ABCDE1234F1Z5' }, customer('27', null), true],
    ['business without a state', { business_state_code: '', business_gstin: '' }, customer('29', null), false],
    ['no customer', { business_state_code: '27' }, null, false],
  ])('inter-state: %s', (_label, settings, chosen, expected) => {
    expect(customerIsInterstate(chosen, settings)).toBe(expected);
  });

  it('dates the invoice by the local calendar day of the sale\'s stored time', () => {
    vi.stubEnv('TZ', 'Asia/Kolkata');
    expect(localDay(new Date(2026, 2, 14, 0, 30))).toBe('2026-03-14');
    const completion = { id: 1, invoice_number: 'INV-20260314-0001', created_at: '2026-03-13 19:00:00', paymentMethod: 'cash' } as const;
    expect(buildSalesInvoiceData(bill([tea]), completion, {}, true).date).toBe('2026-03-14');
    vi.unstubAllEnvs();
  });

  it('stores the buyer\'s GSTIN and state, the state from the GSTIN when the party has none', () => {
    const fromCode = buildCreateSale(bill([tea], { customer: customer('33', '33ABCDE1234F1Z5') }), 3, 'cash', true);
    expect([fromCode.customer_gstin, fromCode.customer_state_code]).toEqual(['33ABCDE1234F1Z5', '33']);
    const fromGstin = buildCreateSale(bill([tea], { customer: customer(null, '29ABCDE1234F1Z5') }), 3, 'cash', true);
    expect([fromGstin.customer_gstin, fromGstin.customer_state_code]).toEqual(['29ABCDE1234F1Z5', '29']);
    const walkIn = buildCreateSale(bill([tea]), 3, 'cash', true);
    expect([walkIn.customer_gstin, walkIn.customer_state_code]).toEqual([null, null]);
  });
});

describe('the question before Clear', () => {
  it.each([
    [4, 'G1', 'Clear the 4 items of table G1?'],
    [3, null, 'Clear the 3 items of this bill?'],
    [1, null, 'Clear the 1 item of this bill?'],
    [1, 'Bar #2', 'Clear the 1 item of table Bar #2?'],
  ])('%s lines at %s', (lines, table, question) => {
    expect(clearQuestion(lines, table)).toBe(question);
  });
});
