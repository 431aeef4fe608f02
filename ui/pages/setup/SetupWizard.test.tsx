import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { act, cleanup, configure, fireEvent, render, screen, waitFor } from '@testing-library/react';

const calls: string[] = [];
const mocks = vi.hoisted(() => ({
  hasUsers: vi.fn(),
  provision: vi.fn(),
  loadSampleData: vi.fn(),
  getAll: vi.fn(),
  set: vi.fn(),
  setMultiple: vi.fn(),
  login: vi.fn(),
  logout: vi.fn(),
}));

vi.mock('../../api', () => ({
  api: {
    auth: { login: mocks.login, logout: mocks.logout },
    setup: { hasUsers: mocks.hasUsers, provision: mocks.provision, loadSampleData: mocks.loadSampleData },
    settings: { getAll: mocks.getAll, set: mocks.set, setMultiple: mocks.setMultiple },
  },
}));

import { AppSettingsProvider, useAppSettings } from '../../contexts/AppSettingsContext';
import { SetupWizard } from './SetupWizard';

function Probe() {
  const { isSetupComplete, isLoading } = useAppSettings();
  if (isLoading) return null;
  return isSetupComplete ? <div>setup complete</div> : <SetupWizard />;
}

function record(name: string, impl: (...args: unknown[]) => unknown = () => null) {
  return (...args: unknown[]) => {
    calls.push(name);
    return Promise.resolve().then(() => impl(...args));
  };
}

// Rendering MUI in jsdom is slow on a busy machine; the waits are about order, not speed.
configure({ asyncUtilTimeout: 10_000 });
vi.setConfig({ testTimeout: 60_000 });

beforeEach(() => {
  calls.length = 0;
  mocks.hasUsers.mockImplementation(record('hasUsers', () => false));
  mocks.provision.mockImplementation(record('provision'));
  mocks.loadSampleData.mockImplementation(record('loadSampleData'));
  mocks.getAll.mockImplementation(() => Promise.resolve({ setup_completed: 'false', business_name: '' }));
  mocks.set.mockImplementation(record('set'));
  mocks.setMultiple.mockImplementation(record('setMultiple'));
  mocks.login.mockImplementation(record('login', () => ({ success: true, token: 'setup-token', user: null, error: null })));
  mocks.logout.mockImplementation(record('logout'));
  sessionStorage.clear();
});

afterEach(cleanup);

const click = (name: string | RegExp) => fireEvent.click(screen.getByRole('button', { name }));
const type = (label: string | RegExp, value: string) =>
  fireEvent.change(screen.getByLabelText(label), { target: { value } });

async function open() {
  render(
    <AppSettingsProvider>
      <Probe />
    </AppSettingsProvider>,
  );
  await screen.findByText('What type of business are you?');
  await waitFor(() => expect(mocks.hasUsers).toHaveBeenCalledTimes(1));
}

async function toLastStep({ gst, admin = true }: { gst: 'Yes' | 'No'; admin?: boolean }) {
  click(/Restaurant/);
  click('Next');
  type('Business Name', '');
  type('Phone', '98450 12345');
  click('Next');
  const next = screen.getByRole('button', { name: 'Next' });
  expect(next).toHaveProperty('disabled', true);
  click(new RegExp(`^${gst}`));
  click('Next');
  if (admin) {
    type('Full Name', 'Asha Rao');
    type('Username', 'asha');
    type('Password', 'secret-pass');
    click('Next');
  }
  await screen.findByText("You're all set!");
}

