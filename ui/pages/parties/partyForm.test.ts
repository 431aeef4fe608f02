import { describe, expect, it } from 'vitest';
import type { Party } from '../../api';
import {
  BLANK_PARTY_FORM,
  canSaveParty,
  enterGstin,
  formFromParty,
  parseAmount,
  partyBalance,
  partyFromForm,
} from './partyForm';

const stored: Party = {
  id: 7,
  name: 'Kiran Stores',
  mobile: '',
  email: 'k@example.in',
  gstin: '29ABCDE1234F1Z5',
  pan: 'abcde1234f',
  type: 'vendor',
  billing_address: '12 MG Road',
  shipping_address: '',
  state_code: '29',
  opening_balance: -250.5,
  total_purchases: 0,
  total_sales: 0,
  notes: '',
  created_at: '2024-01-01 10:00:00',
  updated_at: '2024-01-01 10:00:00',
};

describe('parseAmount', () => {
  it.each([
    ['', 0],
    ['   ', 0],
    ['0', 0],
    ['1500', 1500],
    ['-250', -250],
    ['-250.75', -250.75],
    ['+12', 12],
    ['12.', 12],
    ['.5', 0.5],
    ['-.5', -0.5],
    [' 1,50,000.25 ', 150000.25],
  ])('reads %j as %d', (text, value) => {
    expect(parseAmount(text)).toBe(value);
  });

  it.each(['-', '.', 'abc', '12abc', '1e5', '0x10', '--5', '1,', ',5', 'Infinity'])('refuses %j', (text) => {
    expect(parseAmount(text)).toBeNull();
  });
});

describe('the party form', () => {
  it('keeps a typed minus until save and sends the parsed amount', () => {
    const typing = { ...BLANK_PARTY_FORM, name: 'A', opening_balance: '-' };
    expect(canSaveParty(typing)).toBe(false);
    const typed = { ...typing, opening_balance: '-1200.50' };
    expect(canSaveParty(typed)).toBe(true);
    expect(partyFromForm(typed).opening_balance).toBe(-1200.5);
  });

  it('needs a name that is not only blanks, and sends it untrimmed', () => {
    expect(canSaveParty({ ...BLANK_PARTY_FORM, name: '   ' })).toBe(false);
    const data = partyFromForm({ ...BLANK_PARTY_FORM, name: '  Ravi  ' });
    expect(data).toEqual({
      name: '  Ravi  ',
      mobile: '',
      email: '',
      gstin: '',
      pan: '',
      type: 'customer',
      billing_address: '',
      shipping_address: '',
      state_code: '',
      opening_balance: 0,
      notes: '',
    });
  });

  it('fills from a stored party and sends it back unchanged, PAN as typed', () => {
    const form = formFromParty(stored);
    expect(form.opening_balance).toBe('-250.5');
    const data = partyFromForm(form);
    expect(data.pan).toBe('abcde1234f');
    expect(data.state_code).toBe('29');
    expect(data.type).toBe('vendor');
    expect(data.opening_balance).toBe(-250.5);
  });
});

describe('enterGstin', () => {
  it('upper-cases, clears the state code while incomplete and takes it from a valid GSTIN', () => {
    const form = formFromParty(stored);
    const partial = enterGstin(form, '27aapfu0939f1z');
    expect(partial.form.gstin).toBe('27AAPFU0939F1Z');
    expect(partial.form.state_code).toBe('');
    expect(partial.note).toBe('');
    expect(partial.invalid).toBe(false);

    const done = enterGstin(partial.form, '27aapfu0939f1zv');
    expect(done.form.gstin).toBe('27AAPFU0939F1ZV');
    expect(done.form.state_code).toBe('27');
    expect(done.note).toBe('Maharashtra (27)');
    expect(done.invalid).toBe(false);
  });

  it.each([
    ['29ABCDE1234F0Z5', 'Invalid GSTIN format'],
    ['29ABCDE1234F1X5', 'Invalid GSTIN format'],
    ['99ABCDE1234F1Z5', 'Invalid state code: 99'],
    ['25ABCDE1234F1Z5', 'Invalid state code: 25'],
  ])('keeps an invalid %s as typed with an empty state code and the message', (gstin, message) => {
    const entry = enterGstin(formFromParty(stored), gstin);
    expect(entry.form.gstin).toBe(gstin);
    expect(entry.form.state_code).toBe('');
    expect(entry.note).toBe(message);
    expect(entry.invalid).toBe(true);
    expect(canSaveParty(entry.form)).toBe(true);
  });
});

describe('texts over their length', () => {
  it('keeps a 16-character GSTIN whole, says so, and refuses the save', () => {
    const entry = enterGstin(formFromParty(stored), '27aapfu0939f1zvx');
    expect(entry.form.gstin).toBe('27AAPFU0939F1ZVX');
    expect(entry.note).toBe('GSTIN must be at most 15 characters');
    expect(entry.invalid).toBe(true);
    expect(canSaveParty(entry.form)).toBe(false);
  });

  it.each([
    ['a 10-character PAN', 'AAPFU0939F', true],
    ['an 11-character PAN', 'AAPFU0939FX', false],
  ])('%s: saved %s', (_case, pan, saves) => {
    expect(canSaveParty({ ...formFromParty(stored), pan })).toBe(saves);
  });
});

describe('balances', () => {
  it('is sales less purchases plus the opening balance, missing figures counting as 0', () => {
    expect(partyBalance(stored)).toBe(-250.5);
    expect(partyBalance({ total_sales: 1000, total_purchases: 400, opening_balance: 50 })).toBe(650);
    expect(
      partyBalance({ total_sales: undefined, total_purchases: null, opening_balance: 0 } as unknown as Party),
    ).toBe(0);
  });
});
