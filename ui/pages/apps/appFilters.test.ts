import { describe, expect, it } from 'vitest';
import type { AppIntegration } from '../../api';
import { appCount, filterApps, statusCounts, type AppFilter } from './appFilters';

const app = (id: string, name: string, category: string, is_connected = false, description = ''): AppIntegration => ({
  id,
  name,
  description,
  icon: category,
  category,
  is_connected,
  connected_at: is_connected ? '2024-05-01 10:00:00' : null,
});

const catalogue = [
  app('stripe', 'Stripe', 'payment', true),
  app('payu', 'PayU', 'payment'),
  app('razorpay', 'Razorpay', 'payment'),
  app('phonepe', 'PhonePe Business', 'payment', false, 'Accept UPI payments through PhonePe Business.'),
  app('tally', 'Tally', 'accounting', true),
  app('zoho-books', 'Zoho Books', 'accounting'),
  app('mixpanel', 'mixpanel', 'analytics'),
];

const all: AppFilter = { status: 'all', category: 'all', search: '' };
const names = (list: AppIntegration[]) => list.map((a) => a.name);

describe('filterApps', () => {
  it('searches names only, ignoring case', () => {
    expect(names(filterApps(catalogue, { ...all, search: 'pay' }))).toEqual(['PayU', 'Razorpay']);
    expect(names(filterApps(catalogue, { ...all, search: 'PAYMENTS' }))).toEqual([]);
  });

  it('combines status and category and sorts by name in locale order', () => {
    expect(names(filterApps(catalogue, all))).toEqual([
      'mixpanel', 'PayU', 'PhonePe Business', 'Razorpay', 'Stripe', 'Tally', 'Zoho Books',
    ]);
    expect(names(filterApps(catalogue, { ...all, status: 'connected' }))).toEqual(['Stripe', 'Tally']);
    expect(names(filterApps(catalogue, { ...all, status: 'not_connected', category: 'accounting' }))).toEqual([
      'Zoho Books',
    ]);
    expect(filterApps(catalogue, { ...all, category: 'shipping' })).toEqual([]);
  });

  it('does not reorder the list it was given', () => {
    const before = names(catalogue);
    filterApps(catalogue, all);
    expect(names(catalogue)).toEqual(before);
  });
});

describe('statusCounts and appCount', () => {
  it('counts the whole list', () => {
    expect(statusCounts(catalogue)).toEqual({ all: 7, connected: 2, not_connected: 5 });
    expect(statusCounts([])).toEqual({ all: 0, connected: 0, not_connected: 0 });
  });
  it('uses the singular only for one', () => {
    expect([appCount(0), appCount(1), appCount(15)]).toEqual(['0 apps', '1 app', '15 apps']);
  });
});
