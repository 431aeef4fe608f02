import { fireEvent, render, screen } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import type { ReceiptData, SalesInvoiceData } from './documents';
import { Receipt } from './Receipt';
import { ReceiptDialog } from './ReceiptDialog';
import { SalesInvoice } from './SalesInvoice';
import { printElement } from './printWindow';

const receipt: ReceiptData = {
  invoiceNumber: 'INV-20260314-0003',
  date: '2026-03-14 10:05',
  items: [{ product_name: 'Tea', hsn_code: '0902', quantity: 2, unit_price: 50, gst_rate: 18 }],
  subtotal: 100, cgstTotal: 9, sgstTotal: 9, igstTotal: 0, cessTotal: 0, taxTotal: 18, discountValue: 0,
  grandTotal: 118, roundOffAmount: 0, isInterstate: false,
  hsnSummary: [{ hsn_code: '0902', taxable_value: 100, cgst_rate: 9, cgst_amount: 9, sgst_rate: 9, sgst_amount: 9,
    igst_rate: 0, igst_amount: 0, cess_amount: 0, total_tax: 18 }],
  paymentMethod: 'card',
  businessName: 'Kiran Stores', businessAddress: '', businessPhone: '', businessGstin: '27ABCDE1234F1Z5',
  currencySymbol: '₹',
};

const invoice: SalesInvoiceData = {
  invoiceNumber: 'INV-20260314-0003', date: '2026-03-14', isInterstate: false,
  businessName: 'Kiran Stores', businessAddress: 'MG Road', businessPhone: '', businessGstin: '27ABCDE1234F1Z5',
  businessStateCode: '27',
  items: [
    { product_name: 'Tea', item_code: 'T1', hsn_code: '0902', quantity: 1, unit_price: 100, discount: 5,
      taxable_amount: 95, gst_rate: 18, cess_rate: 0, cgst_amount: 8.55, sgst_amount: 8.55, igst_amount: 0,
      cess_amount: 0, line_total: 112.1 },
    { product_name: 'Salt', quantity: 1, unit_price: 20, taxable_amount: 20, gst_rate: 0, cess_rate: 0,
      cgst_amount: 0, sgst_amount: 0, igst_amount: 0, cess_amount: 0, line_total: 20 },
  ],
  hsnSummary: [], subtotal: 115, cgstTotal: 8.55, sgstTotal: 8.55, igstTotal: 0, cessTotal: 0, taxTotal: 17.1,
  discountValue: 2, grandTotal: 130, roundOffAmount: -0.1, currencySymbol: '₹',
};

const headers = () => screen.getAllByRole('columnheader').map((th) => th.textContent);
const firstRowCells = () => Array.from(screen.getAllByRole('row')[1].children).map((td) => td.textContent);

describe('receipt', () => {
  it('prints no GST column, tax row or HSN summary with GST off, and the default thanks', () => {
    render(<Receipt data={receipt} gstEnabled={false} />);
    expect(headers()).toEqual(['Item', 'Qty', 'Rate', 'Amt']);
    expect(screen.queryByText('CGST')).toBeNull();
    expect(screen.queryByText('TAX SUMMARY (HSN-wise)')).toBeNull();
    expect(screen.queryByText(/GSTIN/)).toBeNull();
    expect(screen.getByText('Thank you for your purchase!')).toBeTruthy();
  });

  it('prints a card payment without tendered and change, and the GST parts with GST on', () => {
    render(<Receipt data={receipt} gstEnabled />);
    expect(screen.getByText('Payment: CARD')).toBeTruthy();
    expect(screen.queryByText('Tendered')).toBeNull();
    expect(headers().slice(0, 5)).toEqual(['Item', 'Qty', 'Rate', 'GST%', 'Amt']);
    expect(screen.getByText('TAX SUMMARY (HSN-wise)')).toBeTruthy();
  });

  it('prints a measured quantity with its unit and a counted one bare', () => {
    const items = [
      { product_name: 'Sugar', quantity: 2.035, unit: 'kg', unit_price: 44, gst_rate: 5 },
      { product_name: 'Oil', quantity: 10.25, unit: 'ltr', unit_price: 150, gst_rate: 5 },
      { product_name: 'Soap', quantity: 2, unit: 'pcs', unit_price: 30, gst_rate: 18 },
      { product_name: 'Eggs', quantity: 0.5, unit: 'dozen', unit_price: 84, gst_rate: 0 },
      { product_name: 'Gone', quantity: 3, unit: null, unit_price: 10, gst_rate: 0 },
    ];
    render(<Receipt data={{ ...receipt, items }} gstEnabled={false} />);
    const quantities = screen.getAllByRole('row').slice(1, 6).map((row) => row.children[1].textContent);
    expect(quantities).toEqual(['2.035 kg', '10.25 ltr', '2', '0.5 dozen', '3']);
  });

  it('prints the tendered amount and change of a cash payment', () => {
    render(<Receipt data={{ ...receipt, paymentMethod: 'cash', amountTendered: 500, change: 382 }} gstEnabled />);
    expect(screen.getByText('Payment: CASH')).toBeTruthy();
    expect(screen.getByText('Tendered').nextSibling?.textContent).toBe('₹500.00');
    expect(screen.getByText('Change').nextSibling?.textContent).toBe('₹382.00');
  });
});

