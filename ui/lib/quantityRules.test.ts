import { describe, expect, it } from 'vitest';
import { lineWithinBounds, readQuantity, sellsInFractions, type QuantityOutcome } from './quantityRules';

const add = (quantity: number): QuantityOutcome => ({ kind: 'add', quantity });
const refuse = (message: string): QuantityOutcome => ({ kind: 'refuse', message });
const ignore: QuantityOutcome = { kind: 'ignore' };

describe('a typed quantity for the product’s unit', () => {
  it.each([
    // counted units: whole numbers only
    ['pcs', '3', add(3)],
    ['pcs', '1.5', refuse('Air Conditioner is sold in whole pcs')],
    ['box', '2.0', add(2)],
    ['box', '0.5', refuse('Air Conditioner is sold in whole box')],
    ['pack', '1e-7', refuse('Air Conditioner is sold in whole pack')],
    ['PCS', '1.5', refuse('Air Conditioner is sold in whole pcs')],
    ['', '1.5', refuse('Air Conditioner is sold in whole pcs')],
    ['nos', '1.5', refuse('Air Conditioner is sold in whole nos')],
    // measured units: up to three decimals
    ['kg', '2.5', add(2.5)],
    ['kg', '1.235', add(1.235)],
    ['kg', '1.2350', add(1.235)],
    ['Kg', '0.001', add(0.001)],
    ['ltr', '1.2345', refuse('Air Conditioner is sold in ltr to three decimals at most')],
    ['kg', '0.0004', refuse('Air Conditioner needs at least 0.001 kg')],
    ['mtr', '0.0005', refuse('Air Conditioner is sold in mtr to three decimals at most')],
    ['sqft', '12.75', add(12.75)],
    ['dozen', '0.5', add(0.5)],
    // what every unit shares
    ['kg', '', add(1)],
    ['pcs', '  ', add(1)],
    ['kg', 'abc', add(1)],
    ['pcs', '0', add(1)],
    ['kg', '0.000', add(1)],
    ['pcs', '-1', ignore],
    ['kg', '-0.0004', ignore],
    ['pcs', '1000000000', add(1e9)],
    ['pcs', '1000000001', refuse('Amount out of range')],
    ['kg', '2000000000', refuse('Amount out of range')],
    ['kg', '1000000000.5', refuse('Amount out of range')],
  ])('%s, "%s"', (unit, text, outcome) => {
    expect(readQuantity(text, { name: 'Air Conditioner', unit })).toEqual(outcome);
  });
});

describe('units and lines', () => {
  it.each([
    ['kg', true],
    ['ltr', true],
    ['mtr', true],
    ['sqft', true],
    ['dozen', true],
    [' KG ', true],
    ['pcs', false],
    ['box', false],
    ['pack', false],
    [null, false],
    [undefined, false],
  ])('%s sells in fractions: %s', (unit, fractions) => {
    expect(sellsInFractions(unit)).toBe(fractions);
  });

  it.each([
    [1e9, 1000, true],
    [1e9 + 1, 1, false],
    [2e9, 33.6, false],
    [1e6, 1e6, true],
    [1e6, 1e6 + 0.01, false],
  ])('%s at %s is within the bounds: %s', (quantity, price, within) => {
    expect(lineWithinBounds(quantity, price)).toBe(within);
  });
});
