import { describe, expect, it } from 'vitest';
import {
  addYears,
  buildEscalationSchedule,
  contractYearsBetween,
  currentYearAmount,
  endDateForYears,
  roundCents,
  totalContractValue,
} from './escalation';

const at = (iso: string) => Date.parse(iso);

describe('buildEscalationSchedule', () => {
  it('steps every period from a 29 February start and sums the rounded amounts', () => {
    // 1000 × 1.06^y: 1000, 1060, 1123.6, 1191.016, 1262.47696 (worked by hand).
    const rows = buildEscalationSchedule(1000, 6, '2024-02-29', 5);
    expect(rows.map((r) => [r.year, r.startDate, r.endDate, r.amount])).toEqual([
      [1, '2024-02-29', '2025-02-28', 1000],
      [2, '2025-03-01', '2026-02-28', 1060],
      [3, '2026-03-01', '2027-02-28', 1123.6],
      [4, '2027-03-01', '2028-02-29', 1191.02],
      [5, '2028-02-29', '2029-02-28', 1262.48],
    ]);
    const cumulative = rows.map((r) => r.cumulative);
    [1000, 2060, 3183.6, 4374.62, 5637.1].forEach((sum, i) => expect(cumulative[i]).toBeCloseTo(sum, 9));
  });

  it('differs from the contract value by the last cent', () => {
    const rows = buildEscalationSchedule(1000, 6, '2024-02-29', 5);
    expect(roundCents(rows[4].cumulative)).toBe(5637.1);
    // 5637.09296 unrounded: rounded once, not per year.
    expect(totalContractValue(1000, 6, 5)).toBe(5637.09);
  });

  it('gives the base every year at 0 %, one row for one year, none for no years', () => {
    const flat = buildEscalationSchedule(2500.5, 0, '2025-04-01', 3);
    expect(flat.map((r) => r.amount)).toEqual([2500.5, 2500.5, 2500.5]);
    expect(flat[2].cumulative).toBeCloseTo(7501.5, 9);
    expect(totalContractValue(2500.5, 0, 3)).toBe(7501.5);

    const one = buildEscalationSchedule(999.99, 10, '2025-01-15', 1);
    expect(one).toEqual([{ year: 1, startDate: '2025-01-15', endDate: '2026-01-14', amount: 999.99, cumulative: 999.99 }]);

    expect(buildEscalationSchedule(1000, 10, '2025-01-15', 0)).toEqual([]);
    expect(totalContractValue(1000, 10, 0)).toBe(0);
    expect(totalContractValue(1000, 10, -2)).toBe(0);
  });

  it('rounds exact half cents up', () => {
    // 10.125 × 100 is 1012.5 exactly in binary: it must go to 10.13.
    expect(roundCents(10.125)).toBe(10.13);
  });
});

describe('currentYearAmount', () => {
  it('takes the year count from 365.25-day steps, not from the contract length', () => {
    const june2025 = at('2025-06-15T12:00:00Z');
    expect(currentYearAmount(1000, 10, '2023-01-01', june2025)).toBe(1210); // k = 2
    expect(currentYearAmount(1000, 10, '2020-01-01', june2025)).toBe(1610.51); // k = 5
  });

  it('steps a day before the anniversary after a leap year', () => {
    // 2024 has 366 days: 365.25 days from 1 January 2024 is 06:00 UTC on 31 December.
    expect(currentYearAmount(1000, 10, '2024-01-01', at('2024-12-31T05:59:59.999Z'))).toBe(1000);
    expect(currentYearAmount(1000, 10, '2024-01-01', at('2024-12-31T06:00:00Z'))).toBe(1100);
    // Two steps are 730.5 days: noon on 31 December 2025, half a day before the anniversary.
    expect(currentYearAmount(1000, 10, '2024-01-01', at('2025-12-31T11:59:59Z'))).toBe(1100);
    expect(currentYearAmount(1000, 10, '2024-01-01', at('2025-12-31T12:00:00Z'))).toBe(1210);
  });

  it('gives the base before the start', () => {
    expect(currentYearAmount(1000, 10, '2030-01-01', at('2025-06-15T00:00:00Z'))).toBe(1000);
    expect(currentYearAmount(1000, 10, '2025-06-15', at('2025-06-15T00:00:00Z'))).toBe(1000);
  });
});

describe('contract length and end date', () => {
  it.each([
    ['2024-01-01', '2025-07-01', 1], // 547 days, 1.498 years
    ['2024-01-01', '2025-07-02', 2], // 548 days, 1.500 years
    ['2024-01-15', '2027-01-15', 3],
    ['2024-01-01', '2024-01-01', 1],
    ['2025-01-01', '2024-01-01', 1],
    ['', '2025-01-01', 1],
    ['2025-01-01', '', 1],
  ])('contractYearsBetween(%s, %s) = %i', (start, end, years) => {
    expect(contractYearsBetween(start, end)).toBe(years);
  });

  it('writes the anniversary itself, one day past the last period', () => {
    expect(endDateForYears('2024-02-29', 1)).toBe('2025-03-01');
    expect(endDateForYears('2024-01-15', 3)).toBe('2027-01-15');
    expect(endDateForYears('', 3)).toBe('');
    const last = buildEscalationSchedule(1000, 5, '2024-01-15', 3)[2];
    expect(addYears(last.endDate, 0)).toBe('2027-01-14');
    expect(addYears('2024-02-29', 4)).toBe('2028-02-29');
  });
});
