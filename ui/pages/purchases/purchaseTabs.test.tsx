import { render, screen } from '@testing-library/react';
import { describe, expect, it } from 'vitest';
import type { PurchaseOrder, PurchaseSummary } from '../../api';
import { OrdersTab } from './OrdersTab';
import { PurchasesTab } from './PurchasesTab';

const noop = () => {};
const rowCells = () => Array.from(screen.getAllByRole('row')[1].children).map((td) => td.textContent);

describe('purchase-side tables', () => {
  it('a purchase row shows subtotal, tax and total in their own columns', () => {
    const purchase: PurchaseSummary = {
      id: 1, purchase_number: 'PUR-1', supplier_id: null, supplier_name: null, user_id: 1,
      subtotal: 100, tax_amount: 5.5, total: 105.5, status: 'completed', notes: null, purchase_date: '2026-12-01T10:00:00',
    };
    render(<PurchasesTab purchases={[purchase]} currency="₹" from="" to="" onFrom={noop} onTo={noop} onNew={noop} onView={noop} />);
    expect(rowCells().slice(0, 6)).toEqual(['PUR-1', '2026-12-01', '—', '100.00', '5.50', '105.50']);
  });

  it('an order row shows the item count, then subtotal, tax and total', () => {
    const order: PurchaseOrder = {
      id: 2, po_number: 'PO-2', party_id: 3, party_name: 'Shree Suppliers', user_id: 1, items: [],
      subtotal: 40, tax_amount: 2, total: 42, status: 'draft', notes: '', expected_date: null,
      purchase_date: '2026-12-02', created_at: '', updated_at: '',
      converted_purchase_id: null, converted_purchase_number: null, converted_at: null,
    };
    render(
      <OrdersTab orders={[order]} shown={[order]} currency="₹" filter="all" onFilter={noop} search="" onSearch={noop}
        onNew={noop} onView={noop} onEdit={noop} />,
    );
    expect(rowCells().slice(0, 9)).toEqual(['PO-2', '2026-12-02', 'Shree Suppliers', '0', '40.00', '2.00', '42.00', 'DRAFT', '—']);
  });
});
