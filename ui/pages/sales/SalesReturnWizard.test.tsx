import { fireEvent, render, screen, waitFor, within } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { useState } from 'react';
import type { Sale, SaleDetail, SaleDetailItem } from '../../api';
import { AppSettingsProvider } from '../../contexts/AppSettingsContext';
import { AuthProvider } from '../../contexts/AuthContext';
import { installFakeBackend, type FakeBackend } from '../../testing/fakeBackend';
import type { ReturnCompletion } from './salesHistory';
import { SalesReturnWizard } from './SalesReturnWizard';

const cashier = { id: 3, username: 'ravi', full_name: 'Ravi', role: 'cashier', is_active: true };

const item = (over: Partial<SaleDetailItem>): SaleDetailItem => ({
  cess_amount: 0, cess_rate: 0, cgst_amount: 27, discount: 0, gst_rate: 18, hsn_code: '0902', id: 11,
  igst_amount: 0, item_code: null, line_total: 354, notes: null, product_id: 1, product_name: 'Tea', quantity: 3,
  returned_qty: 0, sgst_amount: 27, taxable_amount: 300, unit: null, unit_price: 100, ...over,
});

const detail: SaleDetail = {
  cess_amount: 0, cgst_amount: 27, created_at: '2026-03-14 10:00:00', customer_address: null, customer_gstin: null, customer_id: null,
  customer_name: null, customer_state_code: null, discount_amount: 0, discount_type: null, id: 5, igst_amount: 0,
  invoice_number: 'INV-20260314-0001', is_interstate: false,
  items: [item({}), item({ id: 12, product_id: 2, product_name: 'Sugar', quantity: 1, taxable_amount: 45, cgst_amount: 1.13, sgst_amount: 1.13 })],
  notes: null, order_type: 'standard', payment_method: 'cash', payment_status: 'completed', sgst_amount: 27,
  status: 'completed', subtotal: 345, tax_amount: 56.26, total: 401, user_name: 'Ravi',
};

const listed = (id: number, invoice_number: string, customer_name: string | null) =>
  ({ id, invoice_number, customer_name, created_at: '2026-03-14 10:00:00', total: 401, status: 'completed' }) as Sale;

let backend: FakeBackend;

beforeEach(() => {
  sessionStorage.setItem('pos_token', 'tok');
  backend = installFakeBackend({
    settings_get_all: () => ({ setup_completed: 'true', currency_symbol: '₹' }),
    auth_get_session: ({ token }) => ({ success: true, user: cashier, token, error: null }),
    sales_get_all: () => [listed(5, 'INV-20260314-0001', null), listed(6, 'INV-20260314-0002', 'Meena Traders')],
    sales_get_by_id: ({ id }) => (id === 5 ? detail : null),
    sales_returns_create: () => ({
      id: 1, invoice_number: 'INV-20260314-0001', return_number: 'CN-20260314-0001', subtotal: 100, tax_amount: 18, total: 118,
    }),
  });
});

afterEach(() => {
  backend.remove();
  sessionStorage.clear();
});

function Harness({ saleId, onComplete }: { saleId: number | null; onComplete: (c: ReturnCompletion) => void }) {
  const [open, setOpen] = useState(true);
  return (
    <>
      <button onClick={() => setOpen(true)}>reopen</button>
      <SalesReturnWizard
        open={open}
        preselectedSaleId={saleId}
        onClose={() => setOpen(false)}
        onComplete={(c) => {
          setOpen(false);
          onComplete(c);
        }}
      />
    </>
  );
}

function renderWizard(saleId: number | null, onComplete = vi.fn()) {
  render(
    <AppSettingsProvider>
      <AuthProvider>
        <Harness saleId={saleId} onComplete={onComplete} />
      </AuthProvider>
    </AppSettingsProvider>,
  );
  return onComplete;
}

const dialog = () => screen.getByRole('dialog');
const button = (name: string) => within(dialog()).getByRole('button', { name });
const disabled = (el: HTMLElement) => el.hasAttribute('disabled');

async function toReview() {
  await within(dialog()).findByText(/Select items to return from Invoice/);
  fireEvent.change(within(dialog()).getByLabelText('Return quantity of Tea'), { target: { value: '1' } });
  fireEvent.click(within(dialog()).getByLabelText('Return Sugar'));
  fireEvent.click(button('Next'));
  expect(disabled(button('Next'))).toBe(true);
  fireEvent.click(within(dialog()).getByText('Damaged'));
  fireEvent.click(button('Next'));
}

