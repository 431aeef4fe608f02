// A document printed again must say what it said when first printed. Each case
// builds the fresh record (from the cart or the wizard, with what the back end
// answered) and the reprint record (from what the back end stores), and
// compares them field by field, then as rendered markup.
import { renderToStaticMarkup } from 'react-dom/server';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { CreateSale, PurchaseReturn, SaleDetail, SalesReturnSummary, SettingsMap } from '../api';
import type { CartCustomer } from '../contexts/CartContext';
import { computeTotals, type CartLine } from '../contexts/cartTotals';
import { CreditNote } from '../printing/CreditNote';
import { creditNoteTax } from '../printing/creditNote';
import type { ReceiptData } from '../printing/documents';
import { Receipt } from '../printing/Receipt';
import { SalesInvoice } from '../printing/SalesInvoice';
import { buildCreateSale, buildReceiptData, buildSalesInvoiceData, completionOf, type BillSnapshot } from './billing/billing';
import { debitNoteData } from './purchases/documentData';
import { completionOf as returnCompletionOf, linesFromSale } from './sales/returnLines';
import { creditNoteFromCompletion, creditNoteFromReturn, invoiceFromSale, receiptFromSale } from './sales/salesHistory';

beforeEach(() => vi.stubEnv('TZ', 'Asia/Kolkata'));
afterEach(() => vi.unstubAllEnvs());

const settings: SettingsMap = {
  business_name: 'Deccan Provisions', business_address: 'Jayanagar, Bengaluru', business_phone: '080 2663 0101',
  business_email: 'accounts@deccan.example', business_gstin: '29ABCDE1234F1Z5', business_state_code: '29',
  currency_symbol: '₹', invoice_terms: 'Goods once sold are taken back within 7 days', invoice_footer_note: 'Visit again',
  bank_details: 'Canara Bank\nIFSC CNRB0000001',
};

// Stored UTC time: 23:10 UTC is the next local day in India.
const CREATED_AT = '2026-03-13 23:10:05';

const line = (over: Partial<CartLine>): CartLine => ({
  product_id: 1, item_code: '', product_name: '', hsn_code: '', unit_price: 0, gst_rate: 0, cess_rate: 0,
  quantity: 1, discount: 0, notes: '', ...over,
});
const atta = line({ product_id: 1, item_code: 'ATTA', product_name: 'Chakki Atta', hsn_code: '1101', unit: 'kg',
  unit_price: 48, gst_rate: 5, quantity: 2.5 });
const tea = line({ product_id: 2, item_code: 'TEA', product_name: 'Assam Tea 250g', hsn_code: '0902', unit: 'pcs',
  unit_price: 118.5, gst_rate: 18 });
const salt = line({ product_id: 3, product_name: 'Loose Salt', unit_price: 20, quantity: 2, discount: 5 });

const chola: CartCustomer = {
  id: 8, name: 'Chola Stores', phone: '9840012345', email: null, gstin: '33ABCDE1234F1Z5', state_code: '33',
  address: '12 Anna Salai, Chennai', notes: null, total_purchases: 0, created_at: '',
};

function bill(items: CartLine[], extra: Partial<BillSnapshot>): BillSnapshot {
  const flags = {
    discountAmount: extra.discountAmount ?? 0,
    discountType: extra.discountType ?? 'flat',
    isInterstate: extra.isInterstate ?? false,
    priceIncludesGst: false,
  };
  return {
    items, customer: null, tableId: null, notes: '', ...flags,
    ...computeTotals({ items, ...flags, autoRoundOff: true, gstEnabled: true }),
    ...extra,
  };
}

/**
 * What sales_get_by_id answers for a recorded sale: the sent record as
 * stored, the customer's address from its row, each product's unit.
 */
function storedSale(sent: CreateSale, customer: CartCustomer | null, units: Record<number, string>): SaleDetail {
  return {
    cess_amount: sent.cess_amount ?? 0, cgst_amount: sent.cgst_amount ?? 0, created_at: CREATED_AT,
    customer_address: customer?.address ?? null, customer_gstin: sent.customer_gstin ?? null,
    customer_id: sent.customer_id ?? null, customer_name: customer?.name ?? null,
    customer_state_code: sent.customer_state_code ?? null, discount_amount: sent.discount_amount ?? 0,
    discount_type: sent.discount_type ?? null, id: 41, igst_amount: sent.igst_amount ?? 0,
    invoice_number: 'INV-20260314-0007', is_interstate: sent.is_interstate ?? false,
    items: sent.items.map((l, i) => ({
      cess_amount: l.cess_amount ?? 0, cess_rate: l.cess_rate ?? 0, cgst_amount: l.cgst_amount ?? 0,
      discount: l.discount, gst_rate: l.gst_rate ?? 0, hsn_code: l.hsn_code ?? null, id: 100 + i,
      igst_amount: l.igst_amount ?? 0, item_code: l.item_code ?? null, line_total: l.line_total, notes: null,
      product_id: l.product_id, product_name: l.product_name, quantity: l.quantity, returned_qty: 0,
      sgst_amount: l.sgst_amount ?? 0, taxable_amount: l.taxable_amount ?? 0, unit: units[l.product_id] ?? null,
      unit_price: l.unit_price,
    })),
    notes: null, order_type: 'standard', payment_method: sent.payment_method, payment_status: 'completed',
    sgst_amount: sent.sgst_amount ?? 0, status: 'completed', subtotal: sent.subtotal, tax_amount: sent.tax_amount,
    total: sent.total, user_name: 'Asha Rao',
  };
}

