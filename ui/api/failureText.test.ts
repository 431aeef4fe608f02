import { describe, expect, it } from 'vitest';
import { failureText } from './failureText';

describe('failureText', () => {
  it.each([
    ['UNIQUE constraint failed: products.barcode', 'UNIQUE constraint failed: products.barcode'],
    ['', 'fallback'],
    ['   ', 'fallback'],
    [new Error('engine down'), 'engine down'],
    [new Error(''), 'fallback'],
    [{ message: 'from an object' }, 'from an object'],
    [{ message: 42 }, 'fallback'],
    [null, 'fallback'],
    [undefined, 'fallback'],
    [7, 'fallback'],
  ])('shows %j as %j', (failure, expected) => {
    expect(failureText(failure, 'fallback')).toBe(expected);
  });
});
