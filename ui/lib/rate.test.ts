import { describe, expect, test } from 'vitest';
import { rateText } from './rate';

describe('rateText', () => {
  test.each([
    [18, '18%'],
    [18 / 2, '9%'],
    [9.0, '9%'],
    [5 / 2, '2.5%'],
    [0.25 / 2, '0.125%'],
    [3 / 2, '1.5%'],
    [0.1 + 0.2, '0.3%'],
    [0, '0%'],
    [-0, '0%'],
    [null, '0%'],
    [undefined, '0%'],
    [Number.NaN, '0%'],
  ])('%s reads %s', (rate, text) => {
    expect(rateText(rate)).toBe(text);
  });
});
