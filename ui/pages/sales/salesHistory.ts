// What the sales history screen builds from stored sales and returns: the
// reprinted receipt and invoice, credit notes, the figures of its chips and
// the CSV export.
import type { Sale, SaleDetail, SaleExportRow, SalesReturnSummary, SettingsMap } from '../../api';
import type { CreditNoteData } from '../../printing/creditNote';
import type { ReceiptData, SalesInvoiceData } from '../../printing/documents';
import { buildCsv } from '../../lib/csv';
import { stateName, type HsnSummaryRow } from '../../tax';
import { localDateTime, localDay, shiftDay } from '../../lib/localTime';

const num = (n: number | null | undefined): number => (typeof n === 'number' && Number.isFinite(n) ? n : 0);
const orAbsent = (text: string | null | undefined) => (text ? text : undefined);

/** From seven days before today to today, on the local calendar. */
export function defaultRange(now: Date): { from: string; to: string } {
  const today = localDay(now);
  return { from: shiftDay(today, -7), to: today };
}

/** The sum of the listed sales that are not cancelled. */
export function salesTotal(sales: readonly Sale[]): number {
  return sales.reduce((sum, s) => (s.status === 'cancelled' ? sum : sum + num(s.total)), 0);
}

export function returnsTotal(returns: readonly SalesReturnSummary[]): number {
  return returns.reduce((sum, r) => sum + num(r.total), 0);
}

export type SaleStatusColour = 'success' | 'error' | 'warning';

export function saleStatusColour(status: string): SaleStatusColour {
  if (status === 'completed') return 'success';
  if (status === 'cancelled') return 'error';
  return 'warning';
}

/**
 * Tax per HSN code of a stored sale, from its stored amounts. A row keeps the
 * rates of its group's first line; lines without a code go under "N/A".
 */
export function hsnSummaryOfSale(sale: Pick<SaleDetail, 'items' | 'is_interstate'>): HsnSummaryRow[] {
  const rows = new Map<string, HsnSummaryRow>();
  const interstate = Boolean(sale.is_interstate);
  for (const line of sale.items) {
    const code = line.hsn_code ? line.hsn_code : 'N/A';
    const cgst = num(line.cgst_amount);
    const sgst = num(line.sgst_amount);
    const igst = num(line.igst_amount);
    const cess = num(line.cess_amount);
    const row = rows.get(code);
    if (!row) {
      const rate = num(line.gst_rate);
      rows.set(code, {
        hsn_code: code,
        taxable_value: num(line.taxable_amount),
        cgst_rate: interstate ? 0 : rate / 2,
        cgst_amount: cgst,
        sgst_rate: interstate ? 0 : rate / 2,
        sgst_amount: sgst,
        igst_rate: interstate ? rate : 0,
        igst_amount: igst,
        cess_amount: cess,
        total_tax: cgst + sgst + igst + cess,
      });
      continue;
    }
    row.taxable_value += num(line.taxable_amount);
    row.cgst_amount += cgst;
    row.sgst_amount += sgst;
    row.igst_amount += igst;
    row.cess_amount += cess;
    row.total_tax += cgst + sgst + igst + cess;
  }
  return [...rows.values()];
}

/** The receipt of a stored sale: no tendered amount, change, round-off, terms or footer. */
export function receiptFromSale(sale: SaleDetail, settings: SettingsMap): ReceiptData {
  return {
    invoiceNumber: sale.invoice_number,
    date: sale.created_at,
    items: sale.items.map((line) => ({
      product_id: line.product_id,
      item_code: line.item_code ?? '',
      product_name: line.product_name,
      hsn_code: line.hsn_code ?? '',
      unit_price: num(line.unit_price),
      gst_rate: num(line.gst_rate),
      cess_rate: num(line.cess_rate),
      quantity: num(line.quantity),
      discount: num(line.discount),
      notes: '',
    })),
    subtotal: num(sale.subtotal),
    cgstTotal: num(sale.cgst_amount),
    sgstTotal: num(sale.sgst_amount),
    igstTotal: num(sale.igst_amount),
    cessTotal: num(sale.cess_amount),
    taxTotal: num(sale.tax_amount),
    discountValue: num(sale.discount_amount),
    grandTotal: num(sale.total),
    isInterstate: Boolean(sale.is_interstate),
    hsnSummary: hsnSummaryOfSale(sale),
    paymentMethod: sale.payment_method ?? '',
    businessName: settings.business_name ?? '',
    businessAddress: settings.business_address ?? '',
    businessPhone: settings.business_phone ?? '',
    businessGstin: settings.business_gstin || '',
    currencySymbol: settings.currency_symbol ?? '',
    customerName: orAbsent(sale.customer_name),
    customerGstin: orAbsent(sale.customer_gstin),
  };
}

/**
 * The A4/A5 invoice of a stored sale. The place of supply is the business's
 * own state; a stored sale keeps no round-off and no unit, so they print as 0
 * and "Nos"; the customer's GSTIN is the customer list's current one.
 */
