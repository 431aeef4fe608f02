// What the sales history screen builds from stored sales and returns: the
// reprinted receipt and invoice, credit notes, the figures of its chips and
// the CSV export.
import type { Sale, SaleDetail, SaleExportRow, SalesReturnSummary, SettingsMap } from '../../api';
import type { CreditNoteData } from '../../printing/creditNote';
import {
  businessState,
  buyerStateCode,
  hsnSummaryOfLines,
  placeOfSupply,
  roundOffOf,
  type ReceiptData,
  type SalesInvoiceData,
} from '../../printing/documents';
import { buildCsv } from '../../lib/csv';
import { localDate as localDayOf, localDateTime, localDay, localMinute, shiftDay } from '../../lib/localTime';
import type { HsnSummaryRow } from '../../tax';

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

/** Tax per HSN code of a stored sale, from its stored amounts. */
export function hsnSummaryOfSale(sale: Pick<SaleDetail, 'items' | 'is_interstate'>): HsnSummaryRow[] {
  return hsnSummaryOfLines(sale.items, Boolean(sale.is_interstate));
}

/** The stored bill's figures, with the round-off that makes them add up to its total. */
function storedTotals(sale: SaleDetail) {
  const figures = {
    subtotal: num(sale.subtotal),
    cgstTotal: num(sale.cgst_amount),
    sgstTotal: num(sale.sgst_amount),
    igstTotal: num(sale.igst_amount),
    cessTotal: num(sale.cess_amount),
    taxTotal: num(sale.tax_amount),
    discountValue: num(sale.discount_amount),
    grandTotal: num(sale.total),
  };
  return { ...figures, roundOffAmount: roundOffOf(figures) };
}

/**
 * The receipt of a stored sale, as it was first printed but for the tendered
 * amount and the change, which are not stored.
 */
export function receiptFromSale(sale: SaleDetail, settings: SettingsMap): ReceiptData {
  return {
    invoiceNumber: sale.invoice_number,
    date: localMinute(sale.created_at),
    items: sale.items.map((line) => ({
      product_id: line.product_id,
      item_code: line.item_code ?? '',
      product_name: line.product_name,
      hsn_code: line.hsn_code ?? '',
      unit_price: num(line.unit_price),
      gst_rate: num(line.gst_rate),
      cess_rate: num(line.cess_rate),
      unit: line.unit,
      quantity: num(line.quantity),
      discount: num(line.discount),
      notes: '',
    })),
    ...storedTotals(sale),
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
    termsAndConditions: settings.invoice_terms || '',
    footerNote: settings.invoice_footer_note || '',
  };
}

/**
 * The A4/A5 invoice of a stored sale, as it was first printed: the buyer's
 * GSTIN and state as stored with the sale, the place of supply they give, the
 * customer's address, each product's unit and the round-off of the stored total.
 */
export function invoiceFromSale(sale: SaleDetail, settings: SettingsMap, gstEnabled: boolean): SalesInvoiceData {
  const interstate = Boolean(sale.is_interstate);
  const buyerState = buyerStateCode(sale.customer_state_code, sale.customer_gstin);
  return {
    invoiceNumber: sale.invoice_number,
    date: localDayOf(sale.created_at),
    placeOfSupply: placeOfSupply(interstate, buyerState, businessState(settings)),
    businessStateCode: orAbsent(settings.business_state_code),
    isInterstate: interstate,
    businessName: settings.business_name ?? '',
    businessAddress: settings.business_address ?? '',
    businessPhone: settings.business_phone ?? '',
    businessEmail: orAbsent(settings.business_email),
    businessGstin: settings.business_gstin || '',
    customerName: orAbsent(sale.customer_name),
    customerAddress: orAbsent(sale.customer_address),
    customerGstin: orAbsent(sale.customer_gstin),
    customerStateCode: buyerState,
    items: sale.items.map((line) => ({
      product_name: line.product_name,
      item_code: orAbsent(line.item_code),
      hsn_code: orAbsent(line.hsn_code),
      quantity: num(line.quantity),
      unit: orAbsent(line.unit),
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
    ...storedTotals(sale),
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

/** A credit note printed again from a listed return, as it was first printed. */
export function creditNoteFromReturn(row: SalesReturnSummary, settings: SettingsMap): CreditNoteData {
  return {
    returnNumber: row.return_number,
    invoiceNumber: row.invoice_number,
    date: localMinute(row.created_at),
    reason: row.reason ?? '',
    items: (row.items ?? []).map((item) => ({ ...item })),
    subtotal: num(row.subtotal),
    taxAmount: num(row.tax_amount),
    total: num(row.total),
    isInterstate: Boolean(row.is_interstate),
    cessAmount: num(row.cess_amount),
    customerName: row.customer_name,
    customerGstin: row.customer_gstin,
    customerStateCode: buyerStateCode(row.customer_state_code, row.customer_gstin),
    ...businessFields(settings),
  };
}

/** What the return wizard hands back when a return is recorded. */
export interface ReturnCompletion {
  id: number;
  /** The return's stored time. */
  created_at: string;
  /** The cess within `tax_amount`. */
  cess_amount: number;
  invoice_number: string;
  return_number: string;
  subtotal: number;
  tax_amount: number;
  total: number;
  reason: string;
  notes: string;
  customerName: string | null;
  customerGstin: string | null;
  customerStateCode: string | null;
  isInterstate: boolean;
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

/** The credit note of a return just recorded: the same text a reprint of it gives. */
export function creditNoteFromCompletion(done: ReturnCompletion, settings: SettingsMap): CreditNoteData {
  return {
    returnNumber: done.return_number,
    invoiceNumber: done.invoice_number,
    date: localMinute(done.created_at),
    reason: done.reason ?? '',
    items: (done.items ?? []).map((item) => ({ ...item })),
    subtotal: num(done.subtotal),
    taxAmount: num(done.tax_amount),
    total: num(done.total),
    isInterstate: Boolean(done.isInterstate),
    cessAmount: num(done.cess_amount),
    customerName: done.customerName,
    customerGstin: done.customerGstin,
    customerStateCode: buyerStateCode(done.customerStateCode, done.customerGstin),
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
