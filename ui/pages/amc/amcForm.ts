import type { AmcContract, CreateAmc } from '../../api';
import { screenStatus } from './amcFigures';
import { buildEscalationSchedule, contractYearsBetween, endDateForYears, type ScheduleRow } from './escalation';

export const DEFAULT_ESCALATION_RATE = 10;

/** The contract form: texts as typed, the escalation settings as numbers. */
export interface AmcFormValues {
  partyId: string; // '' for none
  partyName: string;
  productServiceName: string;
  serviceId: string; // '' for none
  contactNumber: string;
  startDate: string;
  endDate: string;
  renewalDate: string;
  amount: string;
  notes: string;
  escalation: boolean;
  rate: number;
  years: number;
}

export const BLANK_AMC_FORM: AmcFormValues = {
  partyId: '',
  partyName: '',
  productServiceName: '',
  serviceId: '',
  contactNumber: '',
  startDate: '',
  endDate: '',
  renewalDate: '',
  amount: '',
  notes: '',
  escalation: false,
  rate: DEFAULT_ESCALATION_RATE,
  years: 1,
};

/**
 * An existing contract's values. A rate of 0 with escalation on is a real
 * 0 %; the default rate only fills in where escalation was off.
 */
export function formFromContract(c: AmcContract): AmcFormValues {
  return {
    partyId: c.party_id ? String(c.party_id) : '',
    partyName: c.party_name,
    productServiceName: c.product_service_name,
    serviceId: c.service_id == null ? '' : String(c.service_id),
    contactNumber: c.contact_number,
    startDate: c.start_date,
    endDate: c.end_date,
    renewalDate: c.renewal_date ?? '',
    amount: String(c.amount),
    notes: c.notes,
    escalation: c.escalation_enabled,
    rate: c.escalation_enabled ? c.escalation_rate : c.escalation_rate || DEFAULT_ESCALATION_RATE,
    years: c.contract_years || contractYearsBetween(c.start_date, c.end_date),
  };
}

const clamp = (x: number, low: number, high: number) => Math.min(high, Math.max(low, x));

/** A typed rate: 0 when it is no number, kept within 0 to 100. */
export function rateFromText(text: string): number {
  const n = Number.parseFloat(text);
  return clamp(Number.isFinite(n) ? n : 0, 0, 100);
}

/** A typed duration: a whole number, 1 when it is none, kept within 1 to 20. */
export function yearsFromText(text: string): number {
  const n = Number.parseInt(text, 10);
  return clamp(Number.isNaN(n) ? 1 : n, 1, 20);
}

/** A new start or end date; with escalation on and both dates set, the duration follows them. */
export function withDate(form: AmcFormValues, key: 'startDate' | 'endDate', date: string): AmcFormValues {
  const next = { ...form, [key]: date };
  if (next.escalation && next.startDate && next.endDate)
    next.years = contractYearsBetween(next.startDate, next.endDate);
  return next;
}

/** A new duration; with a start date set, the end date moves to that anniversary. */
export function withYears(form: AmcFormValues, text: string): AmcFormValues {
  const years = yearsFromText(text);
  return { ...form, years, endDate: form.startDate ? endDateForYears(form.startDate, years) : form.endDate };
}

export function withEscalation(form: AmcFormValues, on: boolean): AmcFormValues {
  const next = { ...form, escalation: on };
  if (on && form.startDate && form.endDate) next.years = contractYearsBetween(form.startDate, form.endDate);
  return next;
}

/** A chosen party; its mobile number replaces the contact number only when it has one. */
export function withParty(
  form: AmcFormValues,
  party: { id: number; name: string; mobile: string } | null,
): AmcFormValues {
  if (!party) return { ...form, partyId: '', partyName: '' };
  return {
    ...form,
    partyId: String(party.id),
    partyName: party.name,
    contactNumber: party.mobile ? party.mobile : form.contactNumber,
  };
}

export function canSaveContract(form: AmcFormValues): boolean {
  return (
    form.partyId !== '' &&
    form.productServiceName.trim() !== '' &&
    form.startDate !== '' &&
    form.endDate !== '' &&
    form.amount !== ''
  );
}

/** The yearly preview of the form, empty until it can be computed. */
export function previewRows(form: AmcFormValues): ScheduleRow[] {
  const amount = Number.parseFloat(form.amount);
  if (!form.escalation || form.amount === '' || !form.startDate || form.years < 1 || !(amount > 0)) return [];
  return buildEscalationSchedule(amount, form.rate, form.startDate, form.years);
}

export const END_BEFORE_START = 'End date must be after start date.';

/** The record sent; the status is the one the dates give on `today`. */
export function contractFromForm(form: AmcFormValues, today: string): CreateAmc {
  const amount = Number.parseFloat(form.amount);
  return {
    party_id: Number(form.partyId),
    product_service_name: form.productServiceName,
    service_id: form.serviceId === '' ? null : Number(form.serviceId),
    contact_number: form.contactNumber || null,
    start_date: form.startDate,
    end_date: form.endDate,
    renewal_date: form.renewalDate || null,
    amount: Number.isFinite(amount) ? amount : 0,
    escalation_enabled: form.escalation,
    escalation_rate: form.escalation ? form.rate : 0,
    contract_years: form.escalation ? form.years : contractYearsBetween(form.startDate, form.endDate),
    status: screenStatus({ start_date: form.startDate, end_date: form.endDate }, today),
    notes: form.notes || null,
  };
}
