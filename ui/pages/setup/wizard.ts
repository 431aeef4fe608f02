// The wizard's inputs and what "Get Started" sends, kept apart from the screen.
import { api, type AdminAccount, type BusinessDetails, type BusinessMode, type SettingsMap } from '../../api';
import { SESSION_TOKEN_KEY } from '../../api/invoke';
import { validateGstin } from '../../tax';
import { GSTIN_LENGTH, codePoints, gstinTooLong } from '../../lib/textBounds';
import { usernameTooLong } from '../../lib/username';

export type StepKey = 'mode' | 'details' | 'gst' | 'admin' | 'done';

export interface WizardInputs {
  businessMode: BusinessMode;
  businessName: string;
  address: string;
  phone: string;
  currency: string;
  /** null until Yes or No is chosen. */
  gstRegistered: boolean | null;
  gstin: string;
  gstinError: string;
  stateName: string;
  stateCode: string;
  taxNumber: string;
  defaultTaxRate: string;
  priceIncludesGst: boolean;
  autoRoundOff: boolean;
  fullName: string;
  username: string;
  password: string;
  loadSampleData: boolean;
}

export const initialWizard: WizardInputs = {
  businessMode: 'retail',
  businessName: '',
  address: '',
  phone: '',
  currency: '\u20B9',
  gstRegistered: null,
  gstin: '',
  gstinError: '',
  stateName: '',
  stateCode: '',
  taxNumber: '',
  defaultTaxRate: '18',
  priceIncludesGst: false,
  autoRoundOff: true,
  fullName: '',
  username: '',
  password: '',
  loadSampleData: false,
};

export const BUSINESS_MODES: { mode: BusinessMode; label: string; caption: string }[] = [
  { mode: 'retail', label: 'Retail Store', caption: 'Grocery, Electronics, General Store' },
  { mode: 'restaurant', label: 'Restaurant', caption: 'Cafe, Restaurant, Food Court' },
  { mode: 'service', label: 'Service Business', caption: 'Consulting, Repairs, IT Services' },
  { mode: 'retail_amc', label: 'Retail + AMC', caption: 'AC, Fridge, Battery stores with service contracts' },
];

export const TAX_RATES: { value: string; label: string }[] = [
  { value: '0', label: '0% (Exempt)' },
  { value: '5', label: '5%' },
  { value: '12', label: '12%' },
  { value: '18', label: '18%' },
  { value: '28', label: '28%' },
];

export function stepsFor(needsAdmin: boolean): StepKey[] {
  return needsAdmin ? ['mode', 'details', 'gst', 'admin', 'done'] : ['mode', 'details', 'gst', 'done'];
}

export function modeLabel(mode: string): string {
  return BUSINESS_MODES.find((m) => m.mode === mode)?.label ?? mode;
}

function businessNameOrDefault(inputs: WizardInputs): string {
  return inputs.businessName || 'My Business';
}

/** The arguments of `setup.provision`: the business and the first administrator. */
export function provisionArgs(inputs: WizardInputs): [BusinessDetails, AdminAccount] {
  const gst = inputs.gstRegistered === true;
  return [
    {
      business_name: businessNameOrDefault(inputs),
      business_phone: inputs.phone,
      business_address: inputs.address,
      business_gstin: gst ? inputs.gstin : '',
      business_state_code: gst ? inputs.stateCode : '',
      business_mode: inputs.businessMode,
    },
    { username: inputs.username, password: inputs.password, full_name: inputs.fullName },
  ];
}

/**
 * Once the administrator exists, the rest of setup is an administrator's to write: the wizard signs the new
 * account in for it (the session travels beside each call) and out again at the end, so the sign-in page follows.
 */
export async function signInForSetup(inputs: WizardInputs): Promise<void> {
  const response = await api.auth.login(inputs.username.trim(), inputs.password);
  if (!response?.success || !response.token) throw response?.error ?? 'Sign-in failed';
  sessionStorage.setItem(SESSION_TOKEN_KEY, response.token);
}

