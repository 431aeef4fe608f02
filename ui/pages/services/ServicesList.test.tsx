import { fireEvent, render, screen, waitFor, within } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { Service } from '../../api';
import { AppSettingsProvider } from '../../contexts/AppSettingsContext';
import { installFakeBackend, type FakeBackend } from '../../testing/fakeBackend';
import { ServicesList } from './ServicesList';
import { ServiceCategoriesPanel } from './ServiceCategoriesPanel';

const refill: Service = {
  id: 7,
  name: 'AC gas refill',
  category_id: 9, // a category deleted since
  category_name: 'Old repairs',
  sac_code: '998714',
  rate: 1499,
  unit: 'visit',
  gst_rate: 18,
  status: 'discontinued',
  description: '',
  is_active: true,
  created_at: '',
  updated_at: '',
};
const cleaning = { id: 3, name: 'Cleaning', description: '', color: '', sort_order: 1, is_active: true };

let backend: FakeBackend;

beforeEach(() => {
  backend = installFakeBackend({
    settings_get_all: () => ({ setup_completed: 'true', currency_symbol: '₹' }),
    service_categories_get_all: () => [cleaning],
    services_get_all: () => [refill],
    services_update: () => null,
  });
});

afterEach(() => {
  backend.remove();
  vi.restoreAllMocks();
});

describe('services list', () => {
  it('sends the category as a number, and no category for All Categories', async () => {
    render(
      <AppSettingsProvider>
        <ServicesList />
      </AppSettingsProvider>,
    );
    await screen.findByText('AC gas refill');
    expect(backend.callsOf('services_get_all')[0]).toEqual({ filters: {} });
    expect(screen.getByText('1 service')).toBeTruthy();

    fireEvent.mouseDown(screen.getByRole('combobox', { name: 'Category' }));
    fireEvent.click(await screen.findByRole('option', { name: 'Cleaning' }));
    await waitFor(() => expect(backend.callsOf('services_get_all').at(-1)).toEqual({ filters: { category_id: 3 } }));
    fireEvent.mouseDown(screen.getByRole('combobox', { name: 'Category' }));
    fireEvent.click(await screen.findByRole('option', { name: 'All Categories' }));
    await waitFor(() => expect(backend.callsOf('services_get_all').at(-1)).toEqual({ filters: {} }));
  });

  it('saves a service whose category was deleted with that category unchanged', async () => {
    render(
      <AppSettingsProvider>
        <ServicesList />
      </AppSettingsProvider>,
    );
    fireEvent.click(await screen.findByRole('button', { name: 'Edit AC gas refill' }));
    const dialog = await screen.findByRole('dialog');
    expect(within(dialog).getByRole('combobox', { name: 'Category' }).textContent).toBe('None');
    fireEvent.change(within(dialog).getByLabelText(/^Rate/), { target: { value: '1599' } });
    fireEvent.click(within(dialog).getByRole('button', { name: 'Update' }));
    await waitFor(() => expect(backend.callsOf('services_update')).toHaveLength(1));
    expect(backend.callsOf('services_update')[0]).toEqual({
      id: 7,
      data: {
        name: 'AC gas refill',
        sac_code: '998714',
        category_id: 9,
        rate: 1599,
        unit: 'visit',
        gst_rate: 18,
        description: null,
        status: 'discontinued',
      },
    });
  });
});

describe('service categories panel', () => {
  it('shows a refused deletion and keeps the category', async () => {
    backend.set('services_get_all', () => [{ ...refill, category_id: 3 }, { ...refill, id: 8, category_id: 3 }]);
    backend.set('service_categories_delete', () => {
      throw 'This category is used by 2 service(s). Move or remove them first.';
    });
    render(
      <AppSettingsProvider>
        <ServiceCategoriesPanel />
      </AppSettingsProvider>,
    );
    await screen.findByText('2 services');
    fireEvent.click(screen.getByRole('button', { name: 'Delete Cleaning' }));
    fireEvent.click(within(await screen.findByRole('dialog')).getByRole('button', { name: 'Delete' }));
    await screen.findByText('This category is used by 2 service(s). Move or remove them first.');
    expect(screen.getByText('Cleaning')).toBeTruthy();
    expect(screen.getByRole('dialog')).toBeTruthy();
  });
});