describe('sales return wizard', { timeout: 20_000 }, () => {
  it('opens a chosen sale at its items, every line selected in full; Back shows an empty list', async () => {
    renderWizard(5);
    await within(dialog()).findByText(/Select items to return from Invoice/);
    const qty = within(dialog()).getAllByRole('spinbutton') as HTMLInputElement[];
    expect(qty.map((q) => q.value)).toEqual(['3', '1']);
    fireEvent.change(qty[0], { target: { value: '5' } });
    expect(qty[0].value).toBe('3');
    fireEvent.change(qty[0], { target: { value: '-1' } });
    expect(qty[0].value).toBe('0');

    fireEvent.click(within(dialog()).getByLabelText('Return Sugar'));
    expect(disabled(button('Next'))).toBe(true);
    fireEvent.click(button('Back'));
    expect(within(dialog()).getByText('Search for a completed sale to return items from')).toBeTruthy();
    expect(backend.callsOf('sales_get_all')).toEqual([]);
  });

  it('searches the newest 50 completed sales ignoring case, then takes the picked one', async () => {
    renderWizard(null);
    await within(dialog()).findByText('INV-20260314-0002');
    expect(backend.callsOf('sales_get_all')[0]).toEqual({ from: null, to: null, status: 'completed', limit: 100 });
    const field = within(dialog()).getByLabelText('Search by invoice number or customer name');
    fireEvent.change(field, { target: { value: '  inv-20260314-0001 ' } });
    fireEvent.keyDown(field, { key: 'Enter' });
    await waitFor(() => expect(within(dialog()).getAllByRole('button', { name: 'Select' })).toHaveLength(1));
    expect(within(dialog()).queryByText('INV-20260314-0002')).toBeNull();
    expect(backend.callsOf('sales_get_all')[1]).toEqual({ from: null, to: null, status: 'completed', limit: 50 });
    fireEvent.click(button('Select'));
    await within(dialog()).findByText(/Select items to return from Invoice/);
  });

  it('shows the refund it sends, and completes with the recorded numbers, then reopens empty', async () => {
    const onComplete = renderWizard(5);
    await toReview();
    const review = within(dialog()).getAllByTestId('review-line');
    expect(Array.from(review[0].children).map((c) => c.textContent)).toEqual(['Tea', '0902', '1', '100.00', '100.00', '18.00', '118.00']);
    expect(within(dialog()).getByTestId('review-totals').textContent).toContain('Refund: ₹118.00');
    fireEvent.click(button('Process Return'));
    await waitFor(() => expect(onComplete).toHaveBeenCalledTimes(1));
    expect(backend.callsOf('sales_returns_create')).toEqual([
      {
        saleId: 5, userId: 3, reason: 'Damaged',
        items: [{ sale_item_id: 11, product_id: 1, product_name: 'Tea', quantity: 1, unit_price: 100, tax_amount: 18 }],
      },
    ]);
    expect(onComplete.mock.calls[0][0]).toMatchObject({ return_number: 'CN-20260314-0001', reason: 'Damaged', customerName: null });

    fireEvent.click(screen.getByText('reopen'));
    await within(dialog()).findByText(/Select items to return from Invoice/);
    // A chosen sale opens at its items again, with fresh choices.
    expect((within(dialog()).getAllByRole('spinbutton') as HTMLInputElement[]).map((q) => q.value)).toEqual(['3', '1']);
  });

  it('keeps the choices and shows the failure when the return is refused', async () => {
    backend.set('sales_returns_create', () => {
      throw 'Cannot return 1 of Tea: only 0 remaining';
    });
    const onComplete = renderWizard(5);
    await toReview();
    fireEvent.click(button('Process Return'));
    await within(dialog()).findByText('Cannot return 1 of Tea: only 0 remaining');
    expect(within(dialog()).getByText('Review & Submit')).toBeTruthy();
    expect(within(dialog()).getAllByTestId('review-line')).toHaveLength(1);
    expect(disabled(button('Process Return'))).toBe(false);
    expect(onComplete).not.toHaveBeenCalled();
  });
});