/** Every key of the fresh record, compared one by one, so a failure names its field. */
function expectSameFields<T extends object>(reprint: T, fresh: T, skip: readonly string[] = []) {
  const keys = new Set([...Object.keys(fresh), ...Object.keys(reprint)]);
  for (const key of keys) {
    if (skip.includes(key)) continue;
    expect.soft((reprint as Record<string, unknown>)[key], key).toEqual((fresh as Record<string, unknown>)[key]);
  }
}

/** The receipt's own view of its lines: what it prints of them. */
const printedLines = (r: ReceiptData) =>
  r.items.map(({ product_name, hsn_code, quantity, unit, unit_price, gst_rate }) => ({
    product_name, hsn_code: hsn_code || '', quantity, unit: unit || '', unit_price, gst_rate,
  }));

const sales = [
  {
    name: 'an inter-state sale with round-off and a kg line',
    bill: bill([atta, tea], { isInterstate: true, customer: chola }),
    customer: chola,
    check(invoice: ReturnType<typeof buildSalesInvoiceData>) {
      expect(invoice.placeOfSupply).toBe('Tamil Nadu (33)');
      expect(invoice.customerStateCode).toBe('33');
      expect(invoice.customerAddress).toBe('12 Anna Salai, Chennai');
      expect(invoice.items.map((l) => l.unit)).toEqual(['kg', 'pcs']);
      // 120 + 6 IGST and 118.50 + 21.33 IGST: 265.83 rounds to 266
      expect(invoice.roundOffAmount).toBe(0.17);
    },
  },
  {
    name: 'an intra-state sale with a bill discount',
    bill: bill([tea, salt], { discountAmount: 10, discountType: 'percent' }),
    customer: null,
    check(invoice: ReturnType<typeof buildSalesInvoiceData>) {
      expect(invoice.placeOfSupply).toBe('Karnataka (29)');
      expect(invoice.discountValue).toBe(15.35);
      expect(invoice.items.map((l) => l.unit)).toEqual(['pcs', undefined]);
    },
  },
];

describe('a sale printed fresh and again from its stored form', () => {
  it.each(sales)('$name: the invoice', ({ bill: b, customer, check }) => {
    const sent = buildCreateSale(b, 3, 'upi', true);
    const completion = completionOf({ id: 41, invoice_number: 'INV-20260314-0007', created_at: CREATED_AT }, 'upi', '', b.grandTotal);
    const fresh = buildSalesInvoiceData(b, completion, settings, true);
    const reprint = invoiceFromSale(storedSale(sent, customer, { 1: 'kg', 2: 'pcs', 3: '' }), settings, true);

    expectSameFields(reprint, fresh);
    expect(fresh.date).toBe('2026-03-14');
    check(fresh);
    const r = fresh.roundOffAmount ?? 0;
    expect(Math.round((fresh.subtotal + fresh.taxTotal - fresh.discountValue + r) * 100)).toBe(Math.round(fresh.grandTotal * 100));
    expect(renderToStaticMarkup(<SalesInvoice data={reprint} />)).toBe(renderToStaticMarkup(<SalesInvoice data={fresh} />));
  });

  it.each(sales)('$name: the receipt, but for the tendered amount and change', ({ bill: b, customer }) => {
    const sent = buildCreateSale(b, 3, 'cash', true);
    const completion = completionOf({ id: 41, invoice_number: 'INV-20260314-0007', created_at: CREATED_AT }, 'cash', '', b.grandTotal);
    const fresh = buildReceiptData(b, completion, settings, true);
    const reprint = receiptFromSale(storedSale(sent, customer, { 1: 'kg', 2: 'pcs', 3: '' }), settings);

    expectSameFields(reprint, fresh, ['items']);
    expect(printedLines(reprint)).toEqual(printedLines(fresh));
    expect(fresh.date).toBe('2026-03-14 04:40');
    expect(renderToStaticMarkup(<Receipt data={reprint} gstEnabled />)).toBe(
      renderToStaticMarkup(<Receipt data={fresh} gstEnabled />),
    );
  });
});

