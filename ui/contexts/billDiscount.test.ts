import { describe, expect, it } from 'vitest';
import { DISCOUNT_NOT_AN_AMOUNT, entryRefusal, settleDiscount } from './billDiscount';
import { cartStateText, DISCOUNT_OVER_BILL, parseCartState, type CartLine } from './cartTotals';

const salt: CartLine = {
  product_id: 1, item_code: 'S1', product_name: 'Salt', hsn_code: '', unit_price: 25, gst_rate: 0, cess_rate: 0,
  quantity: 4, discount: 0, notes: '',
};
const flags = { priceIncludesGst: false, gstEnabled: false };

describe('a bill discount against a bill of 100', () => {
  // [what the bill holds, the refusal]
  const cases: [string, { discountEntry?: string; discountAmount: number; discountType: 'flat' | 'percent' }, string | null][] = [
    ['kept before the text was, within the bill', { discountAmount: 12.345, discountType: 'flat' }, null],
    ['kept before the text was, above the bill', { discountAmount: 500, discountType: 'flat' }, DISCOUNT_OVER_BILL],
    ['typed as "10.50" for 10.5', { discountEntry: '10.50', discountAmount: 10.5, discountType: 'flat' }, null],
    ['refused when typed, whatever the bill now', { discountEntry: '90', discountAmount: 0, discountType: 'flat' }, DISCOUNT_OVER_BILL],
    ['not an amount', { discountEntry: '1,000', discountAmount: 0, discountType: 'flat' }, DISCOUNT_NOT_AN_AMOUNT],
    ['empty', { discountEntry: '', discountAmount: 0, discountType: 'percent' }, null],
  ];
  it.each(cases)('%s', (_label, part, expected) => {
    expect(entryRefusal(part, 100)).toBe(expected);
  });
});

describe('settling a flat discount after a change', () => {
  const bill = { items: [salt], isInterstate: false, discountEntry: '80', discountAmount: 80, discountType: 'flat' as const };

  it('keeps one within the bill, and refuses for good one that a smaller bill no longer holds', () => {
    expect(settleDiscount(bill, flags)).toBe(bill);
    const smaller = settleDiscount({ ...bill, items: [{ ...salt, quantity: 2 }] }, flags);
    expect([smaller.discountEntry, smaller.discountAmount]).toEqual(['80', 0]);
    // The line back: still refused, as nobody typed it again.
    const again = settleDiscount({ ...smaller, items: [salt] }, flags);
    expect(entryRefusal(again, 100)).toBe(DISCOUNT_OVER_BILL);
  });

  it('goes with the held-bill text only where it says more than the amount', () => {
    expect(JSON.parse(cartStateText({ ...bill, notes: '' }))).not.toHaveProperty('discountEntry');
    const refused = cartStateText({ ...bill, discountAmount: 0, notes: '' });
    expect(parseCartState(refused)).toMatchObject({ discountEntry: '80', discountAmount: 0 });
    expect(parseCartState('{"items":[],"discountAmount":7,"discountType":"flat","notes":""}')?.discountEntry).toBe('7');
  });
});
