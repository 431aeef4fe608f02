import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { Sale, SaleDetail, SaleDetailItem, SaleExportRow, SalesReturnSummary } from '../../api';
import {
  creditNoteFromReturn,
  defaultRange,
  hsnSummaryOfSale,
  invoiceFromSale,
  receiptFromSale,
  salesCsv,
  salesCsvFileName,
  salesTotal,
} from './salesHistory';

const item = (over: Partial<SaleDetailItem>): SaleDetailItem => ({
  cess_amount: 0, cess_rate: 0, cgst_amount: 9, discount: 0, gst_rate: 18, hsn_code: '0902', id: 1,
  igst_amount: 0, item_code: 'T1', line_total: 118, notes: null, product_id: 1, product_name: 'Tea', quantity: 1,
  returned_qty: 0, sgst_amount: 9, taxable_amount: 100, unit: null, unit_price: 100, ...over,
});

const detail = (over: Partial<SaleDetail> = {}): SaleDetail => ({
  cess_amount: 0, cgst_amount: 9, created_at: '2026-03-14 18:45:10', customer_address: null, customer_gstin: null, customer_id: null,
  customer_name: null, customer_state_code: null, discount_amount: 0, discount_type: null, id: 5, igst_amount: 0,
  invoice_number: 'INV-20260314-0001', is_interstate: false, items: [item({})], notes: null, order_type: 'standard',
  payment_method: 'upi', payment_status: 'completed', sgst_amount: 9, status: 'completed', subtotal: 100,
  tax_amount: 18, total: 118, user_name: 'Asha', ...over,
});

const settings = {
  business_name: 'Kiran Stores', business_address: 'MG Road', business_phone: '020 555', business_email: '',
  business_gstin: '27ABCDE1234F1Z5', business_state_code: '27', currency_symbol: '₹', invoice_terms: 'No refunds',
  invoice_footer_note: '', bank_details: '',
};

describe('HSN summary of a stored sale', () => {
  it('groups by code with the first line\'s rates, sums stored amounts and puts lines without a code under N/A', () => {
    const rows = hsnSummaryOfSale(
      detail({
        items: [
          item({ hsn_code: '0902', gst_rate: 18, taxable_amount: 100, cgst_amount: 9, sgst_amount: 9 }),
          item({ hsn_code: null, gst_rate: 5, taxable_amount: 40, cgst_amount: 1, sgst_amount: 1 }),
          item({ hsn_code: '0902', gst_rate: 5, taxable_amount: 50, cgst_amount: 1.25, sgst_amount: 1.25, cess_amount: 2 }),
          item({ hsn_code: '', gst_rate: 0, taxable_amount: 10, cgst_amount: 0, sgst_amount: 0 }),
        ],
      }),
    );
    expect(rows).toEqual([
      { hsn_code: '0902', taxable_value: 150, cgst_rate: 9, cgst_amount: 10.25, sgst_rate: 9, sgst_amount: 10.25,
        igst_rate: 0, igst_amount: 0, cess_amount: 2, total_tax: 22.5 },
      { hsn_code: 'N/A', taxable_value: 50, cgst_rate: 2.5, cgst_amount: 1, sgst_rate: 2.5, sgst_amount: 1,
        igst_rate: 0, igst_amount: 0, cess_amount: 0, total_tax: 2 },
    ]);
  });

  it('puts the whole rate on IGST across states', () => {
    const [row] = hsnSummaryOfSale(
      detail({ is_interstate: true, items: [item({ cgst_amount: 0, sgst_amount: 0, igst_amount: 18 })] }),
    );
    expect([row.cgst_rate, row.sgst_rate, row.igst_rate, row.igst_amount, row.total_tax]).toEqual([0, 0, 18, 18, 18]);
  });
});

