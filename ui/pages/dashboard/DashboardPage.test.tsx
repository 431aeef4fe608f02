import { render, screen, waitFor } from '@testing-library/react';
import { afterEach, describe, expect, it } from 'vitest';
import { AppSettingsProvider } from '../../contexts/AppSettingsContext';
import { installFakeBackend, type FakeBackend, type FakeHandler } from '../../testing/fakeBackend';
import { DashboardPage } from './DashboardPage';

let backend: FakeBackend;

afterEach(() => backend.remove());

function start(handlers: Record<string, FakeHandler>, mode = 'retail') {
  backend = installFakeBackend({
    inventory_get_low_stock: () => [{}, {}],
    customers_get_all: () => [{}, {}, {}],
    settings_set: () => null,
    ...handlers,
  });
  render(
    <AppSettingsProvider loaded={{ currency_symbol: '₹', business_mode: mode }}>
      <DashboardPage />
    </AppSettingsProvider>,
  );
}

const value = (label: string) => document.querySelector(`[data-label="${label}"]`)?.textContent;

describe('dashboard loads', () => {
  it('shows "..." and no breakdown until the summary arrives; failed or odd lists count as 0', async () => {
    let answer: (summary: unknown) => void = () => undefined;
    start(
      {
        reports_daily_summary: () => new Promise((resolve) => (answer = resolve)),
        sales_returns_get_all: () => [{}, {}],
        purchase_returns_get_all: () => ({ not: 'a list' }),
        amc_get_all: () => {
          throw 'Not allowed';
        },
        parties_get_all: () => [
          { id: 1, name: 'Anand', type: 'customer', total_sales: 900, total_purchases: 100 },
          { id: 2, name: 'Bala', type: 'vendor', total_sales: 0, total_purchases: 250.5 },
        ],
      },
      'restaurant',
    );
    screen.getByText("Welcome back! Here's an overview of your restaurant.");
    await waitFor(() => expect(value('Customers')).toBe('3'));
    expect(value('Low Stock Items')).toBe('2');
    await waitFor(() => expect(value('Receivables')).toBe('₹800.00'));
    expect(value('Payables')).toBe('₹250.50');
    expect(value('Total Returns')).toBe('2');
    expect(value('Active AMCs')).toBe('0');
    expect(value("Today's Sales")).toBe('...');
    expect(value('Total Orders')).toBe('...');
    expect(screen.queryByText('Payment Breakdown')).toBeNull();

    answer({
      total_orders: 3,
      total_sales: 1250,
      average_order: 416.6666,
      total_tax: 90,
      total_discount: 5,
      cash_sales: 1000,
      card_sales: 0,
      upi_sales: 200,
    });
    await screen.findByText('Payment Breakdown');
    expect(value("Today's Sales")).toBe('₹1250.00');
    expect(value('Total Orders')).toBe('3');
    screen.getByText('₹416.67');
    expect(backend.callsOf('reports_top_products')[0]).toMatchObject({ limit: 5 });
    expect(backend.callsOf('amc_get_all')[0]).toEqual({ filters: { status: 'active' } });
  });
});
