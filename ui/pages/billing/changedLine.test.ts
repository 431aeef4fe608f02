import { describe, expect, it } from 'vitest';
import type { CartLine } from '../../contexts/CartContext';
import { changedLine } from './changedLine';

const line = (product_id: number, quantity = 1): CartLine => ({
  product_id, item_code: `P${product_id}`, product_name: `Product ${product_id}`, hsn_code: '1006', unit_price: 10,
  gst_rate: 5, cess_rate: 0, unit: 'pcs', quantity, discount: 0, notes: '',
});

describe('changedLine', () => {
  const a = line(1);
  const b = line(2);
  const c = line(3);
  it.each([
    ['the first line of an empty bill', [], [a], 1],
    ['a line added at the end', [a, b], [a, b, c], 3],
    ['a line whose quantity changed, in the middle', [a, b, c], [a, line(2, 2), c], 2],
    ['nothing changed (a discount, a customer)', [a, b], [a, b], null],
    ['a line removed', [a, b, c], [a, c], null],
    ['the bill emptied', [a, b], [], null],
    ['another bill shown', [a, b], [line(1), line(2)], null],
    ['a resumed bill in place of an empty one', [], [a, b], null],
  ])('%s', (_case, before, after, expected) => {
    expect(changedLine(before, after)).toBe(expected);
  });
});
