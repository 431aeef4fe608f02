import { configure, fireEvent, render, screen, waitFor, within } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import type { PurchaseOrder, PurchaseSummary } from '../../api';
import { AppSettingsProvider, defaultSettings } from '../../contexts/AppSettingsContext';
import { AuthProvider } from '../../contexts/AuthContext';
import { installFakeBackend, type FakeBackend } from '../../testing/fakeBackend';
import { PurchasesPage } from './PurchasesPage';

const manager = { id: 7, username: 'meera', full_name: 'Meera Iyer', role: 'manager', is_active: true };

const tea = { id: 11, name: 'Assam Tea', item_code: 'TEA01', hsn_code: '0902', cost_price: 60, gst_rate: 18 };
const shree = { id: 4, name: 'Shree Suppliers', billing_address: 'KR Market', mobile: '98450', gstin: '29ABCDE1234F1Z5', state_code: '29' };

const walkIn: PurchaseSummary = {
  id: 1, purchase_number: 'PUR-20261201-0001', supplier_id: 9, supplier_name: 'Renamed Traders', user_id: 7,
  subtotal: 300, tax_amount: 54, total: 354, status: 'completed', notes: null, purchase_date: '2026-12-01 10:30:00',
};

const order = (status: string): PurchaseOrder => ({
  id: 21, po_number: 'PO-20261201-0001', party_id: 4, party_name: 'Shree Suppliers', user_id: 7,
  items: [{ product_id: 11, product_name: 'Assam Tea', hsn_code: '0902', quantity: 2, unit_price: 50, gst_rate: 12, gst_amount: 12, line_total: 112 }],
  subtotal: 100, tax_amount: 12, total: 112, status, notes: '', expected_date: null,
  purchase_date: '2026-12-01 10:00:00', created_at: '', updated_at: '',
  converted_purchase_id: null, converted_purchase_number: null, converted_at: null,
});

// MUI dialogs render slowly in jsdom on a busy machine.
configure({ asyncUtilTimeout: 5000 });

let backend: FakeBackend;

beforeEach(() => {
  backend = installFakeBackend({
    purchases_get_all: () => [walkIn],
    purchases_get_by_id: () => ({
      ...walkIn, party_id: 9, party_name: walkIn.supplier_name, notes: '',
      items: [{ product_id: 11, product_name: 'Assam Tea', hsn_code: '', quantity: 5, unit_price: 60, gst_rate: 18, gst_amount: 54, line_total: 354 }],
    }),
    parties_get_all: () => [shree],
    products_get_all: () => [tea],
    purchase_orders_get_all: () => [order('confirmed')],
    purchase_returns_get_all: () => [],
  });
});

afterEach(() => backend.remove());

function renderPage() {
  render(
    <AppSettingsProvider loaded={{ ...defaultSettings, currency_symbol: '₹', business_name: 'Kiran Stores' }}>
      <AuthProvider restored={{ user: manager, token: 't' }}>
        <PurchasesPage />
      </AuthProvider>
    </AppSettingsProvider>,
  );
}

function choose(scope: HTMLElement, combobox: string, option: string) {
  fireEvent.mouseDown(within(scope).getByRole('combobox', { name: combobox }));
  fireEvent.click(screen.getByRole('option', { name: option }));
}