describe('SetupWizard', () => {
  it('provisions, saves the settings and completes, in that order', async () => {
    await open();
    click(/Restaurant/);
    click('Next');
    type('Business Name', 'Spice Route');
    type('Address', '4 Park St');
    click('Next');
    click(/^Yes/);
    type(/GSTIN/, '29abcde1234f1z5');
    expect(screen.getByLabelText(/GSTIN/)).toHaveProperty('value', '29ABCDE1234F1Z5');
    expect(screen.getByText('State: Karnataka (29)')).toBeTruthy();
    expect(screen.getByText(/GSTIN validated\. Place of supply:/)).toBeTruthy();
    fireEvent.click(screen.getByLabelText(/Price Includes GST/));
    click('Next');
    expect(screen.getByText('Administrator', { selector: 'h6' })).toBeTruthy();
    type('Full Name', 'Asha Rao');
    type('Username', ' asha ');
    type('Password', 'secret-pass');
    click('Next');

    expect(screen.getByText('Karnataka (29)')).toBeTruthy();
    expect(screen.getByText('18%')).toBeTruthy();
    click('Get Started');
    await screen.findByText('setup complete');

    // Once the administrator exists, the rest is written as them; signed out again at the end.
    await waitFor(() => expect(calls).toEqual(['hasUsers', 'provision', 'login', 'setMultiple', 'set', 'logout']));
    expect(mocks.login).toHaveBeenCalledWith('asha', 'secret-pass');
    expect(sessionStorage.getItem('pos_token')).toBeNull();
    expect(mocks.provision).toHaveBeenCalledWith(
      {
        business_name: 'Spice Route',
        business_phone: '',
        business_address: '4 Park St',
        business_gstin: '29ABCDE1234F1Z5',
        business_state_code: '29',
        business_mode: 'restaurant',
      },
      { username: ' asha ', password: 'secret-pass', full_name: 'Asha Rao' },
    );
    expect(mocks.setMultiple).toHaveBeenCalledWith({
      business_mode: 'restaurant',
      business_name: 'Spice Route',
      business_address: '4 Park St',
      business_phone: '',
      currency_symbol: '\u20B9',
      business_gstin: '29ABCDE1234F1Z5',
      business_state_code: '29',
      business_tax_number: '',
      gst_enabled: 'true',
      default_tax_rate: '18',
      price_includes_gst: 'true',
      auto_round_off: 'true',
    });
    expect(mocks.set).toHaveBeenCalledWith('setup_completed', 'true');
  });

  it('shows the check message of an invalid GSTIN and stores it as typed', async () => {
    await open();
    click('Next');
    click('Next');
    click(/^Yes/);
    type(/GSTIN/, '25PQRSX5678K1Z4');
    expect(screen.getByText('Invalid state code: 25')).toBeTruthy();
    type(/GSTIN/, '27PQRSX');
    expect(screen.getByText('Format: 2-digit state code + 13 characters')).toBeTruthy();
    click('Next');
    click('Next');
    click('Get Started');
    await screen.findByText('setup complete');
    expect(mocks.setMultiple.mock.calls[0][0]).toMatchObject({
      business_gstin: '27PQRSX',
      business_state_code: '',
      gst_enabled: 'true',
    });
  });

  it('without GST stores it switched off and names the business My Business', async () => {
    await open();
    await toLastStep({ gst: 'No' });
    expect(screen.getByText('My Business')).toBeTruthy();
    expect(screen.getByText('Disabled')).toBeTruthy();
    expect(screen.queryByText('Default Tax Rate:')).toBeNull();
    click('Get Started');
    await screen.findByText('setup complete');
    expect(mocks.setMultiple.mock.calls[0][0]).toMatchObject({
      business_name: 'My Business',
      business_gstin: '',
      business_state_code: '',
      business_tax_number: '',
      gst_enabled: 'false',
      default_tax_rate: '0',
      price_includes_gst: 'false',
      auto_round_off: 'true',
    });
    expect(mocks.provision.mock.calls[0][0]).toMatchObject({ business_name: 'My Business', business_gstin: '' });
  });

  it('skips the account step once an active account exists', async () => {
    mocks.hasUsers.mockImplementation(record('hasUsers', () => true));
    await open();
    await waitFor(() => expect(screen.queryByText('Administrator')).toBeNull());
    expect(screen.getAllByText(/Business Type|Business Details|GST Registration|Done/)).toHaveLength(4);
    await toLastStep({ gst: 'No', admin: false });
    click('Get Started');
    await screen.findByText('setup complete');
    expect(mocks.provision).not.toHaveBeenCalled();
  });

  it('shows a refused account on the last step and completes once corrected', async () => {
    mocks.provision.mockImplementationOnce(() => Promise.reject('Password must be at least 8 characters'));
    await open();
    await toLastStep({ gst: 'No' });
    click('Get Started');
    await screen.findByText('Password must be at least 8 characters');
    expect(mocks.setMultiple).not.toHaveBeenCalled();
    expect(screen.getByText("You're all set!")).toBeTruthy();

    click('Back');
    type('Password', 'longer-password');
    click('Next');
    click('Get Started');
    await screen.findByText('setup complete');
    expect(mocks.provision).toHaveBeenCalledTimes(2);
  });

  it('stays incomplete when the sample data is refused, and completes without it', async () => {
    mocks.loadSampleData.mockImplementationOnce(() =>
      Promise.reject('This computer already has products or sales. Sample data can only be loaded into an empty system.'),
    );
    await open();
    await toLastStep({ gst: 'No' });
    fireEvent.click(screen.getByLabelText(/Load sample products and customers/));
    click('Get Started');
    await screen.findByText(/Sample data can only be loaded into an empty system\./);
    expect(mocks.set).not.toHaveBeenCalled();

    fireEvent.click(screen.getByLabelText(/Load sample products and customers/));
    click('Get Started');
    await screen.findByText('setup complete');
    expect(mocks.loadSampleData).toHaveBeenCalledTimes(1);
  });

  it('shows a failed settings write instead of dropping it', async () => {
    mocks.setMultiple.mockImplementationOnce(() => Promise.reject('database is locked'));
    await open();
    await toLastStep({ gst: 'No' });
    click('Get Started');
    await screen.findByText('database is locked');
    expect(mocks.set).not.toHaveBeenCalled();

    // The retry finds the account made: it signs in again and goes on.
    click('Get Started');
    await screen.findByText('setup complete');
    expect(mocks.provision).toHaveBeenCalledTimes(1);
    expect(mocks.login).toHaveBeenCalledTimes(2);
  });

  it('stops before the settings when the new account cannot sign in', async () => {
    mocks.login.mockImplementationOnce(() => Promise.resolve({ success: false, token: null, user: null, error: 'Invalid password' }));
    await open();
    await toLastStep({ gst: 'No' });
    click('Get Started');
    await screen.findByText('Invalid password');
    expect(mocks.setMultiple).not.toHaveBeenCalled();
    expect(sessionStorage.getItem('pos_token')).toBeNull();
  });

  it('runs Get Started once however often it is clicked', async () => {
    let release: () => void = () => {};
    mocks.provision.mockImplementation(() => new Promise<void>((resolve) => (release = resolve)));
    await open();
    await toLastStep({ gst: 'No' });
    const button = screen.getByRole('button', { name: 'Get Started' });
    fireEvent.click(button);
    fireEvent.click(button);
    expect(button).toHaveProperty('disabled', true);
    expect(screen.getByRole('progressbar')).toBeTruthy();
    await act(async () => release());
    await screen.findByText('setup complete');
    expect(mocks.provision).toHaveBeenCalledTimes(1);
  });

  it('fills empty inputs from stored business details', async () => {
    mocks.getAll.mockImplementation(() =>
      Promise.resolve({ setup_completed: 'false', business_name: 'Stored Name', business_phone: '080 1234' }),
    );
    await open();
    click('Next');
    expect(screen.getByLabelText('Business Name')).toHaveProperty('value', 'Stored Name');
    expect(screen.getByLabelText('Phone')).toHaveProperty('value', '080 1234');
    expect(screen.getByLabelText('Address')).toHaveProperty('value', '');
  });
});
