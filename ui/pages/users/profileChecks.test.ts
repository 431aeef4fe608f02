import { describe, expect, it } from 'vitest';
import { passwordChangeProblem, roleDescription } from './profileChecks';

describe('passwordChangeProblem', () => {
  it.each([
    [{ current: '', next: '', confirm: '' }, null],
    [{ current: 'old', next: '', confirm: '' }, 'New password must be at least 4 characters'],
    [{ current: '', next: 'abcd', confirm: 'abcd' }, 'Current password is required to change password'],
    [{ current: '', next: '', confirm: 'x' }, 'Current password is required to change password'],
    [{ current: 'old', next: 'abcd', confirm: 'abce' }, 'New password and confirm password do not match'],
    [{ current: 'old', next: 'abc', confirm: 'abc' }, 'New password must be at least 4 characters'],
    [{ current: 'old', next: 'abcd', confirm: 'abcd' }, null],
  ])('%o gives %s', (change, expected) => {
    expect(passwordChangeProblem(change)).toBe(expected);
  });
});

describe('roleDescription', () => {
  it('falls back for unknown roles', () => {
    expect(roleDescription('cashier')).toBe('Access to billing, POS, and basic customer management.');
    expect(roleDescription('owner')).toBe('Standard user access.');
  });
});
