import { stateName } from './states';

export type GstinCheck =
  | { valid: false; error: string }
  | { valid: true; stateCode: string; stateName: string };

const GSTIN_PATTERN = /^[0-9]{2}[A-Z]{5}[0-9]{4}[A-Z]{1}[1-9A-Z]{1}Z[0-9A-Z]{1}$/;

/** Checks a GSTIN's shape and state code; the first failing check gives the message. */
export function validateGstin(gstin: string | null | undefined): GstinCheck {
  if (!gstin) return { valid: false, error: 'GSTIN is required' };
  if (gstin.length !== 15) return { valid: false, error: 'GSTIN must be 15 characters' };
  if (!GSTIN_PATTERN.test(gstin)) return { valid: false, error: 'Invalid GSTIN format' };
  const code = gstin.slice(0, 2);
  const name = stateName(code);
  if (name === undefined) return { valid: false, error: `Invalid state code: ${code}` };
  return { valid: true, stateCode: code, stateName: name };
}

/** The first two characters of a GSTIN, unchecked; "" when there are fewer. */
export function stateFromGstin(gstin: string | null | undefined): string {
  if (!gstin || gstin.length < 2) return '';
  return gstin.slice(0, 2);
}

/** A supply is inter-state only when both state codes are known and differ. */
export function isInterstateSupply(
  fromState: string | null | undefined,
  toState: string | null | undefined,
): boolean {
  if (!fromState || !toState) return false;
  return fromState !== toState;
}
