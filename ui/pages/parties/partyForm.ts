import type { CreateParty, Party } from '../../api';
import { validateGstin } from '../../tax';
import { GSTIN_LENGTH, gstinTooLong, panTooLong } from '../../lib/textBounds';

export type PartyType = 'customer' | 'vendor' | 'both';

export const PARTY_TYPES: { value: PartyType; label: string; color: 'primary' | 'secondary' | 'success' }[] = [
  { value: 'customer', label: 'Customer', color: 'primary' },
  { value: 'vendor', label: 'Vendor', color: 'secondary' },
  { value: 'both', label: 'Both', color: 'success' },
];

export function partyTypeInfo(type: string) {
  return PARTY_TYPES.find((t) => t.value === type) ?? { value: type, label: type, color: 'default' as const };
}

/**
 * The form of the party dialog. Every field is held as the text on screen;
 * the opening balance too, so that a half-typed "-" or "12." survives until save.
 */
export interface PartyFormValues {
  name: string;
  mobile: string;
  email: string;
  gstin: string;
  pan: string;
  type: string;
  billing_address: string;
  shipping_address: string;
  state_code: string;
  opening_balance: string;
  notes: string;
}

export const BLANK_PARTY_FORM: PartyFormValues = {
  name: '',
  mobile: '',
  email: '',
  gstin: '',
  pan: '',
  type: 'customer',
  billing_address: '',
  shipping_address: '',
  state_code: '',
  opening_balance: '',
  notes: '',
};

export function formFromParty(p: Party): PartyFormValues {
  return {
    name: p.name ?? '',
    mobile: p.mobile ?? '',
    email: p.email ?? '',
    gstin: p.gstin ?? '',
    pan: p.pan ?? '',
    type: p.type || 'customer',
    billing_address: p.billing_address ?? '',
    shipping_address: p.shipping_address ?? '',
    state_code: p.state_code ?? '',
    opening_balance: String(p.opening_balance ?? 0),
    notes: p.notes ?? '',
  };
}

const AMOUNT = /^[+-]?(\d+(\.\d*)?|\.\d+)$/;

/**
 * The amount an opening-balance text stands for: blank is 0, commas between
 * digits are ignored, anything else that is not a plain decimal is null.
 */
export function parseAmount(text: string): number | null {
  const plain = text.trim().replace(/(\d),(?=\d)/g, '$1');
  if (plain === '') return 0;
  if (!AMOUNT.test(plain)) return null;
  const n = Number(plain);
  return Number.isFinite(n) ? n : null;
}

export interface GstinEntry {
  form: PartyFormValues;
  /** The state name and code of a valid GSTIN, or the check's message, or "". */
  note: string;
  invalid: boolean;
}

/**
 * A change of the GSTIN field: stored in capitals, the state code cleared
 * and taken again from the GSTIN once it is complete and valid.
 */
export function enterGstin(form: PartyFormValues, typed: string): GstinEntry {
  const gstin = typed.toUpperCase();
  let stateCode = '';
  let note = gstinTooLong(gstin);
  let invalid = note !== '';
  if (gstin.length === GSTIN_LENGTH) {
    const check = validateGstin(gstin);
    if (check.valid) {
      stateCode = check.stateCode;
      note = `${check.stateName} (${check.stateCode})`;
    } else {
      note = check.error;
      invalid = true;
    }
  }
  return { form: { ...form, gstin, state_code: stateCode }, note, invalid };
}

export function canSaveParty(form: PartyFormValues): boolean {
  if (gstinTooLong(form.gstin) || panTooLong(form.pan)) return false;
  return form.name.trim() !== '' && parseAmount(form.opening_balance) !== null;
}

/** The record sent to the back end: every field, blank texts as empty texts, the name untrimmed. */
export function partyFromForm(form: PartyFormValues): CreateParty {
  return {
    name: form.name,
    mobile: form.mobile,
    email: form.email,
    gstin: form.gstin,
    pan: form.pan,
    type: form.type,
    billing_address: form.billing_address,
    shipping_address: form.shipping_address,
    state_code: form.state_code,
    opening_balance: parseAmount(form.opening_balance) ?? 0,
    notes: form.notes,
  };
}

/** What the party owes (positive) or is owed (negative). */
export function partyBalance(p: Pick<Party, 'total_sales' | 'total_purchases' | 'opening_balance'>): number {
  return (p.total_sales || 0) - (p.total_purchases || 0) + (p.opening_balance || 0);
}
