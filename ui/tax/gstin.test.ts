import { describe, expect, it } from 'vitest';
import { isInterstateSupply, stateFromGstin, validateGstin } from './gstin';
import { GST_STATE_NAMES, stateName } from './states';

describe('validateGstin', () => {
  it.each([
    ['', 'GSTIN is required'],
    [undefined, 'GSTIN is required'],
    [null, 'GSTIN is required'],
    ['27PQRSX5678K1Z', 'GSTIN must be 15 characters'],
    ['27PQRSX5678K1Z45', 'GSTIN must be 15 characters'],
    ['27pqrsx5678k1z4', 'Invalid GSTIN format'], // small letters
    ['27PQRSX5678K1Y4', 'Invalid GSTIN format'], // fourteenth is not Z
    ['27PQRSX5678K0Z4', 'Invalid GSTIN format'], // thirteenth is 0
    ['2APQRSX5678K1Z4', 'Invalid GSTIN format'],
    ['27PQRSX5678K1Z-', 'Invalid GSTIN format'],
    ['25PQRSX5678K1Z4', 'Invalid state code: 25'],
    ['99PQRSX5678K1Z4', 'Invalid state code: 99'],
    ['00PQRSX5678K1Z4', 'Invalid state code: 00'],
  ])('%s → %s', (gstin, error) => {
    expect(validateGstin(gstin)).toEqual({ valid: false, error });
  });

  it.each([
    ['27PQRSX5678K1Z4', '27', 'Maharashtra'],
    ['07KTRWM3456Q1Z8', '07', 'Delhi'],
    ['97AAAAA0000AAZA', '97', 'Other Territory'],
    ['29ABCDE1234F9ZZ', '29', 'Karnataka'],
  ])('%s is valid in %s', (gstin, stateCode, name) => {
    expect(validateGstin(gstin)).toEqual({ valid: true, stateCode, stateName: name });
  });
});

describe('state codes', () => {
  it('has 38 codes, 25 left out', () => {
    expect(Object.keys(GST_STATE_NAMES)).toHaveLength(38);
    expect(stateName('25')).toBeUndefined();
    expect(stateName('38')).toBe('Ladakh');
    expect(stateName('7')).toBeUndefined();
    expect(stateName('toString')).toBeUndefined();
  });

  it('stateFromGstin takes two characters, unchecked', () => {
    expect(stateFromGstin('')).toBe('');
    expect(stateFromGstin(undefined)).toBe('');
    expect(stateFromGstin('2')).toBe('');
    expect(stateFromGstin('27')).toBe('27');
    expect(stateFromGstin('AB-anything')).toBe('AB');
  });

  it.each([
    ['27', '27', false],
    ['27', '', false],
    ['', '29', false],
    [null, '29', false],
    ['27', '29', true],
    ['07', '7', true],
  ])('isInterstateSupply(%s, %s) is %s', (a, b, expected) => {
    expect(isInterstateSupply(a, b)).toBe(expected);
  });
});