describe('a credit note printed fresh and from the list', () => {
  // An inter-state sale of 3 packs with cess; one comes back.
  const sale = storedSale(
    buildCreateSale(bill([tea], { isInterstate: true, customer: chola }), 3, 'cash', true),
    chola,
    {},
  );
  sale.items[0] = { ...sale.items[0], quantity: 3, taxable_amount: 300, igst_amount: 84, cess_amount: 36 };

  it('names the customer and the invoice and splits the tax as the sale did', () => {
    const lines = linesFromSale(sale).map((l) => ({ ...l, return_qty: 1 }));
    const created = { id: 6, invoice_number: sale.invoice_number, return_number: 'CN-20260314-0002', subtotal: 100,
      tax_amount: 40, total: 140, cess_amount: 12, created_at: '2026-03-14 06:00:00' };
    const done = returnCompletionOf(created, sale, lines, 'Damaged', '');
    const row: SalesReturnSummary = {
      cess_amount: 12, created_at: created.created_at, customer_gstin: sale.customer_gstin, customer_name: 'Chola Stores',
      customer_state_code: '33', id: 6, invoice_number: sale.invoice_number, is_interstate: true, items: done.items,
      reason: 'Damaged', return_number: created.return_number, sale_id: sale.id, status: 'completed', subtotal: 100,
      tax_amount: 40, total: 140, user_name: 'Asha Rao',
    };
    const fresh = creditNoteFromCompletion(done, settings);
    const reprint = creditNoteFromReturn(row, settings);

    expectSameFields(reprint, fresh);
    expect(fresh).toMatchObject({ date: '2026-03-14 11:30', customerName: 'Chola Stores',
      customerGstin: '33ABCDE1234F1Z5', customerStateCode: '33', invoiceNumber: 'INV-20260314-0007' });
    expect(creditNoteTax(fresh)).toEqual([{ label: 'IGST', amount: 28 }, { label: 'Cess', amount: 12 }]);
    const markup = renderToStaticMarkup(<CreditNote data={reprint} />);
    expect(markup).toBe(renderToStaticMarkup(<CreditNote data={fresh} />));
    expect(markup).toContain('Tamil Nadu (33)');
  });

  it.each([
    ['intra-state halves', { taxAmount: 18, cessAmount: 0, isInterstate: false }, [['CGST', 9], ['SGST', 9]]],
    ['intra-state with cess', { taxAmount: 20, cessAmount: 2, isInterstate: false }, [['CGST', 9], ['SGST', 9], ['Cess', 2]]],
    ['inter-state', { taxAmount: 18, cessAmount: 0, isInterstate: true }, [['IGST', 18]]],
    ['no tax', { taxAmount: 0, cessAmount: 0, isInterstate: true }, [['Tax', 0]]],
  ] as const)('splits its tax: %s', (_label, data, rows) => {
    expect(creditNoteTax(data).map((r) => [r.label, r.amount])).toEqual(rows);
  });
});

describe('the debit note', () => {
  const ret: PurchaseReturn = {
    id: 3, return_number: 'DN-20260314-0001', purchase_id: 9, purchase_number: 'PUR-20260310-0002', party_id: 4,
    party_name: 'Kaveri Traders', user_id: 1, user_name: 'Asha Rao', reason: 'Damaged in transit',
    items: [{ product_id: 1, product_name: 'Rice 25kg', hsn_code: '1006', quantity: 2, unit_price: 1200, gst_rate: 5,
      gst_amount: 120, line_total: 2400 }],
    subtotal: 2400, tax_amount: 120, total: 2520, status: 'completed', created_at: '2026-03-14 06:00:00',
    party_address: 'APMC Yard, Mysuru', party_gstin: '29AAACK1234A1Z5',
  };

  it('names the vendor as recipient with address and GSTIN, and dates itself by the stored time', () => {
    expect(debitNoteData(ret, settings)).toMatchObject({
      vendorName: 'Kaveri Traders', vendorAddress: 'APMC Yard, Mysuru', vendorGstin: '29AAACK1234A1Z5',
      date: '2026-03-14 11:30', returnNumber: 'DN-20260314-0001', purchaseNumber: 'PUR-20260310-0002',
      subtotal: 2400, taxAmount: 120, total: 2520,
    });
    const bare = debitNoteData({ ...ret, party_address: null, party_gstin: null }, settings);
    expect([bare.vendorAddress, bare.vendorGstin]).toEqual([undefined, undefined]);
  });
});
