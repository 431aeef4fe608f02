import { describe, expect, it } from 'vitest';
import type { AmcContract } from '../../api';
import {
  BLANK_AMC_FORM,
  canSaveContract,
  contractFromForm,
  formFromContract,
  previewRows,
  rateFromText,
  withDate,
  withEscalation,
  withParty,
  withYears,
} from './amcForm';

const stored: AmcContract = {
  id: 4,
  party_id: 9,
  party_name: 'Acme',
  product_service_name: 'Split AC',
  service_id: null,
  contact_number: '98450',
  start_date: '2024-01-15',
  end_date: '2027-01-15',
  renewal_date: null,
  amount: 1200.5,
  escalation_enabled: true,
  escalation_rate: 0,
  contract_years: 3,
  status: 'active',
  notes: '',
  created_at: '',
  updated_at: '',
};

describe('opening a contract', () => {
  it('keeps a 0 % rate when escalation is on and offers 10 % only where it is off', () => {
    expect(formFromContract(stored).rate).toBe(0);
    expect(formFromContract({ ...stored, escalation_enabled: false }).rate).toBe(10);
    expect(formFromContract({ ...stored, escalation_rate: 7.5 }).rate).toBe(7.5);
  });

  it('fills the duration from the dates when none is stored, and leaves unset links empty', () => {
    const form = formFromContract({ ...stored, contract_years: 0, party_id: 0, party_name: '' });
    expect(form).toMatchObject({ years: 3, partyId: '', serviceId: '', renewalDate: '', amount: '1200.5' });
  });
});

describe('field couplings', () => {
  const dated = { ...BLANK_AMC_FORM, startDate: '2024-01-15', endDate: '2025-01-15' };

  it('limits the duration to 1..20 and moves the end date to that anniversary', () => {
    expect(withYears(dated, '25')).toMatchObject({ years: 20, endDate: '2044-01-15' });
    expect(withYears(dated, '3')).toMatchObject({ years: 3, endDate: '2027-01-15' });
    expect(withYears(dated, '')).toMatchObject({ years: 1, endDate: '2025-01-15' });
    expect(withYears({ ...dated, startDate: '' }, '4')).toMatchObject({ years: 4, endDate: '2025-01-15' });
  });

  it('derives the duration from the dates only while escalation is on', () => {
    expect(withDate(dated, 'endDate', '2026-07-02').years).toBe(1);
    const on = withEscalation(dated, true);
    expect(on.years).toBe(1);
    expect(withDate(on, 'endDate', '2026-07-02').years).toBe(2);
  });

  it.each([
    ['7.5', 7.5],
    ['150', 100],
    ['-3', 0],
    ['', 0],
  ])('reads the rate %j as %d', (text, rate) => expect(rateFromText(text)).toBe(rate));

  it('takes the party mobile only when it has one; clearing keeps the contact', () => {
    const typed = { ...BLANK_AMC_FORM, contactNumber: '080 2345' };
    expect(withParty(typed, { id: 2, name: 'Ravi', mobile: '' })).toMatchObject({
      partyId: '2',
      partyName: 'Ravi',
      contactNumber: '080 2345',
    });
    const chosen = withParty(typed, { id: 3, name: 'Acme', mobile: '98450' });
    expect(chosen.contactNumber).toBe('98450');
    expect(withParty(chosen, null)).toMatchObject({ partyId: '', partyName: '', contactNumber: '98450' });
  });
});

describe('saving', () => {
  const ready = {
    ...BLANK_AMC_FORM,
    partyId: '9',
    productServiceName: ' Split AC ',
    startDate: '2025-06-01',
    endDate: '2026-06-01',
    amount: '1000',
  };

  it('needs the party, a name that is not blank, both dates and an amount', () => {
    expect(canSaveContract(ready)).toBe(true);
    for (const blank of [{ partyId: '' }, { productServiceName: '  ' }, { startDate: '' }, { endDate: '' }, { amount: '' }])
      expect(canSaveContract({ ...ready, ...blank })).toBe(false);
  });

  it('sends the rate and years only with escalation on, and the status of the dates', () => {
    expect(contractFromForm({ ...ready, rate: 10, years: 5 }, '2025-05-31')).toEqual({
      party_id: 9,
      product_service_name: ' Split AC ',
      service_id: null,
      contact_number: null,
      start_date: '2025-06-01',
      end_date: '2026-06-01',
      renewal_date: null,
      amount: 1000,
      escalation_enabled: false,
      escalation_rate: 0,
      contract_years: 1,
      status: 'upcoming',
      notes: null,
    });
    const on = contractFromForm({ ...ready, escalation: true, rate: 0, years: 5, serviceId: '3', amount: 'x' }, '2026-06-02');
    expect(on).toMatchObject({ escalation_rate: 0, contract_years: 5, service_id: 3, amount: 0, status: 'expired' });
  });

  it('previews only a positive amount with escalation on', () => {
    const on = { ...ready, escalation: true, rate: 6, years: 5, startDate: '2024-02-29' };
    const rows = previewRows(on);
    expect(rows).toHaveLength(5);
    expect(rows[4].cumulative).toBeCloseTo(5637.1, 9);
    expect(previewRows({ ...on, amount: '0' })).toEqual([]);
    expect(previewRows({ ...on, escalation: false })).toEqual([]);
    expect(previewRows({ ...on, startDate: '' })).toEqual([]);
  });
});