describe('sales invoice', () => {
  it('prints a tax invoice with the discount column, halved rates, Nos and "-"', () => {
    render(<SalesInvoice data={invoice} />);
    expect(screen.getByText('Tax Invoice')).toBeTruthy();
    expect(headers()).toEqual([
      'Sr', 'Item Description', 'HSN', 'Qty', 'Unit', 'Rate (₹)', 'Disc (₹)', 'Taxable (₹)', 'CGST %', 'CGST (₹)',
      'SGST %', 'SGST (₹)', 'Total (₹)',
    ]);
    expect(firstRowCells()).toEqual(['1', 'TeaCode: T1', '0902', '1', 'Nos', '100.00', '5.00', '95.00', '9%', '8.55',
      '9%', '8.55', '112.10']);
    const salt = Array.from(screen.getAllByRole('row')[2].children).map((td) => td.textContent);
    expect([salt[2], salt[6]]).toEqual(['-', '0.00']);
    expect(screen.getByText('Round Off').nextSibling?.textContent).toBe('−₹0.10');
    expect(screen.getByText(/Amount in Words/).textContent).toBe('Amount in Words: One Hundred and Thirty Rupees Only');
    expect(screen.getByText('State: Maharashtra (27)')).toBeTruthy();
  });

  it('writes a rate the same way in the rows and in the HSN summary', () => {
    const hsn = (hsn_code: string, rate: number) => ({
      hsn_code, taxable_value: 100, cgst_rate: rate, cgst_amount: rate, sgst_rate: rate, sgst_amount: rate,
      igst_rate: 0, igst_amount: 0, cess_amount: 0, total_tax: 2 * rate,
    });
    const rice = { ...invoice.items[0], product_name: 'Rice', hsn_code: '1006', gst_rate: 5 };
    render(<SalesInvoice data={{ ...invoice, items: [invoice.items[0], rice], hsnSummary: [hsn('0902', 9), hsn('1006', 2.5)] }} />);
    const cells = (row: number, at: number[]) =>
      at.map((i) => screen.getAllByRole('row')[row].children[i].textContent);
    expect([cells(1, [8, 10]), cells(2, [8, 10])]).toEqual([['9%', '9%'], ['2.5%', '2.5%']]);
    const summary = screen.getByText('0902', { selector: 'td:first-child' }).closest('tr')!;
    expect([summary.children[2].textContent, summary.nextElementSibling!.children[2].textContent]).toEqual(['9%', '2.5%']);
  });

  it('drops every GST part when GST is off', () => {
    render(<SalesInvoice data={{ ...invoice, discountValue: 0, gstEnabled: false }} />);
    expect(screen.getByText('Invoice')).toBeTruthy();
    expect(headers()).toEqual(['Sr', 'Item Description', 'Qty', 'Unit', 'Rate (₹)', 'Amount (₹)']);
    expect(screen.queryByText(/GSTIN/)).toBeNull();
  });

  it('prints IGST columns across states', () => {
    render(<SalesInvoice data={{ ...invoice, isInterstate: true, discountValue: 0 }} />);
    expect(headers()).toContain('IGST %');
    expect(headers()).not.toContain('CGST %');
    expect(screen.getByText('IGST')).toBeTruthy();
  });
});