export function invoiceFromSale(sale: SaleDetail, settings: SettingsMap, gstEnabled: boolean): SalesInvoiceData {
  return {
    invoiceNumber: sale.invoice_number,
    date: sale.created_at.slice(0, 10),
    placeOfSupply: stateName(settings.business_state_code),
    businessStateCode: orAbsent(settings.business_state_code),
    isInterstate: Boolean(sale.is_interstate),
    businessName: settings.business_name ?? '',
    businessAddress: settings.business_address ?? '',
    businessPhone: settings.business_phone ?? '',
    businessEmail: orAbsent(settings.business_email),
    businessGstin: settings.business_gstin || '',
    customerName: orAbsent(sale.customer_name),
    customerGstin: orAbsent(sale.customer_gstin),
    items: sale.items.map((line) => ({
      product_name: line.product_name,
      item_code: orAbsent(line.item_code),
      hsn_code: orAbsent(line.hsn_code),
      quantity: num(line.quantity),
      unit: 'Nos',
      unit_price: num(line.unit_price),
      discount: num(line.discount),
      taxable_amount: num(line.taxable_amount),
      gst_rate: num(line.gst_rate),
      cess_rate: num(line.cess_rate),
      cgst_amount: num(line.cgst_amount),
      sgst_amount: num(line.sgst_amount),
      igst_amount: num(line.igst_amount),
      cess_amount: num(line.cess_amount),
      line_total: num(line.line_total),
    })),
    hsnSummary: hsnSummaryOfSale(sale),
    subtotal: num(sale.subtotal),
    cgstTotal: num(sale.cgst_amount),
    sgstTotal: num(sale.sgst_amount),
    igstTotal: num(sale.igst_amount),
    cessTotal: num(sale.cess_amount),
    taxTotal: num(sale.tax_amount),
    discountValue: num(sale.discount_amount),
    roundOffAmount: 0,
    grandTotal: num(sale.total),
    paymentMethod: sale.payment_method ?? undefined,
    currencySymbol: settings.currency_symbol ?? '',
    termsAndConditions: orAbsent(settings.invoice_terms),
    footerNote: orAbsent(settings.invoice_footer_note),
    bankDetails: orAbsent(settings.bank_details),
    gstEnabled,
  };
}

function businessFields(settings: SettingsMap) {
  return {
    businessName: settings.business_name ?? '',
    businessAddress: settings.business_address ?? '',
    businessPhone: settings.business_phone ?? '',
    businessGstin: settings.business_gstin || '',
    currencySymbol: settings.currency_symbol ?? '',
    termsAndConditions: settings.invoice_terms || '',
  };
}

/** A credit note printed again from a listed return: the stored UTC time as its date. */
export function creditNoteFromReturn(row: SalesReturnSummary, settings: SettingsMap): CreditNoteData {
  return {
    returnNumber: row.return_number,
    invoiceNumber: row.invoice_number,
    date: row.created_at,
    reason: row.reason ?? '',
    items: (row.items ?? []).map((item) => ({ ...item })),
    subtotal: num(row.subtotal),
    taxAmount: num(row.tax_amount),
    total: num(row.total),
    customerName: row.customer_name,
    customerGstin: row.customer_gstin,
    ...businessFields(settings),
  };
}

/** What the return wizard hands back when a return is recorded. */
export interface ReturnCompletion {
  id: number;
  invoice_number: string;
  return_number: string;
  subtotal: number;
  tax_amount: number;
  total: number;
  reason: string;
  notes: string;
  customerName: string | null;
  customerGstin: string | null;
  items: {
    sale_item_id: number;
    product_id: number;
    product_name: string;
    quantity: number;
    unit_price: number;
    tax_amount: number;
    line_total: number;
  }[];
  returnTotals: { subtotal: number; cgst: number; sgst: number; igst: number; cess: number; tax: number; total: number };
}

/** The credit note of a return just recorded, dated now as the user's locale writes it. */
export function creditNoteFromCompletion(done: ReturnCompletion, settings: SettingsMap, now: Date): CreditNoteData {
  return {
    returnNumber: done.return_number,
    invoiceNumber: done.invoice_number,
    date: now.toLocaleString(),
    reason: done.reason ?? '',
    items: (done.items ?? []).map((item) => ({ ...item })),
    subtotal: num(done.subtotal),
    taxAmount: num(done.tax_amount),
    total: num(done.total),
    customerName: done.customerName,
    customerGstin: done.customerGstin,
    ...businessFields(settings),
  };
}

export const SALES_CSV_HEADER = [
  'Invoice',
  'Date',
  'Customer',
  'GSTIN',
  'Billed By',
  'Subtotal',
  'CGST',
  'SGST',
  'IGST',
  'Cess',
  'Tax',
  'Discount',
  'Total',
  'Payment',
  'Status',
] as const;

export function salesCsv(rows: readonly SaleExportRow[]): string {
  return buildCsv(
    SALES_CSV_HEADER,
    rows.map((r) => [
      r.invoice_number,
      localDateTime(r.date),
      r.customer_name,
      r.customer_gstin,
      r.billed_by,
      r.subtotal,
      r.cgst,
      r.sgst,
      r.igst,
      r.cess,
      r.tax_amount,
      r.discount,
      r.total,
      r.payment_method,
      r.status,
    ]),
  );
}

export function salesCsvFileName(from: string, to: string): string {
  return `sales_${from}_to_${to}.csv`;
}