describe('purchases page', { timeout: 60_000 }, () => {
  it('keeps an unsaved purchase over Cancel, sends only product lines, and keeps it all when the save is refused', async () => {
    renderPage();
    await screen.findByText('PUR-20261201-0001');
    fireEvent.click(screen.getByRole('button', { name: 'New Purchase' }));
    let dialog = screen.getByRole('dialog');
    expect((within(dialog).getByRole('button', { name: 'Save Purchase' }) as HTMLButtonElement).disabled).toBe(true);
    choose(dialog, 'Product of line 1', 'TEA01 — Assam Tea');
    fireEvent.change(within(dialog).getByLabelText('Quantity of line 1'), { target: { value: '3' } });
    fireEvent.change(within(dialog).getByLabelText('Unit price of line 1'), { target: { value: '33.33' } });
    fireEvent.click(within(dialog).getByRole('button', { name: 'Cancel' }));
    await waitFor(() => expect(screen.queryByRole('dialog')).toBeNull());

    // Back again: the line as typed, plus one empty line; a price alone there is neither sent nor totalled.
    fireEvent.click(screen.getByRole('button', { name: 'New Purchase' }));
    dialog = screen.getByRole('dialog');
    expect(within(dialog).getAllByTestId('line-row')).toHaveLength(2);
    fireEvent.change(within(dialog).getByLabelText('Unit price of line 2'), { target: { value: '5' } });
    expect(within(dialog).getByTestId('line-totals').textContent).toContain('Total: ₹117.99');

    backend.set('purchases_create', () => {
      throw 'FOREIGN KEY constraint failed';
    });
    fireEvent.click(within(dialog).getByRole('button', { name: 'Save Purchase' }));
    await within(dialog).findByText('FOREIGN KEY constraint failed');
    expect(backend.callsOf('purchases_create')[0]).toEqual({
      data: {
        supplier_id: null,
        user_id: 7,
        subtotal: 3 * 33.33,
        tax_amount: 18,
        total: 117.99,
        notes: null,
        items: [{ product_id: 11, product_name: 'Assam Tea', hsn_code: '0902', quantity: 3, unit_price: 33.33, gst_rate: 18, tax_amount: 18, line_total: 117.99 }],
      },
    });
    expect((within(dialog).getByLabelText('Quantity of line 1') as HTMLInputElement).value).toBe('3');

    backend.set('purchases_create', () => 2);
    await waitFor(() =>
      expect((within(dialog).getByRole('button', { name: 'Save Purchase' }) as HTMLButtonElement).disabled).toBe(false),
    );
    fireEvent.click(within(dialog).getByRole('button', { name: 'Save Purchase' }));
    await waitFor(() => expect(screen.queryByRole('dialog')).toBeNull());
    // The saved purchase is gone from the next one.
    fireEvent.click(screen.getByRole('button', { name: 'New Purchase' }));
    expect(within(screen.getByRole('dialog')).getAllByTestId('line-row')).toHaveLength(1);
  });

  it('prints a vendor with no party of the same name as the name alone', async () => {
    renderPage();
    fireEvent.click(await screen.findByRole('button', { name: 'View invoice PUR-20261201-0001' }));
    const page = await screen.findByTestId('invoice-page');
    expect(page.textContent).toContain('Renamed Traders');
    expect(page.textContent).not.toContain('KR Market');
    expect(page.textContent).not.toContain('GSTIN: 29');
    // The line's tax comes from its gst_amount.
    expect(within(page).getAllByRole('row')[1].textContent).toContain('54.00');
  });

  it('shows a refused conversion in the order dialog, which stays open', async () => {
    backend.set('purchase_orders_convert_to_purchase', () => {
      throw 'This purchase order has already been received';
    });
    renderPage();
    fireEvent.click(screen.getByRole('tab', { name: /Purchase Orders/ }));
    fireEvent.click(await screen.findByRole('button', { name: 'View detail of PO-20261201-0001' }));
    const dialog = screen.getByRole('dialog');
    expect(within(dialog).getByRole('button', { name: 'Mark as Received' })).toBeTruthy();
    fireEvent.click(within(dialog).getByRole('button', { name: 'Convert to Purchase' }));
    const question = screen.getByRole('dialog', { name: 'Convert to Purchase' });
    fireEvent.click(within(question).getByRole('button', { name: 'Convert to Purchase' }));
    await within(dialog).findByText('This purchase order has already been received');
    expect(backend.callsOf('purchase_orders_convert_to_purchase')).toEqual([{ id: 21, userId: 7 }]);
    // The question fades out; the order's dialog stays.
    await waitFor(() => expect(screen.getAllByRole('dialog')).toEqual([dialog]));
  });

  it('asks before converting an order, books nothing on Cancel, and names the purchase it made', async () => {
    backend.set('purchase_orders_convert_to_purchase', () => 5);
    backend.set('purchases_get_by_id', (args) => ({
      ...walkIn, id: (args as { id: number }).id, purchase_number: 'PUR-20261202-0007', party_id: 4,
      party_name: 'Shree Suppliers', notes: '', items: [],
    }));
    renderPage();
    fireEvent.click(screen.getByRole('tab', { name: /Purchase Orders/ }));
    fireEvent.click(await screen.findByRole('button', { name: 'View detail of PO-20261201-0001' }));
    const detail = screen.getByRole('dialog');
    fireEvent.click(within(detail).getByRole('button', { name: 'Convert to Purchase' }));
    const question = screen.getByRole('dialog', { name: 'Convert to Purchase' });
    expect(question.textContent).toContain(
      'Convert PO-20261201-0001 from Shree Suppliers for ₹112.00 into a purchase? ' +
        'Its goods are added to stock at the order prices and a purchase is recorded.',
    );
    fireEvent.click(within(question).getByRole('button', { name: 'Cancel' }));
    await waitFor(() => expect(screen.queryByRole('dialog', { name: 'Convert to Purchase' })).toBeNull());
    expect(backend.callsOf('purchase_orders_convert_to_purchase')).toEqual([]);

    fireEvent.click(within(detail).getByRole('button', { name: 'Convert to Purchase' }));
    const again = screen.getByRole('dialog', { name: 'Convert to Purchase' });
    fireEvent.click(within(again).getByRole('button', { name: 'Convert to Purchase' }));
    expect((await screen.findByRole('alert')).textContent).toBe('Purchase PUR-20261202-0007 recorded');
    expect(backend.callsOf('purchase_orders_convert_to_purchase')).toEqual([{ id: 21, userId: 7 }]);
    expect(backend.callsOf('purchases_get_by_id')).toContainEqual({ id: 5 });
  });

  it('asks before marking a confirmed order received, and changes nothing when the question is cancelled', async () => {
    backend.set('purchase_orders_update_status', () => null);
    renderPage();
    fireEvent.click(screen.getByRole('tab', { name: /Purchase Orders/ }));
    fireEvent.click(await screen.findByRole('button', { name: 'View detail of PO-20261201-0001' }));
    const detail = screen.getByRole('dialog');
    fireEvent.click(within(detail).getByRole('button', { name: 'Mark as Received' }));
    const question = screen.getByRole('dialog', { name: 'Mark as Received' });
    expect(within(question).getByText(
      'Mark as received without adding stock? To add the goods to stock, use Convert to Purchase.',
    )).toBeTruthy();
    fireEvent.click(within(question).getByRole('button', { name: 'Cancel' }));
    await waitFor(() => expect(screen.queryByRole('dialog', { name: 'Mark as Received' })).toBeNull());
    expect(backend.callsOf('purchase_orders_update_status')).toEqual([]);

    fireEvent.click(within(detail).getByRole('button', { name: 'Mark as Received' }));
    fireEvent.click(within(screen.getByRole('dialog', { name: 'Mark as Received' })).getByRole('button', { name: 'Mark as Received' }));
    await waitFor(() => expect(backend.callsOf('purchase_orders_update_status')).toEqual([{ id: 21, status: 'received' }]));
  });

  it('saves an edited order with the signed-in user and shows a refusal in the form', async () => {
    backend.set('purchase_orders_get_all', () => [order('sent')]);
    backend.set('purchase_orders_update', () => {
      throw 'A received purchase order cannot be edited';
    });
    renderPage();
    fireEvent.click(screen.getByRole('tab', { name: /Purchase Orders/ }));
    fireEvent.click(await screen.findByRole('button', { name: 'Edit PO-20261201-0001' }));
    const dialog = screen.getByRole('dialog');
    expect(within(dialog).getByText('Edit Purchase Order')).toBeTruthy();
    await waitFor(() => expect(backend.callsOf('products_get_all').length).toBeGreaterThan(0));
    // One line left: it cannot be removed.
    expect((within(dialog).getByRole('button', { name: 'Remove line 1' }) as HTMLButtonElement).disabled).toBe(true);
    fireEvent.change(within(dialog).getByLabelText('Quantity of line 1'), { target: { value: '3' } });
    fireEvent.click(within(dialog).getByRole('button', { name: 'Save as Draft' }));
    await within(dialog).findByText('A received purchase order cannot be edited');
    expect(backend.callsOf('purchase_orders_update')[0]).toMatchObject({
      id: 21,
      data: { party_id: 4, user_id: 7, status: 'draft', subtotal: 150, tax_amount: 18, total: 168, expected_date: null, notes: null },
    });
    expect((within(dialog).getByLabelText('Quantity of line 1') as HTMLInputElement).value).toBe('3');
  });
});

