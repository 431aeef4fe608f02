import { afterEach, describe, expect, it, vi } from 'vitest';
import type { AmcContract } from '../../api';
import { localDay } from '../../lib/localTime';
import {
  amcFigures,
  contractCurrentYear,
  contractValue,
  formatMoney,
  formatPeriod,
  isExpiringSoon,
  screenStatus,
  shownContracts,
} from './amcFigures';

afterEach(() => {
  vi.unstubAllEnvs();
});

function contract(over: Partial<AmcContract>): AmcContract {
  return {
    id: 1,
    party_id: 0,
    party_name: '',
    product_service_name: 'AC service',
    service_id: null,
    contact_number: '',
    start_date: '2025-01-01',
    end_date: '2025-12-31',
    renewal_date: null,
    amount: 1000,
    escalation_enabled: false,
    escalation_rate: 0,
    contract_years: 1,
    status: 'active',
    notes: '',
    created_at: '',
    updated_at: '',
    ...over,
  };
}

const TODAY = '2025-06-15';

describe('screen status and the expiring mark', () => {
  it.each([
    ['ends today', '2025-01-01', '2025-06-15', 'active', true],
    ['ends in 30 days', '2025-01-01', '2025-07-15', 'active', true],
    ['ends in 31 days', '2025-01-01', '2025-07-16', 'active', false],
    ['ended yesterday', '2024-01-01', '2025-06-14', 'expired', false],
    ['starts today', '2025-06-15', '2026-06-14', 'active', false],
    ['starts tomorrow, ends soon', '2025-06-16', '2025-06-20', 'upcoming', false],
  ])('%s', (_, start_date, end_date, status, expiring) => {
    const c = contract({ start_date, end_date });
    expect(screenStatus(c, TODAY)).toBe(status);
    expect(isExpiringSoon(c, TODAY)).toBe(expiring);
  });

  it('takes today from the local calendar, not the UTC one', () => {
    // 04:00 in India on 16 June is still 15 June in UTC.
    vi.stubEnv('TZ', 'Asia/Kolkata');
    const endedOnLocalYesterday = contract({ end_date: '2025-06-15' });
    expect(screenStatus(endedOnLocalYesterday, localDay(new Date('2025-06-15T22:30:00Z')))).toBe('expired');
    vi.stubEnv('TZ', 'America/New_York');
    expect(screenStatus(endedOnLocalYesterday, localDay(new Date('2025-06-16T02:00:00Z')))).toBe('active');
  });
});

describe('contract money', () => {
  it('without escalation: the amount is the value and there is no current year', () => {
    const c = contract({ amount: 5000, contract_years: 4, escalation_rate: 10 });
    expect(contractValue(c)).toBe(5000);
    expect(contractCurrentYear(c)).toBeNull();
  });

  it('with escalation: the rounded-once total and the running year', () => {
    const c = contract({ amount: 1000, escalation_enabled: true, escalation_rate: 6, contract_years: 5 });
    expect(contractValue(c)).toBe(5637.09);
    expect(contractCurrentYear({ ...c, start_date: '2023-06-01' }, Date.parse('2025-06-15T00:00:00Z'))).toBe(1123.6);
  });

  it('formats rupees with Indian grouping and periods as day month year', () => {
    expect(formatMoney(123456)).toBe('1,23,456.00');
    expect(formatMoney(5637.1)).toBe('5,637.10');
    expect(formatPeriod('2025-03-01', '2026-02-28')).toBe('01 Mar 2025 – 28 Feb 2026');
  });
});

describe('page figures and the shown rows', () => {
  const rows = [
    contract({ id: 1, party_name: 'Acme Traders', product_service_name: 'Fridge', end_date: '2025-06-20', amount: 100 }),
    contract({
      id: 2,
      party_name: 'Ravi',
      product_service_name: 'Split AC',
      amount: 1000,
      escalation_enabled: true,
      escalation_rate: 6,
      contract_years: 5,
    }),
    contract({ id: 3, party_name: 'Old', product_service_name: 'Battery', end_date: '2025-01-31' }),
    contract({ id: 4, party_name: 'Next', product_service_name: 'UPS', start_date: '2025-07-01', end_date: '2026-06-30', amount: 9999 }),
  ];

  it('counts by screen status and values only the active contracts', () => {
    expect(amcFigures(rows, TODAY)).toEqual({
      total: 4,
      active: 2,
      upcoming: 1,
      expired: 1,
      expiringSoon: 1,
      activeValue: 100 + 5637.09,
    });
  });

  it('filters by status, then by party or product name in any case', () => {
    const ids = (filter: Parameters<typeof shownContracts>[1], search: string) =>
      shownContracts(rows, filter, search, TODAY).map((c) => c.id);
    expect(ids('all', '')).toEqual([1, 2, 3, 4]);
    expect(ids('all', 'ac')).toEqual([1, 2]);
    expect(ids('active', 'ACME')).toEqual([1]);
    expect(ids('expired', 'ac')).toEqual([]);
    expect(ids('upcoming', '')).toEqual([4]);
  });
});
