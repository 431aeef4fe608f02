import { describe, expect, it } from 'vitest';
import {
  billBeforeDiscount,
  computeTotals,
  discountRefusal,
  DISCOUNT_OVER_BILL,
  type CartLine,
  type DiscountType,
  type TotalsInput,
} from './cartTotals';

function line(product_id: number, unit_price: number, quantity: number, gst_rate: number, extra: Partial<CartLine> = {}): CartLine {
  return {
    product_id,
    item_code: `P${product_id}`,
    product_name: `Item ${product_id}`,
    hsn_code: '',
    unit_price,
    gst_rate,
    cess_rate: 0,
    quantity,
    discount: 0,
    notes: '',
    ...extra,
  };
}

const base: Omit<TotalsInput, 'items'> = {
  discountAmount: 0,
  discountType: 'flat',
  isInterstate: false,
  priceIncludesGst: false,
  autoRoundOff: true,
  gstEnabled: true,
};

type Expected = [subtotal: number, cgst: number, sgst: number, igst: number, cess: number, tax: number,
  discount: number, roundOff: number, grand: number];

// Every expected row was worked out by hand from the bill rules.
const cases: [string, CartLine[], Partial<TotalsInput>, Expected][] = [
  ['100 at 18 % within the state', [line(1, 100, 1, 18)], {}, [100, 9, 9, 0, 0, 18, 0, 0, 118]],
  ['3 x 55.50 at 5 % within the state', [line(1, 55.5, 3, 5)], {}, [166.5, 4.16, 4.16, 0, 0, 8.32, 0, 0.18, 175]],
  ['3 x 55.50 at 5 % across states', [line(1, 55.5, 3, 5)], { isInterstate: true }, [166.5, 0, 0, 8.33, 0, 8.33, 0, 0.17, 175]],
  ['3 x 55.50 without round-off', [line(1, 55.5, 3, 5)], { autoRoundOff: false }, [166.5, 4.16, 4.16, 0, 0, 8.32, 0, 0, 174.82]],
  ['10.50 with GST off rounds up', [line(1, 10.5, 1, 18)], { gstEnabled: false }, [10.5, 0, 0, 0, 0, 0, 0, 0.5, 11]],
  ['10.49 with GST off rounds down', [line(1, 10.49, 1, 18)], { gstEnabled: false }, [10.49, 0, 0, 0, 0, 0, 0, -0.49, 10]],
  ['118 inclusive at 18 %', [line(1, 118, 1, 18)], { priceIncludesGst: true }, [100, 9, 9, 0, 0, 18, 0, 0, 118]],
  ['118 inclusive, 10 % off the taxable value', [line(1, 118, 1, 18)],
    { priceIncludesGst: true, discountAmount: 10, discountType: 'percent' }, [100, 9, 9, 0, 0, 18, 10, 0, 108]],
  ['flat discount above the bill', [line(1, 118, 1, 0)], { discountAmount: 500 }, [118, 0, 0, 0, 0, 0, 500, 0, 0]],
  ['28 % with 12 % cess', [line(1, 100, 1, 28, { cess_rate: 12 })], {}, [100, 14, 14, 0, 12, 40, 0, 0, 140]],
  ['140 inclusive of 28 % and 12 % cess', [line(1, 140, 1, 28, { cess_rate: 12 })], { priceIncludesGst: true },
    [100, 14, 14, 0, 12, 40, 0, 0, 140]],
  ['two lines across states, a line discount and a flat bill discount',
    [line(1, 250, 2, 12, { discount: 20 }), line(2, 99.99, 1, 5)], { isInterstate: true, discountAmount: 40 },
    [579.99, 0, 0, 62.6, 0, 62.6, 40, 0.41, 603]],
  ['12.5 % off 200 at 18 %', [line(1, 200, 1, 18)], { discountAmount: 12.5, discountType: 'percent' },
    [200, 18, 18, 0, 0, 36, 25, 0, 211]],
  ['GST off ignores the rates and cess', [line(1, 100, 2, 28, { cess_rate: 12 })], { gstEnabled: false },
    [200, 0, 0, 0, 0, 0, 0, 0, 200]],
];

