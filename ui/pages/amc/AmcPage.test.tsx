import { fireEvent, render, screen, waitFor, within } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { AmcContract } from '../../api';
import { AppSettingsProvider } from '../../contexts/AppSettingsContext';
import { localDay } from '../../lib/localTime';
import { installFakeBackend, type FakeBackend } from '../../testing/fakeBackend';
import { AmcPage } from './AmcPage';
import { addYears } from './escalation';

const today = localDay();

// Flat rate, escalation on; its party has been deleted since.
const flat: AmcContract = {
  id: 11,
  party_id: 42,
  party_name: 'Gone Traders',
  product_service_name: 'Inverter battery',
  service_id: null,
  contact_number: '',
  start_date: addYears(today, -1),
  end_date: addYears(today, 1),
  renewal_date: null,
  amount: 5000,
  escalation_enabled: true,
  escalation_rate: 0,
  contract_years: 2,
  status: 'active',
  notes: '',
  created_at: '',
  updated_at: '',
};

let backend: FakeBackend;

beforeEach(() => {
  backend = installFakeBackend({
    settings_get_all: () => ({ setup_completed: 'true', currency_symbol: '₹' }),
    amc_get_all: () => [flat],
    parties_get_all: () => [{ id: 1, name: 'Acme', mobile: '98450' }],
    services_get_all: () => [],
    amc_update: () => null,
  });
});

afterEach(() => {
  backend.remove();
  vi.restoreAllMocks();
});

function renderPage() {
  render(
    <AppSettingsProvider>
      <AmcPage />
    </AppSettingsProvider>,
  );
}

describe('maintenance contracts page', () => {
  it('keeps a 0 % escalation and a deleted party when an edit is saved', async () => {
    renderPage();
    const row = (await screen.findByText('Gone Traders')).closest('tr')!;
    expect(within(row).getByText('0% / yr')).toBeTruthy();
    // 5,000 a year for two years at 0 %.
    expect(within(row).getByText('10,000.00')).toBeTruthy();

    fireEvent.click(within(row).getByRole('button', { name: 'Edit Gone Traders' }));
    const dialog = await screen.findByRole('dialog');
    expect((within(dialog).getByLabelText('Escalation Rate') as HTMLInputElement).value).toBe('0');
    expect((within(dialog).getByRole('combobox', { name: /^Party/ }) as HTMLInputElement).value).toBe('');
    fireEvent.click(within(dialog).getByRole('button', { name: 'Update' }));

    await waitFor(() => expect(backend.callsOf('amc_update')).toHaveLength(1));
    expect(backend.callsOf('amc_update')[0]).toMatchObject({
      id: 11,
      data: { party_id: 42, escalation_enabled: true, escalation_rate: 0, contract_years: 2, amount: 5000 },
    });
  });

  it('refuses an end date that is not after the start date', async () => {
    const alert = vi.spyOn(window, 'alert').mockImplementation(() => {});
    renderPage();
    fireEvent.click(await screen.findByRole('button', { name: 'Edit Gone Traders' }));
    const dialog = await screen.findByRole('dialog');
    fireEvent.change(within(dialog).getByLabelText(/^End Date/), { target: { value: flat.start_date.split('-').reverse().join('/') } });
    fireEvent.click(within(dialog).getByRole('button', { name: 'Update' }));
    expect(alert).toHaveBeenCalledWith('End date must be after start date.');
    expect(backend.callsOf('amc_update')).toHaveLength(0);
    expect(screen.getByRole('dialog')).toBeTruthy();
  });
});
