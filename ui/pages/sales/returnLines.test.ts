import { describe, expect, it } from 'vitest';
import type { SaleDetail, SaleDetailItem } from '../../api';
import {
  clampReturnQty,
  completionOf,
  linesFromSale,
  linesToReturn,
  returnItems,
  returnLineFigures,
  returnTotals,
} from './returnLines';

const item = (over: Partial<SaleDetailItem>): SaleDetailItem => ({
  cess_amount: 0, cess_rate: 0, cgst_amount: 27, discount: 0, gst_rate: 18, hsn_code: '0902', id: 11,
  igst_amount: 0, item_code: null, line_total: 354, notes: null, product_id: 1, product_name: 'Tea', quantity: 3,
  returned_qty: 0, sgst_amount: 27, taxable_amount: 300, unit: null, unit_price: 100, ...over,
});

const sale = (items: SaleDetailItem[]): SaleDetail => ({
  cess_amount: 0, cgst_amount: 0, created_at: '2026-03-14 10:00:00', customer_address: null, customer_gstin: '29AAAAA0000A1Z5', customer_id: 2,
  customer_name: 'Meena', customer_state_code: null, discount_amount: 0, discount_type: null, id: 5, igst_amount: 0, invoice_number: 'INV-1',
  is_interstate: false, items, notes: null, order_type: 'standard', payment_method: 'cash', payment_status: 'completed',
  sgst_amount: 0, status: 'completed', subtotal: 0, tax_amount: 0, total: 0, user_name: null,
});

describe('return lines', () => {
  it('preset every returnable line to what remains, and leave a used-up line unselected', () => {
    const lines = linesFromSale(
      sale([item({}), item({ id: 12, quantity: 2, returned_qty: 2 }), item({ id: 13, quantity: 5, returned_qty: null })]),
    );
    expect(lines.map((l) => [l.id, l.already_returned, l.returnable_qty, l.return_qty, l.selected])).toEqual([
      [11, 0, 3, 3, true],
      [12, 2, 0, 0, false],
      [13, 0, 5, 5, true],
    ]);
    expect(linesToReturn(lines).map((l) => l.id)).toEqual([11, 13]);
  });

  it.each([
    ['5', 3],
    ['-1', 0],
    ['2', 2],
    ['', 0],
    ['abc', 0],
  ])('typed %j of 3 returnable gives %d', (text, expected) => {
    expect(clampReturnQty(text, 3)).toBe(expected);
  });
});

describe('refund figures', () => {
  it('prorate the stored taxable value and taxes: 1 of 3 units', () => {
    const [line] = linesFromSale(sale([item({})]));
    const one = { ...line, return_qty: 1 };
    expect(returnLineFigures(one)).toMatchObject({ taxable: 100, gst: 18, total: 118 });
    expect(returnItems([one])).toEqual([
      { sale_item_id: 11, product_id: 1, product_name: 'Tea', quantity: 1, unit_price: 100, tax_amount: 18 },
    ]);
  });

  it('carry no tax for a sale recorded without GST, and skip lines with nothing to return', () => {
    const lines = linesFromSale(
      sale([item({ cgst_amount: 0, sgst_amount: 0, gst_rate: 0 }), item({ id: 12, quantity: 1, taxable_amount: 50 })]),
    );
    lines[1] = { ...lines[1], return_qty: 0 };
    expect(returnTotals(lines)).toEqual({ subtotal: 300, cgst: 0, sgst: 0, igst: 0, cess: 0, tax: 0, total: 300 });
    expect(returnItems(lines).map((i) => i.sale_item_id)).toEqual([11]);
  });

  it('hand the caller the sale\'s customer, the lines with their amounts and the review totals', () => {
    const lines = linesFromSale(sale([item({})])).map((l) => ({ ...l, return_qty: 2 }));
    const done = completionOf(
      { id: 7, invoice_number: 'INV-1', return_number: 'CN-20260314-0001', subtotal: 200, tax_amount: 36, total: 236,
        cess_amount: 0, created_at: '2026-03-14 10:00:00' },
      sale([]),
      lines,
      'Damaged',
      'box torn',
    );
    expect(done).toMatchObject({ customerName: 'Meena', customerGstin: '29AAAAA0000A1Z5', customerStateCode: null,
      isInterstate: false, reason: 'Damaged', notes: 'box torn' });
    expect(done.items).toEqual([
      { sale_item_id: 11, product_id: 1, product_name: 'Tea', quantity: 2, unit_price: 100, tax_amount: 36, line_total: 200 },
    ]);
    expect(done.returnTotals.total).toBe(236);
  });
});
