import { describe, expect, it } from 'vitest';
import { failureText } from './failureText';
import { Refusal, refusalOf } from './refusal';

describe('refusalOf', () => {
  it.each([
    [
      'a charged refusal with its invoice',
      { message: 'charged there', reason: 'charged', invoice_number: 'INV-0009' },
      ['charged there', 'charged', 'INV-0009'],
    ],
    ['a changed refusal', { message: 'changed there', reason: 'changed' }, ['changed there', 'changed', null]],
    ['a deleted refusal', { message: 'gone', reason: 'deleted', invoice_number: null }, ['gone', 'deleted', null]],
    ['a resumed refusal', { message: 'taken', reason: 'resumed' }, ['taken', 'resumed', null]],
    ['a held refusal', { message: 'held', reason: 'held' }, ['held', 'held', null]],
  ])('reads %s', (_case, failure, [message, reason, invoice]) => {
    const refusal = refusalOf(failure);
    expect(refusal).toBeInstanceOf(Refusal);
    expect([refusal?.message, refusal?.reason, refusal?.invoiceNumber]).toEqual([message, reason, invoice]);
  });

  it.each([
    ['a plain failure text', 'This table has an open order'],
    ['an unknown reason', { message: 'm', reason: 'vanished' }],
    ['no message', { reason: 'changed' }],
    ['an error', new Error('engine down')],
    ['null', null],
    ['a number', 7],
  ])('finds none in %s', (_case, failure) => {
    expect(refusalOf(failure)).toBeNull();
  });

  it('answers a Refusal as it is, reads as its message, and shows as it in failureText', () => {
    const refusal = new Refusal('This bill was deleted at another till', 'deleted');
    expect(refusalOf(refusal)).toBe(refusal);
    expect(String(refusal)).toBe('This bill was deleted at another till');
    expect(`${refusal}`).toBe('This bill was deleted at another till');
    expect(failureText(refusal, 'fallback')).toBe('This bill was deleted at another till');
    expect(refusal).toBeInstanceOf(Error);
    expect(refusal.message).toBe('This bill was deleted at another till');
  });
});
