import { describe, expect, it } from 'vitest';
import { formChanged } from './formValues';

const line = (quantity: number, price: number) => ({ product_id: 7, quantity, unit_price: price });

describe('formChanged', () => {
  it.each([
    ['the same texts', { name: 'Rice', note: '' }, { name: 'Rice', note: '' }, false],
    ['a text typed', { name: '' }, { name: 'R' }, true],
    ['a text typed and taken back', { name: 'Rice' }, { ...{ name: 'Rice' } }, false],
    ['a space added', { name: 'Rice' }, { name: 'Rice ' }, true],
    ['a number as its text', { qty: 1 }, { qty: '1' }, true],
    ['a flag turned', { track: true }, { track: false }, true],
    ['a field left undefined', { gstin: undefined, name: 'A' }, { name: 'A' }, false],
    ['null for an empty text', { note: null }, { note: '' }, true],
    ['the same lines, copied', { lines: [line(50, 52)] }, { lines: [line(50, 52)] }, false],
    ['a line changed', { lines: [line(50, 52)] }, { lines: [line(50, 53)] }, true],
    ['a line added', { lines: [line(1, 0)] }, { lines: [line(1, 0), line(1, 0)] }, true],
    ['a list for a record', { lines: [] }, { lines: {} }, true],
    ['NaN against NaN', { price: Number.NaN }, { price: Number.NaN }, false],
  ])('%s', (_case, opened, current, changed) => {
    expect(formChanged<unknown>(opened, current)).toBe(changed);
  });
});
