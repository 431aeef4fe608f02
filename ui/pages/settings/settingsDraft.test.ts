import { describe, expect, it } from 'vitest';
import { applyGstin, changedSettings, switchesFrom } from './settingsDraft';

describe('switchesFrom', () => {
  it('reads each switch by its own rule', () => {
    expect(switchesFrom({})).toEqual({
      gst_enabled: false,
      low_stock_alerts: true,
      daily_summary_email: false,
      amc_expiry_reminders: true,
    });
    expect(
      switchesFrom({ gst_enabled: 'TRUE', low_stock_alerts: '', daily_summary_email: 'true', amc_expiry_reminders: 'false' }),
    ).toEqual({ gst_enabled: false, low_stock_alerts: true, daily_summary_email: true, amc_expiry_reminders: false });
  });
});

describe('changedSettings', () => {
  const baseline = { business_name: 'Shop', theme_mode: 'light', kot_printer_name: 'K1', gst_enabled: 'true' };
  const switches = switchesFrom(baseline);

  it('writes nothing when nothing was edited', () => {
    expect(changedSettings(baseline, { ...baseline }, switches, { ...switches })).toEqual({});
  });

  it('writes edited and new keys only, and flipped switches', () => {
    const draft = { ...baseline, business_name: 'Shop & Co', business_phone: '98450 00000' };
    const flipped = { ...switches, gst_enabled: false, daily_summary_email: true };
    expect(changedSettings(baseline, draft, switches, flipped)).toEqual({
      business_name: 'Shop & Co',
      business_phone: '98450 00000',
      gst_enabled: 'false',
      daily_summary_email: 'true',
    });
  });

  it('leaves a key changed elsewhere alone (the theme toggled from the top bar)', () => {
    const draft = { ...baseline, business_name: 'New' };
    expect(changedSettings(baseline, draft, switches, switches)).not.toHaveProperty('theme_mode');
  });

  it('treats an edit that was typed back to the stored value as no change', () => {
    expect(changedSettings(baseline, { ...baseline, business_name: 'Shop' }, switches, switches)).toEqual({});
  });
});

describe('applyGstin', () => {
  const draft = { business_gstin: '', business_state_code: '29' };

  it('stores capitals and checks only at 15 characters', () => {
    expect(applyGstin(draft, '27aapfu')).toEqual({
      draft: { business_gstin: '27AAPFU', business_state_code: '29' },
      message: '',
    });
  });

  it('takes the state code from a valid GSTIN', () => {
    const r = applyGstin(draft, '27aapfu0939f1zv');
    expect(r.draft).toEqual({ business_gstin: '27AAPFU0939F1ZV', business_state_code: '27' });
    expect(r.message).toBe('Maharashtra (27)');
  });

  it('keeps the state code and shows the check message when invalid', () => {
    expect(applyGstin(draft, '99AAPFU0939F1ZV')).toEqual({
      draft: { business_gstin: '99AAPFU0939F1ZV', business_state_code: '29' },
      message: 'Invalid state code: 99',
    });
    expect(applyGstin(draft, '27AAPFU0939F0ZV').message).toBe('Invalid GSTIN format');
  });

  it('keeps a GSTIN over 15 characters whole and says it is too long', () => {
    expect(applyGstin(draft, '27aapfu0939f1zvx')).toEqual({
      draft: { business_gstin: '27AAPFU0939F1ZVX', business_state_code: '29' },
      message: 'GSTIN must be at most 15 characters',
    });
  });
});
