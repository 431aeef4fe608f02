import { describe, expect, it } from 'vitest';
import { amountText, deductedMoney, money, signedMoney, wholeMoney } from './money';
import { quantityText, signedQuantityText } from './quantity';

describe('money', () => {
  it.each([
    [1234.567, '₹1234.57', '+₹1234.57', '1234.57'],
    [2.675, '₹2.68', '+₹2.68', '2.68'],
    [-0.2, '−₹0.20', '−₹0.20', '−0.20'],
    [-250.5, '−₹250.50', '−₹250.50', '−250.50'],
    [-2.675, '−₹2.67', '−₹2.67', '−2.67'],
    [0, '₹0.00', '₹0.00', '0.00'],
    [-0.001, '₹0.00', '₹0.00', '0.00'],
    [0.004, '₹0.00', '₹0.00', '0.00'],
    [null, '₹0.00', '₹0.00', '0.00'],
  ])('%s reads %s, as an adjustment %s, under a heading %s', (amount, plain, signed, bare) => {
    expect(money('₹', amount)).toBe(plain);
    expect(signedMoney('₹', amount)).toBe(signed);
    expect(amountText(amount)).toBe(bare);
  });

  it.each([
    [1234.5, '₹1235'],
    [-499.6, '−₹500'],
    [-0.4, '₹0'],
  ])('a whole-rupee card shows %s as %s', (amount, text) => {
    expect(wholeMoney('₹', amount)).toBe(text);
  });

  it('writes an amount taken off with the minus sign, whatever sign it is stored with', () => {
    expect([deductedMoney('₹', 10), deductedMoney('Rs.', -10), deductedMoney('₹', 0)]).toEqual([
      '−₹10.00',
      '−Rs.10.00',
      '₹0.00',
    ]);
  });
});

describe('quantities', () => {
  it.each([
    [1.235 + 2, '3.235', '+3.235'],
    [2.5, '2.5', '+2.5'],
    [4, '4', '+4'],
    [2.5000000001, '2.5', '+2.5'],
    [0.1 + 0.2, '0.3', '+0.3'],
    [1.23456, '1.235', '+1.235'],
    [104.5, '104.5', '+104.5'],
    [-49.36, '−49.36', '−49.36'],
    [-0.0004, '0', '0'],
    [0, '0', '0'],
    [1e9, '1000000000', '+1000000000'],
    [null, '0', '0'],
  ])('%s reads %s, as a change %s', (quantity, plain, signed) => {
    expect(quantityText(quantity)).toBe(plain);
    expect(signedQuantityText(quantity)).toBe(signed);
  });
});
