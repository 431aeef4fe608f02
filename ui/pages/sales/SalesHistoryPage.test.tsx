import { fireEvent, render, screen, waitFor, within } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { MemoryRouter } from 'react-router-dom';
import type { Sale, SalesReturnSummary } from '../../api';
import { AppSettingsProvider } from '../../contexts/AppSettingsContext';
import { AuthProvider } from '../../contexts/AuthContext';
import { installFakeBackend, type FakeBackend } from '../../testing/fakeBackend';
import { localMinute } from '../../lib/localTime';
import { SalesHistoryPage } from './SalesHistoryPage';

const cashier = { id: 3, username: 'ravi', full_name: 'Ravi', role: 'cashier', is_active: true };

const sale = (id: number, status: string, total: number, customer_name: string | null = null): Sale => ({
  id, invoice_number: `INV-20260314-000${id}`, order_type: 'standard', table_id: null, customer_id: null, customer_name,
  user_id: 3, user_name: 'Ravi', subtotal: total, tax_amount: 0, total, payment_method: 'upi',
  payment_status: 'completed', status, notes: null, created_at: `2026-03-14 10:0${id}:30`,
});

const aReturn: SalesReturnSummary = {
  cess_amount: 0, customer_state_code: null, is_interstate: false, created_at: '2026-02-01 09:15:44', customer_gstin: '29AAAAA0000A1Z5', customer_name: 'Meena', id: 1,
  invoice_number: 'INV-20260131-0001', items: [
    { line_total: 80, product_id: 1, product_name: 'Tea', quantity: 1, sale_item_id: 4, tax_amount: 14.4, unit_price: 100 },
  ], reason: null, return_number: 'CN-20260201-0001', sale_id: 9, status: 'completed', subtotal: 80, tax_amount: 14.4,
  total: 94.4, user_name: null,
};

let backend: FakeBackend;

beforeEach(() => {
  sessionStorage.setItem('pos_token', 'tok');
  backend = installFakeBackend({
    settings_get_all: () => ({ setup_completed: 'true', currency_symbol: '₹', business_name: 'Kiran Stores' }),
    auth_get_session: ({ token }) => ({ success: true, user: cashier, token, error: null }),
    sales_get_all: () => [sale(3, 'held', 40), sale(2, 'cancelled', 500), sale(1, 'completed', 118.5)],
    sales_returns_get_all: () => [],
    sales_get_by_id: () => null,
    sales_export_data: () => [],
  });
});

afterEach(() => {
  vi.useRealTimers();
  backend.remove();
  sessionStorage.clear();
  vi.restoreAllMocks();
});

function renderPage() {
  render(
    <AppSettingsProvider>
      <AuthProvider>
        <MemoryRouter>
          <SalesHistoryPage />
        </MemoryRouter>
      </AuthProvider>
    </AppSettingsProvider>,
  );
}

const rowOf = (text: string) => screen.getByText(text).closest('tr') as HTMLElement;