describe('print window', () => {
  afterEach(() => vi.restoreAllMocks());

  it('copies the preview as nodes, so markup in a name stays text', () => {
    vi.useFakeTimers();
    const doc = document.implementation.createHTMLDocument('');
    const win = { document: doc, focus: vi.fn(), print: vi.fn(), close: vi.fn() };
    vi.spyOn(window, 'open').mockReturnValue(win as unknown as Window);
    const { container } = render(
      <Receipt data={{ ...receipt, items: [{ ...receipt.items[0], product_name: '<img src=x onerror=alert(1)>' }] }} gstEnabled />,
    );
    expect(printElement({ title: 'Receipt - X', styleSheet: 'body{}', source: container.firstElementChild!, width: 400,
      height: 600, delayMs: 250 })).toBe(true);
    expect(doc.title).toBe('Receipt - X');
    expect(doc.querySelector('img')).toBeNull();
    expect(doc.body.textContent).toContain('<img src=x onerror=alert(1)>');
    expect(doc.head.querySelector('style')?.textContent).toBe('body{}');
    expect(win.print).not.toHaveBeenCalled();
    vi.advanceTimersByTime(250);
    expect([win.print.mock.calls.length, win.close.mock.calls.length]).toEqual([1, 1]);
    vi.useRealTimers();
  });

  it('does nothing when no window opens', () => {
    vi.spyOn(window, 'open').mockReturnValue(null);
    const { container } = render(<Receipt data={receipt} gstEnabled />);
    expect(printElement({ title: 't', styleSheet: '', source: container.firstElementChild!, width: 1, height: 1,
      delayMs: 1 })).toBe(false);
  });
});

vi.mock('../contexts/AppSettingsContext', () => ({ useAppSettings: () => ({ gstEnabled: true }) }));

describe('receipt dialog', () => {
  afterEach(() => vi.restoreAllMocks());

  it('prints the receipt in a 400 x 600 window titled after the invoice number', () => {
    const doc = document.implementation.createHTMLDocument('');
    const win = { document: doc, focus: vi.fn(), print: vi.fn(), close: vi.fn() };
    const open = vi.spyOn(window, 'open').mockReturnValue(win as unknown as Window);
    render(<ReceiptDialog open onClose={() => {}} data={receipt} />);
    const buttons = screen.getAllByRole('button', { name: 'Print Receipt' });
    expect(buttons).toHaveLength(2);
    fireEvent.click(buttons[1]);
    expect(open).toHaveBeenCalledWith('', '_blank', 'width=400,height=600');
    expect(doc.title).toBe('Receipt - INV-20260314-0003');
    expect(doc.body.textContent).toContain('Tea');
  });

  it.each([
    { opener: 'a reprint', afterSale: false, shown: 'Close', hidden: 'New Sale' },
    { opener: 'the end of a sale', afterSale: true, shown: 'New Sale', hidden: 'Close' },
  ])('closes with $shown after $opener', ({ afterSale, shown, hidden }) => {
    const onClose = vi.fn();
    render(<ReceiptDialog open onClose={onClose} data={receipt} afterSale={afterSale} />);
    expect(screen.queryByRole('button', { name: hidden })).toBeNull();
    fireEvent.click(screen.getByRole('button', { name: shown }));
    expect(onClose).toHaveBeenCalledTimes(1);
  });

  it('offers the full invoice only when there is a handler for it', () => {
    const { unmount } = render(<ReceiptDialog open onClose={() => {}} data={receipt} />);
    expect(screen.queryByRole('button', { name: 'Print Invoice (A4/A5)' })).toBeNull();
    unmount();

    const onPrintInvoice = vi.fn();
    render(<ReceiptDialog open onClose={() => {}} data={receipt} onPrintInvoice={onPrintInvoice} />);
    fireEvent.click(screen.getByRole('button', { name: 'Print Invoice (A4/A5)' }));
    expect(onPrintInvoice).toHaveBeenCalledTimes(1);
  });
});
