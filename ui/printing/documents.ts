// The data records of the receipt and the sales invoice. The templates print
// only what these hold; callers fill them from a sale and the settings.
import type { SettingsMap } from '../api';
import { round2, roundedHsnRow, stateFromGstin, stateName, type HsnSummaryRow } from '../tax';

export interface ReceiptItem {
  product_name: string;
  hsn_code?: string | null;
  quantity: number;
  /** The product's unit (kg, ltr, pcs...); a measured one is printed beside the quantity. */
  unit?: string | null;
  unit_price: number;
  gst_rate: number;
}

export interface ReceiptData {
  invoiceNumber: string;
  date: string;
  items: ReceiptItem[];
  subtotal: number;
  cgstTotal: number;
  sgstTotal: number;
  igstTotal: number;
  cessTotal: number;
  taxTotal: number;
  discountValue: number;
  grandTotal: number;
  roundOffAmount?: number;
  isInterstate: boolean;
  hsnSummary: HsnSummaryRow[];
  paymentMethod: string;
  amountTendered?: number;
  change?: number;
  businessName: string;
  businessAddress: string;
  businessPhone: string;
  businessGstin: string;
  currencySymbol: string;
  customerName?: string;
  customerGstin?: string;
  termsAndConditions?: string;
  footerNote?: string;
}

export interface SalesInvoiceItem {
  product_name: string;
  item_code?: string | null;
  hsn_code?: string | null;
  quantity: number;
  unit?: string | null;
  unit_price: number;
  discount?: number | null;
  taxable_amount: number;
  gst_rate: number;
  cess_rate: number;
  cgst_amount: number;
  sgst_amount: number;
  igst_amount: number;
  cess_amount: number;
  line_total: number;
}

export interface SalesInvoiceData {
  invoiceNumber: string;
  date: string;
  placeOfSupply?: string;
  isInterstate: boolean;
  businessName: string;
  businessAddress: string;
  businessPhone: string;
  businessEmail?: string;
  businessGstin: string;
  businessStateCode?: string;
  customerName?: string;
  customerAddress?: string;
  customerPhone?: string;
  customerGstin?: string;
  customerStateCode?: string;
  items: SalesInvoiceItem[];
  hsnSummary: HsnSummaryRow[];
  subtotal: number;
  cgstTotal: number;
  sgstTotal: number;
  igstTotal: number;
  cessTotal: number;
  taxTotal: number;
  discountValue: number;
  grandTotal: number;
  roundOffAmount?: number;
  paymentMethod?: string;
  currencySymbol: string;
  termsAndConditions?: string;
  footerNote?: string;
  bankDetails?: string;
  gstEnabled?: boolean;
}

export type PaperSize = 'A4' | 'A5';

/**
 * The round-off that makes the printed rows add up to the grand total:
 * the total less (subtotal + tax - discount), to the paisa.
 */
export function roundOffOf(bill: { grandTotal: number; subtotal: number; taxTotal: number; discountValue: number }) {
  const roundOff = round2(bill.grandTotal - (bill.subtotal + bill.taxTotal - bill.discountValue));
  return roundOff === 0 ? 0 : roundOff; // no "-0.00"
}

/** The buyer's state: the code given, else the start of the GSTIN; undefined when neither. */
export function buyerStateCode(stateCode: string | null | undefined, gstin: string | null | undefined) {
  return stateCode || stateFromGstin(gstin) || undefined;
}

/** The business's state: its state code, else the start of its GSTIN. */
export function businessState(settings: SettingsMap): string {
  return settings.business_state_code || stateFromGstin(settings.business_gstin);
}

/**
 * The place of supply as printed, "Tamil Nadu (33)": the buyer's state for an
 * inter-state sale, else the business's. Undefined when that state is unknown.
 */
export function placeOfSupply(
  isInterstate: boolean,
  buyerState: string | undefined,
  businessState: string | undefined,
): string | undefined {
  return stateWithCode(isInterstate ? buyerState : businessState);
}

/** "Tamil Nadu (33)", or undefined for an unknown or empty code. */
export function stateWithCode(code: string | null | undefined): string | undefined {
  const name = stateName(code);
  return name ? `${name} (${code})` : undefined;
}

/** The lines of a multi-line text, as printed one per line. */
export function textLines(text: string | undefined): string[] {
  return text ? text.split('\n') : [];
}

/** A line's tax as the sale stores it: the amounts already rounded per line. */
export interface StoredTaxLine {
  hsn_code?: string | null;
  gst_rate?: number | null;
  taxable_amount?: number | null;
  cgst_amount?: number | null;
  sgst_amount?: number | null;
  igst_amount?: number | null;
  cess_amount?: number | null;
}

const amount = (n: number | null | undefined): number => (typeof n === 'number' && Number.isFinite(n) ? n : 0);

/**
 * Tax per HSN code from the lines' stored amounts, so every row adds up to the
 * line figures printed above it. A row keeps the rates of its group's first
 * line; lines without a code go under "N/A"; sums are taken to the paisa.
 */
export function hsnSummaryOfLines(lines: readonly StoredTaxLine[], interstate: boolean): HsnSummaryRow[] {
  const rows = new Map<string, HsnSummaryRow>();
  for (const line of lines) {
    const code = line.hsn_code ? line.hsn_code : 'N/A';
    const cgst = amount(line.cgst_amount);
    const sgst = amount(line.sgst_amount);
    const igst = amount(line.igst_amount);
    const cess = amount(line.cess_amount);
    const row = rows.get(code);
    if (!row) {
      const rate = amount(line.gst_rate);
      rows.set(code, {
        hsn_code: code,
        taxable_value: amount(line.taxable_amount),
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
    row.taxable_value += amount(line.taxable_amount);
    row.cgst_amount += cgst;
    row.sgst_amount += sgst;
    row.igst_amount += igst;
    row.cess_amount += cess;
    row.total_tax += cgst + sgst + igst + cess;
  }
  return [...rows.values()].map(roundedHsnRow);
}
