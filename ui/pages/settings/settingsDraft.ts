import type { SettingsMap } from '../../api';
import { validateGstin } from '../../tax';
import { GSTIN_LENGTH, gstinTooLong } from '../../lib/textBounds';

/** The four switches of the screen and the rule each key is read by. */
export interface Switches {
  gst_enabled: boolean;
  low_stock_alerts: boolean;
  daily_summary_email: boolean;
  amc_expiry_reminders: boolean;
}

const onlyWhenTrue = (v: string | undefined) => v === 'true';
const unlessFalse = (v: string | undefined) => v !== 'false';

export function switchesFrom(map: SettingsMap): Switches {
  return {
    gst_enabled: onlyWhenTrue(map.gst_enabled),
    low_stock_alerts: unlessFalse(map.low_stock_alerts),
    daily_summary_email: onlyWhenTrue(map.daily_summary_email),
    amc_expiry_reminders: unlessFalse(map.amc_expiry_reminders),
  };
}

/**
 * What "Save Changes" writes: only the keys edited on the screen and the
 * switches that were flipped, so a key changed elsewhere since the screen
 * opened is left alone.
 */
export function changedSettings(
  baseline: SettingsMap,
  draft: SettingsMap,
  baselineSwitches: Switches,
  switches: Switches,
): SettingsMap {
  const out: SettingsMap = {};
  for (const [key, value] of Object.entries(draft)) {
    if (baseline[key] !== value) out[key] = value;
  }
  for (const key of Object.keys(switches) as (keyof Switches)[]) {
    if (switches[key] !== baselineSwitches[key]) out[key] = switches[key] ? 'true' : 'false';
  }
  return out;
}

/**
 * A GSTIN typed into the screen: stored in capitals; once it has 15
 * characters it is checked, and a valid one sets the state code.
 */
export function applyGstin(draft: SettingsMap, typed: string): { draft: SettingsMap; message: string } {
  const gstin = typed.toUpperCase();
  const next: SettingsMap = { ...draft, business_gstin: gstin };
  if (gstin.length !== GSTIN_LENGTH) return { draft: next, message: gstinTooLong(gstin) };
  const check = validateGstin(gstin);
  if (!check.valid) return { draft: next, message: check.error || 'Invalid' };
  return {
    draft: { ...next, business_state_code: check.stateCode },
    message: `${check.stateName} (${check.stateCode})`,
  };
}
