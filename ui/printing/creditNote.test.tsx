import { fireEvent, render, screen } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { CreditNote } from './CreditNote';
import { CreditNoteDialog } from './CreditNoteDialog';
import type { CreditNoteData } from './creditNote';

const note: CreditNoteData = {
  returnNumber: 'CN-20260314-0001', invoiceNumber: 'INV-20260314-0001', date: '14/3/2026, 6:45:10 pm', reason: '',
  items: [
    { product_name: 'Tea', quantity: 1, unit_price: 118, tax_amount: 18, line_total: 100 },
    { product_name: 'Salt', quantity: 2, unit_price: 20, tax_amount: 0 },
  ],
  subtotal: 140, taxAmount: 18, total: 158, businessName: 'Kiran Stores', businessAddress: '', businessPhone: '',
  businessGstin: '', currencySymbol: '₹',
};

const amounts = () => screen.getAllByRole('row').slice(1).map((r) => r.lastElementChild?.textContent);

describe('credit note', () => {
  it('prints no customer, reason or terms lines when they are absent, and each line\'s amount before tax', () => {
    render(<CreditNote data={note} />);
    expect(screen.queryByText(/Customer:/)).toBeNull();
    expect(screen.queryByText(/Reason:/)).toBeNull();
    expect(screen.queryByText('Terms:')).toBeNull();
    expect(amounts()).toEqual(['100.00', '40.00']);
    expect(screen.getByText('This is a computer generated credit note.')).toBeTruthy();
  });

  it('prints the customer, reason and each line of the terms when given', () => {
    render(
      <CreditNote data={{ ...note, customerName: 'Meena', customerGstin: '29AAAAA0000A1Z5', reason: 'Damaged', termsAndConditions: 'One\nTwo' }} />,
    );
    expect(screen.getByText('Customer:').parentElement?.textContent).toBe('Customer: Meena');
    expect(screen.getByText('Reason:').parentElement?.textContent).toBe('Reason: Damaged');
    expect(screen.getByText('Terms:')).toBeTruthy();
    expect([screen.getByText('One'), screen.getByText('Two')]).toHaveLength(2);
  });
});

describe('credit note dialog', () => {
  afterEach(() => vi.restoreAllMocks());

  it('prints in a 500 x 700 window titled after the return number', () => {
    const doc = document.implementation.createHTMLDocument('');
    const win = { document: doc, focus: vi.fn(), print: vi.fn(), close: vi.fn() };
    const open = vi.spyOn(window, 'open').mockReturnValue(win as unknown as Window);
    render(<CreditNoteDialog open onClose={() => {}} data={note} />);
    fireEvent.click(screen.getAllByRole('button', { name: 'Print' })[0]);
    expect(open).toHaveBeenCalledWith('', '_blank', 'width=500,height=700');
    expect(doc.title).toBe('Credit Note - CN-20260314-0001');
    expect(doc.body.textContent).toContain('REFUND TOTAL');
  });
});