describe('reprints of a stored sale', () => {
  beforeEach(() => vi.stubEnv('TZ', 'Asia/Kolkata'));
  afterEach(() => vi.unstubAllEnvs());

  it('invoice: the business state as place of supply within the state, the local day, the unit or none', () => {
    const walkIn = invoiceFromSale(detail({ items: [item({ unit: 'kg' }), item({ unit: '' })] }), settings, true);
    expect(walkIn).toMatchObject({
      date: '2026-03-15', placeOfSupply: 'Maharashtra (27)', businessStateCode: '27', roundOffAmount: 0,
      termsAndConditions: 'No refunds', gstEnabled: true,
    });
    expect(walkIn.items.map((l) => l.unit)).toEqual(['kg', undefined]);
    for (const key of ['customerName', 'customerGstin', 'customerAddress', 'customerStateCode', 'businessEmail',
      'footerNote', 'bankDetails'] as const) {
      expect(walkIn[key]).toBeUndefined();
    }
  });

  it.each([
    ['the stored state code', { customer_state_code: '33', customer_gstin: '33AAAAA0000A1Z5' }, '33', 'Tamil Nadu (33)'],
    ['the GSTIN of a sale stored without one', { customer_state_code: null, customer_gstin: '29AAAAA0000A1Z5' }, '29',
      'Karnataka (29)'],
    ['neither: no place of supply rather than a wrong one', { customer_state_code: null, customer_gstin: null },
      undefined, undefined],
  ])('inter-state invoice: the buyer\'s state from %s', (_label, over, code, place) => {
    const data = invoiceFromSale(
      detail({ is_interstate: true, customer_name: 'Chola', customer_address: 'Anna Salai', ...over }), settings, true);
    expect([data.customerStateCode, data.placeOfSupply, data.customerAddress]).toEqual([code, place, 'Anna Salai']);
  });

  it('invoice and receipt: a round-off that makes the rows add up to the stored total', () => {
    const sale = detail({ subtotal: 260, tax_amount: 10.5, cgst_amount: 5.25, sgst_amount: 5.25, total: 271 });
    expect(invoiceFromSale(sale, settings, true).roundOffAmount).toBe(0.5);
    expect(receiptFromSale(sale, settings).roundOffAmount).toBe(0.5);
    expect(receiptFromSale(detail({ subtotal: 100, tax_amount: 18, discount_amount: 18.4, total: 100 }), settings)
      .roundOffAmount).toBe(0.4);
  });

  it('receipt: the stored time in local time, terms and footer as printed; no tendered amount or change', () => {
    const r = receiptFromSale(detail({ customer_name: '' }), { ...settings, invoice_footer_note: 'Visit again' });
    expect(r).toMatchObject({ date: '2026-03-15 00:15', paymentMethod: 'upi', grandTotal: 118, taxTotal: 18,
      termsAndConditions: 'No refunds', footerNote: 'Visit again' });
    for (const key of ['amountTendered', 'change', 'customerName'] as const) {
      expect(r[key]).toBeUndefined();
    }
  });

  it('credit note of a listed return: the local time and lines; empty reason and no lines when missing', () => {
    const row: SalesReturnSummary = {
      cess_amount: 0, created_at: '2026-03-15 09:00:00', customer_gstin: null, customer_name: null,
      customer_state_code: null, id: 1, invoice_number: 'INV-1', is_interstate: false, items: undefined as never,
      reason: null, return_number: 'CN-20260315-0001', sale_id: 5, status: 'completed', subtotal: 100, tax_amount: 18,
      total: 118, user_name: 'Asha',
    };
    const note = creditNoteFromReturn(row, { currency_symbol: '₹' });
    expect(note).toMatchObject({ date: '2026-03-15 14:30', reason: '', items: [], businessGstin: '', termsAndConditions: '',
      isInterstate: false, cessAmount: 0 });
    expect(note.customerStateCode).toBeUndefined();
  });
});

afterEach(() => {
  vi.unstubAllEnvs();
});

describe('sales CSV', () => {
  const row = (over: Partial<SaleExportRow>): SaleExportRow => ({
    billed_by: 'Asha Rao', cess: 0, cgst: 9, customer_gstin: null, customer_name: null, date: '2024-05-31 23:59:59',
    discount: 0, id: 1, igst: 0, invoice_number: 'INV-20240531-0001', order_type: 'standard', payment_method: 'cash',
    sgst: 9, status: 'completed', subtotal: 100, tax_amount: 18, total: 250.0, ...over,
  });

  it('is the header alone, without a line feed, for no rows', () => {
    expect(salesCsv([])).toBe('Invoice,Date,Customer,GSTIN,Billed By,Subtotal,CGST,SGST,IGST,Cess,Tax,Discount,Total,Payment,Status');
  });

  it('quotes every cell, doubles quotes, neutralises formulas and writes numbers in their shortest form', () => {
    const text = salesCsv([
      row({}),
      row({ customer_name: 'Rao, "Sons"', customer_gstin: '29AAAAA0000A1Z5', total: 99.99, subtotal: 0.1, status: 'cancelled' }),
      row({ customer_name: '=HYPERLINK("x")', billed_by: null, cgst: null, payment_method: 'upi' }),
    ]);
    expect(text.split('\n')).toEqual([
      'Invoice,Date,Customer,GSTIN,Billed By,Subtotal,CGST,SGST,IGST,Cess,Tax,Discount,Total,Payment,Status',
      '"INV-20240531-0001","2024-05-31 23:59:59","","","Asha Rao","100","9","9","0","0","18","0","250","cash","completed"',
      '"INV-20240531-0001","2024-05-31 23:59:59","Rao, ""Sons""","29AAAAA0000A1Z5","Asha Rao","0.1","9","9","0","0","18","0","99.99","cash","cancelled"',
      '"INV-20240531-0001","2024-05-31 23:59:59","\'=HYPERLINK(""x"")","","","100","","9","0","0","18","0","250","upi","completed"',
    ]);
    expect(text.endsWith('\n')).toBe(false);
  });

  it('writes each sale at its local time, in the same form', () => {
    vi.stubEnv('TZ', 'Asia/Kolkata');
    const [, line] = salesCsv([row({ date: '2024-05-31 20:00:00' })]).split('\n');
    expect(line.split(',')[1]).toBe('"2024-06-01 01:30:00"');
    vi.stubEnv('TZ', 'America/New_York');
    const [, behind] = salesCsv([row({ date: '2024-06-01 03:00:00' })]).split('\n');
    expect(behind.split(',')[1]).toBe('"2024-05-31 23:00:00"');
  });

  it('names the file after the dates as the fields hold them', () => {
    expect(salesCsvFileName('2024-05-01', '2024-05-31')).toBe('sales_2024-05-01_to_2024-05-31.csv');
    expect(salesCsvFileName('', '2024-05-31')).toBe('sales__to_2024-05-31.csv');
  });
});

describe('screen figures', () => {
  it('starts seven days before today on the local calendar, across a month end', () => {
    expect(defaultRange(new Date(2026, 2, 3, 0, 30))).toEqual({ from: '2026-02-24', to: '2026-03-03' });
  });

  it('leaves cancelled sales out of the total', () => {
    const sale = (total: number, status: string) => ({ total, status }) as Sale;
    expect(salesTotal([sale(100, 'completed'), sale(50, 'cancelled'), sale(20.5, 'held')])).toBe(120.5);
  });
});
