import { fireEvent, render, screen, within } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { DebitNoteDialog } from './DebitNoteDialog';
import type { PurchaseOrder } from '../api';
import { PurchaseInvoice } from './PurchaseInvoice';
import { PurchaseOrderDocument } from './PurchaseOrderDocument';
import type { DebitNoteData, PurchaseInvoiceData } from './purchaseDocuments';

const bare: PurchaseInvoiceData = {
  purchaseNumber: 'PUR-20261201-0001', date: '2026-12-01', vendorName: 'Shree Suppliers',
  businessName: 'Kiran Stores', items: [], subtotal: 0, taxAmount: 0, total: 0, currencySymbol: '₹',
};

describe('purchase invoice', () => {
  it('without items or vendor details prints the header, the name alone, totals and words', () => {
    const { container } = render(<PurchaseInvoice data={bare} />);
    const text = container.textContent ?? '';
    expect(screen.getAllByRole('row')).toHaveLength(1 + 3); // table header + three totals
    expect(text).toContain('Supplier / Seller:Shree Suppliers');
    for (const absent of ['Phone:', 'GSTIN:', 'State:', 'Notes:']) expect(text).not.toContain(absent);
    expect(text).toContain('Amount in Words: Zero Rupees Only');
  });

  it('prints "Nos" and "-" for a line without unit or HSN, state lines by code, and A5 sizes', () => {
    const data: PurchaseInvoiceData = {
      ...bare,
      vendorStateCode: '29', businessStateCode: '99', notes: 'Paid by cheque',
      items: [{ product_name: 'Salt', quantity: 2, unit_price: 10, gst_rate: 5, tax_amount: 1, line_total: 21 }],
      subtotal: 20, taxAmount: 1, total: 21,
    };
    const { container } = render(<PurchaseInvoice data={data} paperSize="A5" />);
    const cells = Array.from(screen.getAllByRole('row')[1].children).map((td) => td.textContent);
    expect(cells).toEqual(['1', 'Salt', '-', '2', 'Nos', '10.00', '5%', '1.00', '21.00']);
    expect(container.textContent).toContain('State: Karnataka (29)');
    // An unknown code gives no state line.
    expect(container.textContent?.match(/State:/g)).toHaveLength(1);
    expect(container.textContent).toContain('Paid by cheque');
    const page = container.firstElementChild as HTMLElement;
    expect(page.style.fontSize).toBe('9px');
    expect(screen.getByTestId('purchase-totals').style.width).toBe('45%');
  });
});

const note: DebitNoteData = {
  returnNumber: 'DN-20261201-0001', purchaseNumber: 'PUR-20261201-0001', date: '2026-12-01 09:15:00', reason: '',
  vendorName: '', items: [{ product_name: 'Salt', quantity: 2, unit_price: 10, gst_amount: 0 }],
  subtotal: 20, taxAmount: 0, total: 20, businessName: 'Kiran Stores', businessAddress: '', businessPhone: '',
  businessGstin: '', currencySymbol: '₹',
};

describe('debit note', () => {
  afterEach(() => vi.restoreAllMocks());

  it('leaves out empty vendor and reason lines, and prints a copy of the preview in its own window', () => {
    vi.useFakeTimers();
    const printed = { title: '', body: '', printed: false, closed: false };
    const doc = document.implementation.createHTMLDocument('');
    const win = {
      document: doc,
      focus: () => {},
      print: () => {
        printed.printed = true;
      },
      close: () => {
        printed.closed = true;
      },
    };
    const open = vi.spyOn(window, 'open').mockReturnValue(win as unknown as Window);
    render(<DebitNoteDialog open onClose={() => {}} data={note} />);
    const preview = screen.getByTestId('debit-note-preview');
    expect(preview.textContent).not.toContain('Vendor:');
    expect(preview.textContent).not.toContain('Reason:');
    const row = within(preview).getAllByRole('row')[1];
    expect(Array.from(row.children).map((td) => td.textContent)).toEqual(['Salt', '2', '10.00', '0.00', '20.00']);
    expect(preview.textContent).toContain('Tax₹0.00');

    fireEvent.click(screen.getAllByRole('button', { name: 'Print' })[0]);
    expect(open).toHaveBeenCalledWith('', '_blank', 'width=500,height=700');
    expect(doc.title).toBe('Debit Note - DN-20261201-0001');
    expect(doc.body.textContent).toContain('DEBIT TOTAL₹20.00');
    expect(printed.printed).toBe(false);
    vi.advanceTimersByTime(250);
    expect(printed).toMatchObject({ printed: true, closed: true });
    vi.useRealTimers();
  });

  it('names the vendor as recipient with its address and GSTIN', () => {
    render(<DebitNoteDialog open onClose={() => {}}
      data={{ ...note, vendorName: 'Kaveri Traders', vendorAddress: 'APMC Yard, Mysuru', vendorGstin: '29AAACK1234A1Z5' }} />);
    const lines = Array.from(screen.getByTestId('debit-note-preview').querySelectorAll('div'), (d) => d.textContent);
    expect(lines).toEqual(expect.arrayContaining(['Vendor: Kaveri Traders', 'APMC Yard, Mysuru', 'GSTIN: 29AAACK1234A1Z5']));
  });
});

describe('purchase order document', () => {
  afterEach(() => vi.unstubAllEnvs());

  const order = (purchase_date: string, expected_date: string | null): PurchaseOrder => ({
    id: 1, po_number: 'PO-20261218-0001', party_id: 2, party_name: 'Shree Suppliers', user_id: 1,
    items: [{ product_id: 3, product_name: 'Sugar', hsn_code: '1701', quantity: 1.235 + 2, unit_price: 40,
      gst_rate: 5, gst_amount: 6.47, line_total: 135.87 }],
    subtotal: 129.4, tax_amount: 6.47, total: 135.87, status: 'sent', notes: '', expected_date, purchase_date,
    created_at: purchase_date, updated_at: purchase_date, converted_purchase_id: null, converted_purchase_number: null,
    converted_at: null,
  });

  it.each([
    // stored UTC, the day read in India
    ['2026-12-17 19:37:00', '2026-12-18'], // 01:07 on the 18th
    ['2026-12-17 18:29:59', '2026-12-17'], // a second before midnight
    ['2026-12-17 18:30:00', '2026-12-18'],
  ])('an order stored at %s is dated %s in India', (stored, day) => {
    vi.stubEnv('TZ', 'Asia/Kolkata');
    const business = { name: 'Kiran Stores', address: '', gstin: '' };
    render(<PurchaseOrderDocument order={order(stored, '2026-12-24')} business={business} currency="₹" />);
    const text = screen.getByTestId('purchase-order-document').textContent ?? '';
    expect(text).toContain(`Date: ${day}`);
    // A picked day is that day wherever the computer is.
    expect(text).toContain('Expected: 2026-12-24');
    expect(screen.getAllByRole('row')[1].children[3].textContent).toBe('3.235');
  });
});