describe('purchase return wizard', { timeout: 60_000 }, () => {
  it('holds a quantity to what was bought, sends an empty reason as null, and stays on a refusal', async () => {
    backend.set('purchase_returns_create', () => {
      throw 'Cannot return 5 of Assam Tea — only 2 remain on this purchase';
    });
    renderPage();
    fireEvent.click(screen.getByRole('tab', { name: /Returns/ }));
    fireEvent.click(screen.getByRole('button', { name: 'New Purchase Return' }));
    const dialog = screen.getByRole('dialog');
    const next = within(dialog).getByRole('button', { name: 'Next: Select Items' }) as HTMLButtonElement;
    expect(next.disabled).toBe(true);
    await waitFor(() => expect(backend.callsOf('purchases_get_all').length).toBeGreaterThan(1));
    choose(dialog, 'Select Purchase', 'PUR-20261201-0001 — Renamed Traders — ₹354.00 (2026-12-01)');
    fireEvent.click(next);

    await within(dialog).findByText(/Select items to return from purchase PUR-20261201-0001/);
    const add = within(dialog).getByRole('button', { name: 'Next: Add Reason' }) as HTMLButtonElement;
    expect(add.disabled).toBe(true);
    fireEvent.click(within(dialog).getByLabelText('Return Assam Tea'));
    const qty = within(dialog).getByLabelText('Return quantity of Assam Tea') as HTMLInputElement;
    fireEvent.change(qty, { target: { value: '12' } });
    expect(qty.value).toBe('5');
    fireEvent.click(add);

    expect(within(dialog).getByTestId('return-figures').textContent).toContain('Return Total: ₹354.00');
    fireEvent.click(within(dialog).getByRole('button', { name: 'Process Return' }));
    await within(dialog).findByText('Cannot return 5 of Assam Tea — only 2 remain on this purchase');
    expect(backend.callsOf('purchase_returns_create')[0]).toEqual({
      purchaseId: 1,
      userId: 7,
      reason: null,
      items: [{ product_id: 11, product_name: 'Assam Tea', hsn_code: '', quantity: 5, unit_price: 60, gst_rate: 18, gst_amount: 54 }],
    });
    expect(within(dialog).getByRole('button', { name: 'Process Return' })).toBeTruthy();
  });
});