describe('sales history', { timeout: 20_000 }, () => {
  it('lists the last eight days, counts every sale and leaves cancelled ones out of the total', async () => {
    // A fixed clock: a run that crosses midnight would otherwise see two different todays.
    vi.useFakeTimers({ toFake: ['Date'] });
    vi.setSystemTime(new Date(2026, 2, 14, 12, 0));
    renderPage();
    await screen.findByText('INV-20260314-0001');
    expect(backend.callsOf('sales_get_all')[0]).toEqual({ from: '2026-03-07', to: '2026-03-14', status: null, limit: 500 });
    expect(screen.getByText('3 invoices')).toBeTruthy();
    expect(screen.getByText('Total: ₹158.50')).toBeTruthy();
    expect(screen.queryByText(/^Returns:/)).toBeNull();
    expect(screen.getAllByRole('tab').map((t) => t.textContent)).toEqual(['Sales (3)', 'Sales Returns (0)', 'Credit Notes (0)']);

    const held = rowOf('INV-20260314-0003');
    expect(within(held).getByText('Walk-in')).toBeTruthy();
    expect(within(held).queryByRole('button', { name: 'Sales Return' })).toBeNull();
    expect(within(rowOf('INV-20260314-0002')).getByText('cancelled').closest('.MuiChip-colorError')).not.toBeNull();
    expect(within(rowOf('INV-20260314-0001')).getByRole('button', { name: 'Sales Return' })).toBeTruthy();
    expect(within(rowOf('INV-20260314-0001')).getByText('2026-03-14 10:01')).toBeTruthy();

    fireEvent.click(screen.getByRole('tab', { name: 'Sales Returns (0)' }));
    expect(screen.getByText('No sales returns')).toBeTruthy();
    fireEvent.click(screen.getByRole('tab', { name: 'Credit Notes (0)' }));
    expect(screen.getByText('No credit notes')).toBeTruthy();
  });

  it('reloads when a date changes, and sends a cleared date as null', async () => {
    renderPage();
    await screen.findByText('INV-20260314-0001');
    fireEvent.change(screen.getByLabelText('From'), { target: { value: '' } });
    await waitFor(() => expect(backend.callsOf('sales_get_all')).toHaveLength(2));
    expect(backend.callsOf('sales_get_all')[1].from).toBeNull();
  });

  it('does nothing when a sale no longer reads', async () => {
    renderPage();
    await screen.findByText('INV-20260314-0001');
    fireEvent.click(within(rowOf('INV-20260314-0001')).getByRole('button', { name: 'Print Receipt' }));
    fireEvent.click(within(rowOf('INV-20260314-0001')).getByRole('button', { name: 'View Invoice' }));
    await waitFor(() => expect(backend.callsOf('sales_get_by_id')).toHaveLength(2));
    expect(screen.queryByRole('dialog')).toBeNull();
  });

  it('lists returns outside the dates, and prints a credit note from the detail dialog', async () => {
    backend.set('sales_returns_get_all', () => [aReturn]);
    renderPage();
    await screen.findByText('Returns: ₹94.40');
    fireEvent.click(screen.getByRole('tab', { name: 'Sales Returns (1)' }));
    const row = rowOf('CN-20260201-0001');
    expect(Array.from(row.children).slice(0, 8).map((c) => c.textContent)).toEqual([
      'CN-20260201-0001', 'INV-20260131-0001', '2026-02-01 09:15', 'Meena', '−94.40', '-', 'completed', '-',
    ]);
    fireEvent.click(within(row).getByRole('button', { name: 'View Detail' }));
    const detail = screen.getByRole('dialog');
    expect(within(detail).getByText('Customer GSTIN')).toBeTruthy();
    expect(within(detail).getAllByRole('row')[1].lastElementChild?.textContent).toBe('94.40');
    fireEvent.click(within(detail).getAllByRole('button', { name: 'Print Credit Note' })[1]);

    const note = await screen.findByTestId('credit-note-preview');
    expect(screen.getAllByRole('dialog')).toHaveLength(1);
    const text = note.textContent ?? '';
    expect(text).toContain('CN No: CN-20260201-0001');
    expect(text).toContain(localMinute('2026-02-01 09:15:44'));
    expect(text).toContain('Customer: Meena');
    expect(text).not.toContain('Reason:');
    expect(text).toContain('REFUND TOTAL₹94.40');
  });

  it('exports the range as CSV under its file name', async () => {
    backend.set('sales_export_data', () => [
      { billed_by: 'Ravi', cess: 0, cgst: 0, customer_gstin: null, customer_name: '=1+1', date: '2026-03-14 10:01:30',
        discount: 0, id: 1, igst: 0, invoice_number: 'INV-1', order_type: 'standard', payment_method: 'upi', sgst: 0,
        status: 'completed', subtotal: 118.5, tax_amount: 0, total: 118.5 },
    ]);
    const blobs: Blob[] = [];
    const names: string[] = [];
    // The test DOM has no object addresses: stand in for them and keep what they were made of.
    Object.assign(URL, {
      createObjectURL: (blob: Blob) => {
        blobs.push(blob);
        return 'blob:x';
      },
      revokeObjectURL: () => {},
    });
    vi.spyOn(HTMLAnchorElement.prototype, 'click').mockImplementation(function (this: HTMLAnchorElement) {
      names.push(this.download);
    });
    renderPage();
    await screen.findByText('INV-20260314-0001');
    fireEvent.click(screen.getByRole('button', { name: 'Export' }));
    fireEvent.click(screen.getByRole('menuitem', { name: 'Export as CSV (Excel)' }));
    await waitFor(() => expect(names).toHaveLength(1));
    const { from, to } = backend.callsOf('sales_export_data')[0] as { from: string; to: string };
    expect(names[0]).toBe(`sales_${from}_to_${to}.csv`);
    expect(blobs[0].type).toBe('text/csv');
    const text = await new Promise<string>((resolve) => {
      const reader = new FileReader();
      reader.onload = () => resolve(String(reader.result));
      reader.readAsText(blobs[0]);
    });
    expect(text.split('\n')[1]).toBe(
      '"INV-1","2026-03-14 10:01:30","\'=1+1","","Ravi","118.5","0","0","0","0","0","0","118.5","upi","completed"',
    );
    expect(screen.queryByRole('menu')).toBeNull();
  });
});
