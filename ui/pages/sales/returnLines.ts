// The return wizard's lines: what can still be returned of each sale line,
// the typed quantities, and the refund figures, prorated from the sale line's
// stored amounts by the share of its quantity returned.
import type { SaleDetail, SalesReturnItemIn } from '../../api';
import { roundQuantity } from '../../lib/quantity';
import type { ReturnCompletion } from './salesHistory';

export const RETURN_REASONS = [
  'Defective',
  'Wrong item',
  'Customer changed mind',
  'Damaged',
  'Expired',
  'Other',
] as const;

export interface SalesReturnLine {
  id: number;
  product_id: number;
  product_name: string;
  hsn_code: string;
  quantity: number;
  already_returned: number;
  returnable_qty: number;
  return_qty: number;
  unit_price: number;
  gst_rate: number;
  cess_rate: number;
  cgst_amount: number;
  sgst_amount: number;
  igst_amount: number;
  cess_amount: number;
  taxable_amount: number;
  selected: boolean;
}

const num = (n: number | null | undefined): number => (typeof n === 'number' && Number.isFinite(n) ? n : 0);

/** Every line of the sale, each preset to its whole returnable quantity. */
export function linesFromSale(sale: SaleDetail): SalesReturnLine[] {
  return sale.items.map((item) => {
    const quantity = num(item.quantity);
    const already = num(item.returned_qty);
    const returnable = Math.max(0, roundQuantity(quantity - already));
    return {
      id: item.id,
      product_id: item.product_id,
      product_name: item.product_name,
      hsn_code: item.hsn_code ?? '',
      quantity,
      already_returned: already,
      returnable_qty: returnable,
      return_qty: returnable,
      unit_price: num(item.unit_price),
      gst_rate: num(item.gst_rate),
      cess_rate: num(item.cess_rate),
      cgst_amount: num(item.cgst_amount),
      sgst_amount: num(item.sgst_amount),
      igst_amount: num(item.igst_amount),
      cess_amount: num(item.cess_amount),
      taxable_amount: num(item.taxable_amount),
      selected: returnable > 0,
    };
  });
}

/** A typed quantity, to three decimals, held to between 0 and what remains; text that is no number counts as 0. */
export function clampReturnQty(text: string, returnable: number): number {
  const n = Number(text);
  if (text.trim() === '' || !Number.isFinite(n)) return 0;
  return Math.min(Math.max(roundQuantity(n), 0), returnable);
}

export function linesToReturn(lines: readonly SalesReturnLine[]): SalesReturnLine[] {
  return lines.filter((l) => l.selected && l.return_qty > 0);
}

export interface ReturnLineFigures {
  taxable: number;
  cgst: number;
  sgst: number;
  igst: number;
  cess: number;
  gst: number;
  total: number;
}

/** The returned share of the sale line's stored taxable value and taxes. */
export function returnLineFigures(line: SalesReturnLine): ReturnLineFigures {
  const share = line.quantity > 0 ? line.return_qty / line.quantity : 0;
  const cgst = line.cgst_amount * share;
  const sgst = line.sgst_amount * share;
  const igst = line.igst_amount * share;
  const cess = line.cess_amount * share;
  const gst = cgst + sgst + igst + cess;
  const taxable = line.taxable_amount * share;
  return { taxable, cgst, sgst, igst, cess, gst, total: taxable + gst };
}

export function returnTotals(lines: readonly SalesReturnLine[]): ReturnCompletion['returnTotals'] {
  const totals = { subtotal: 0, cgst: 0, sgst: 0, igst: 0, cess: 0, tax: 0, total: 0 };
  for (const line of linesToReturn(lines)) {
    const f = returnLineFigures(line);
    totals.subtotal += f.taxable;
    totals.cgst += f.cgst;
    totals.sgst += f.sgst;
    totals.igst += f.igst;
    totals.cess += f.cess;
    totals.tax += f.gst;
    totals.total += f.total;
  }
  return totals;
}

/** The items sent to record the return, in table order; the tax is not rounded. */
export function returnItems(lines: readonly SalesReturnLine[]): Required<SalesReturnItemIn>[] {
  return linesToReturn(lines).map((line) => ({
    sale_item_id: line.id,
    product_id: line.product_id,
    product_name: line.product_name,
    quantity: line.return_qty,
    unit_price: line.unit_price,
    tax_amount: returnLineFigures(line).gst,
  }));
}

/** What the wizard hands its caller once the return is recorded. */
export function completionOf(
  created: Omit<
    ReturnCompletion,
    'reason' | 'notes' | 'customerName' | 'customerGstin' | 'customerStateCode' | 'isInterstate' | 'items' | 'returnTotals'
  >,
  sale: SaleDetail,
  lines: readonly SalesReturnLine[],
  reason: string,
  notes: string,
): ReturnCompletion {
  const sent = returnItems(lines);
  const taxable = linesToReturn(lines).map((line) => returnLineFigures(line).taxable);
  return {
    ...created,
    reason,
    notes,
    customerName: sale.customer_name,
    customerGstin: sale.customer_gstin,
    customerStateCode: sale.customer_state_code,
    isInterstate: Boolean(sale.is_interstate),
    items: sent.map((item, i) => ({ ...item, line_total: taxable[i] })),
    returnTotals: returnTotals(lines),
  };
}