export async function signOutOfSetup(): Promise<void> {
  try {
    await api.auth.logout();
  } finally {
    sessionStorage.removeItem(SESSION_TOKEN_KEY);
  }
}

/** The twelve settings written once setup is confirmed. */
export function settingsToSave(inputs: WizardInputs): SettingsMap {
  const gst = inputs.gstRegistered === true;
  return {
    business_mode: inputs.businessMode,
    business_name: businessNameOrDefault(inputs),
    business_address: inputs.address,
    business_phone: inputs.phone,
    currency_symbol: inputs.currency,
    business_gstin: gst ? inputs.gstin : '',
    business_state_code: gst ? inputs.stateCode : '',
    business_tax_number: gst ? inputs.taxNumber : '',
    gst_enabled: gst ? 'true' : 'false',
    default_tax_rate: gst ? inputs.defaultTaxRate : '0',
    price_includes_gst: gst && inputs.priceIncludesGst ? 'true' : 'false',
    auto_round_off: inputs.autoRoundOff ? 'true' : 'false',
  };
}

/** The lines of the last step's summary, as label and value. */
export function buildSummary(inputs: WizardInputs): [string, string][] {
  const yesNo = (on: boolean) => (on ? 'Yes' : 'No');
  const gst = inputs.gstRegistered === true;
  const rows: [string, string][] = [
    ['Mode:', modeLabel(inputs.businessMode)],
    ['Business:', businessNameOrDefault(inputs)],
  ];
  if (inputs.phone) rows.push(['Phone:', inputs.phone]);
  rows.push(['Currency:', inputs.currency]);
  rows.push(['GST:', gst ? 'Enabled' : 'Disabled']);
  if (gst) {
    if (inputs.gstin) rows.push(['GSTIN:', inputs.gstin]);
    if (inputs.stateCode) rows.push(['State:', `${inputs.stateName} (${inputs.stateCode})`]);
    rows.push(['Default Tax Rate:', `${inputs.defaultTaxRate}%`]);
    rows.push(['Price Includes GST:', yesNo(inputs.priceIncludesGst)]);
  }
  rows.push(['Auto Round-off:', yesNo(inputs.autoRoundOff)]);
  return rows;
}

/** A typed GSTIN, upper-cased, and checked once it has all 15 characters; a longer one is kept whole and refused. */
export function gstinInput(raw: string): Partial<WizardInputs> {
  const gstin = raw.toUpperCase();
  const patch: Partial<WizardInputs> = { gstin, gstinError: '', stateName: '', stateCode: '' };
  patch.gstinError = gstinTooLong(gstin);
  if (gstin.length === GSTIN_LENGTH) {
    const check = validateGstin(gstin);
    if (check.valid) {
      patch.stateName = check.stateName;
      patch.stateCode = check.stateCode;
    } else {
      patch.gstinError = check.error || 'Invalid GSTIN';
    }
  }
  return patch;
}

/** Yes keeps what was typed; No forgets the GSTIN and its state. */
export function gstChoice(registered: boolean): Partial<WizardInputs> {
  if (registered) return { gstRegistered: true };
  return { gstRegistered: false, gstin: '', gstinError: '', stateName: '', stateCode: '' };
}

/** A text over its bound: the step cannot be left forward until it is shorter. */
export function overBoundIn(step: StepKey, inputs: WizardInputs): string {
  if (step === 'gst' && inputs.gstRegistered) return gstinTooLong(inputs.gstin);
  if (step === 'admin') return usernameTooLong(inputs.username.trim());
  return '';
}

/** What a step still lacks before Enter may take the wizard on, in the words the back end would use; '' when nothing. */
export function stepProblem(step: StepKey, inputs: WizardInputs): string {
  const bound = overBoundIn(step, inputs);
  if (bound) return bound;
  if (step === 'gst' && inputs.gstRegistered === null) return 'Choose whether the business is GST registered';
  if (step === 'admin') {
    if (inputs.username.trim() === '') return 'A sign-in name is required';
    if (codePoints(inputs.password) < 8) return 'Password must be at least 8 characters';
  }
  return '';
}
