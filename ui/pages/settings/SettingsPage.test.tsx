import { beforeEach, describe, expect, it, vi } from 'vitest';
import { configure, fireEvent, render, screen, within } from '@testing-library/react';

const mocks = vi.hoisted(() => ({ getAll: vi.fn(), setMultiple: vi.fn(), set: vi.fn(), get: vi.fn() }));
vi.mock('../../api', () => ({ api: { settings: mocks } }));

import { AppSettingsProvider, useAppSettings } from '../../contexts/AppSettingsContext';
import { SettingsPage } from './SettingsPage';

configure({ asyncUtilTimeout: 10_000 });
vi.setConfig({ testTimeout: 60_000 });

const stored = {
  business_name: 'Kirana Corner',
  business_mode: 'retail',
  gst_enabled: 'true',
  business_gstin: '',
  business_state_code: '',
  theme_mode: 'light',
  setup_completed: 'true',
};

function Screen() {
  const { isLoading } = useAppSettings();
  return isLoading ? null : <SettingsPage />;
}

async function open() {
  render(
    <AppSettingsProvider>
      <Screen />
    </AppSettingsProvider>,
  );
  await screen.findByRole('button', { name: 'Save Changes' });
}

const save = () => fireEvent.click(screen.getByRole('button', { name: 'Save Changes' }));
const tab = (name: string) => fireEvent.click(screen.getByRole('tab', { name }));

beforeEach(() => {
  mocks.getAll.mockResolvedValue({ ...stored });
  mocks.setMultiple.mockResolvedValue(null);
});

describe('SettingsPage', () => {
  it('writes only the edited keys and flipped switches', async () => {
    await open();
    fireEvent.change(screen.getByLabelText('Business Name'), { target: { value: 'Kirana Corner & Sons' } });
    tab('Notifications');
    fireEvent.click(within(screen.getByText('Daily Summary').closest('label')!).getByRole('switch'));
    save();
    await screen.findByText('Settings saved');
    expect(mocks.setMultiple).toHaveBeenCalledTimes(1);
    expect(mocks.setMultiple).toHaveBeenCalledWith({
      business_name: 'Kirana Corner & Sons',
      daily_summary_email: 'true',
    });

    // A second save after more edits writes only the newer change.
    tab('Appearance');
    fireEvent.click(screen.getByRole('button', { name: 'Dark' }));
    save();
    await vi.waitFor(() => expect(mocks.setMultiple).toHaveBeenCalledTimes(2));
    expect(mocks.setMultiple).toHaveBeenLastCalledWith({ theme_mode: 'dark' });
  });

  it('takes the state from a typed GSTIN and stores it in capitals', async () => {
    await open();
    tab('GST & Tax');
    expect(screen.getByText('State: Not set')).toBeTruthy();
    fireEvent.change(screen.getByLabelText('GSTIN'), { target: { value: '27aapfu0939f1zv' } });
    expect(screen.getByText('Maharashtra (27)')).toBeTruthy();
    save();
    await screen.findByText('Settings saved');
    expect(mocks.setMultiple).toHaveBeenCalledWith({ business_gstin: '27AAPFU0939F1ZV', business_state_code: '27' });
  });

  it('hides the GST cards while GST is off and keeps the stored GSTIN', async () => {
    mocks.getAll.mockResolvedValue({ ...stored, business_gstin: '29ABCDE1234F1Z5' });
    await open();
    tab('GST & Tax');
    fireEvent.click(screen.getByRole('switch'));
    expect(screen.getByText(/GST is not enabled for this business/)).toBeTruthy();
    expect(screen.queryByLabelText('GSTIN')).toBeNull();
    save();
    await screen.findByText('Settings saved');
    expect(mocks.setMultiple).toHaveBeenCalledWith({ gst_enabled: 'false' });
  });

  it('shows a failed save and keeps the edits for another try', async () => {
    mocks.setMultiple.mockRejectedValueOnce('database is locked');
    await open();
    fireEvent.change(screen.getByLabelText('Phone'), { target: { value: '080 2345 6789' } });
    save();
    await screen.findByText('database is locked');
    expect(screen.queryByText('Settings saved')).toBeNull();
    save();
    await screen.findByText('Settings saved');
    expect(mocks.setMultiple).toHaveBeenLastCalledWith({ business_phone: '080 2345 6789' });
  });
});