describe('cart totals', () => {
  it.each(cases)('%s', (_label, items, options, expected) => {
    const t = computeTotals({ ...base, ...options, items });
    expect([t.subtotal, t.cgstTotal, t.sgstTotal, t.igstTotal, t.cessTotal, t.taxTotal, t.discountValue,
      t.roundOffAmount, t.grandTotal]).toEqual(expected);
  });

  it('counts lines, whatever their quantities and units', () => {
    const weighed = line(3, 40, 1.235, 5, { unit: 'kg' });
    expect(computeTotals({ ...base, items: [line(1, 10, 2, 0), line(2, 10, 3, 0), weighed] }).itemCount).toBe(3);
    expect(computeTotals({ ...base, items: [] }).itemCount).toBe(0);
  });

  it('summarises by HSN with GST on and not at all with GST off', () => {
    const items = [line(1, 100, 1, 5, { hsn_code: '0902' }), line(2, 100, 1, 18, { hsn_code: '0902' }), line(3, 50, 1, 12)];
    const on = computeTotals({ ...base, items }).hsnSummary;
    expect(on.map((row) => [row.hsn_code, row.taxable_value, row.cgst_rate, row.total_tax])).toEqual([
      ['0902', 200, 2.5, 23],
      ['N/A', 50, 6, 6],
    ]);
    expect(computeTotals({ ...base, items, gstEnabled: false }).hsnSummary).toEqual([]);
  });
});

describe('a bill discount no larger than the bill', () => {
  // The bill before its discount, from its lines as the cart adds them up.
  const billOf = (items: CartLine[], options: Partial<TotalsInput> = {}) =>
    billBeforeDiscount(computeTotals({ ...base, ...options, items }));
  const rice = [line(1, 80, 1, 5)]; // 80 + 5 % = 84.00
  const inclusive = { priceIncludesGst: true };

  it('is the subtotal plus tax, with or without GST in the prices, and the subtotal with GST off', () => {
    expect(billOf(rice)).toBe(84);
    expect(billOf([line(1, 118, 1, 18)], inclusive)).toBe(118);
    expect(billOf([line(1, 55.5, 3, 5)])).toBe(174.82);
    expect(billOf([line(1, 10.5, 1, 18)], { gstEnabled: false })).toBe(10.5);
  });

  const cases: [string, number, DiscountType, number, string | null][] = [
    ['the whole bill', 84, 'flat', 84, null],
    ['a paisa over the bill', 84.01, 'flat', 84, DISCOUNT_OVER_BILL],
    ['99,999 on an 84 bill', 99_999, 'flat', 84, DISCOUNT_OVER_BILL],
    ['two billion', 2_000_000_000, 'flat', 84, DISCOUNT_OVER_BILL],
    ['the rounded total, above the bill before rounding', 175, 'flat', 174.82, DISCOUNT_OVER_BILL],
    ['anything on an empty bill', 1, 'flat', 0, DISCOUNT_OVER_BILL],
    ['none', 0, 'flat', 84, null],
    ['100 %', 100, 'percent', 84, null],
    ['100.01 %', 100.01, 'percent', 84, DISCOUNT_OVER_BILL],
    ['101 %', 101, 'percent', 84, DISCOUNT_OVER_BILL],
    ['90 % of a bill smaller than 90', 90, 'percent', 84, null],
    // Read as no discount, as before.
    ['a negative amount', -5, 'flat', 84, null],
    ['not a number', NaN, 'flat', 84, null],
    ['infinity', Infinity, 'percent', 84, null],
  ];
  it.each(cases)('%s: %s %s on %s', (_label, amount, type, bill, expected) => {
    expect(discountRefusal(amount, type, bill)).toBe(expected);
  });
});
