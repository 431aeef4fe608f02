// What the billing screen builds from the cart: the sale record, the receipt
// and invoice records, and the small readings of its fields.
import type { CreateSale, Party, Product, SaleItem, SettingsMap } from '../../api';
import type { CartCustomer, CartLine, CartTotals, DiscountType, NewCartLine } from '../../contexts/CartContext';
import { localDate as localDayOf, localMinute } from '../../lib/localTime';
import { roundQuantity } from '../../lib/quantity';
import { AMOUNT_OUT_OF_RANGE, lineWithinBounds } from '../../lib/quantityRules';
import {
  businessState,
  buyerStateCode,
  hsnSummaryOfLines,
  placeOfSupply,
  roundOffOf,
  type ReceiptData,
  type SalesInvoiceData,
} from '../../printing/documents';
import { isInterstateSupply, lineFigures, stateFromGstin } from '../../tax';

export type PaymentMethod = 'cash' | 'card' | 'upi' | 'other';

/** The cart as the sale and the prints read it. */
export interface BillSnapshot extends CartTotals {
  items: CartLine[];
  customer: CartCustomer | null;
  tableId: number | null;
  discountAmount: number;
  discountType: DiscountType;
  notes: string;
  isInterstate: boolean;
  priceIncludesGst: boolean;
  /** The revision of the table's kept order being charged; null at the counter or with none kept. */
  tableRevision?: number | null;
  /** The revision of the counter's kept bill being charged; null with none kept. */
  counterRevision?: number | null;
}

export function lineFromProduct(product: Product): NewCartLine {
  return {
    product_id: product.id,
    item_code: product.item_code || '',
    product_name: product.name,
    hsn_code: product.hsn_code || '',
    unit_price: product.price,
    gst_rate: product.gst_rate,
    cess_rate: product.cess_rate,
    unit: product.unit || '',
  };
}

/** A tracked product with nothing in stock cannot be billed. */
export function canBill(product: Product): boolean {
  return !(product.track_inventory && product.stock_quantity <= 0);
}

/** Why adding the quantity to the product's line would pass the back end's bounds, if it would. */
export function lineRefusal(items: readonly CartLine[], product: Product, quantity: number): string | null {
  const line = items.find((item) => item.product_id === product.id);
  const total = roundQuantity((line?.quantity ?? 0) + quantity);
  return lineWithinBounds(total, line?.unit_price ?? product.price) ? null : AMOUNT_OUT_OF_RANGE;
}

/**
 * What Clear asks before it empties a bill, counting its lines; a table's
 * bill is named by its table, since its kept order goes with it.
 */
export function clearQuestion(lines: number, tableLabel: string | null): string {
  const items = lines === 1 ? '1 item' : `${lines} items`;
  return tableLabel === null ? `Clear the ${items} of this bill?` : `Clear the ${items} of table ${tableLabel}?`;
}

export function customerIsInterstate(customer: CartCustomer | null, settings: SettingsMap): boolean {
  if (!customer) return false;
  const partyState = customer.state_code || stateFromGstin(customer.gstin);
  return isInterstateSupply(businessState(settings), partyState);
}

export function customerFromParty(party: Party): CartCustomer {
  return {
    id: party.id,
    name: party.name,
    phone: party.mobile || null,
    email: party.email || null,
    gstin: party.gstin || null,
    state_code: party.state_code || null,
    address: party.billing_address || null,
    notes: party.notes || null,
    total_purchases: party.total_purchases || 0,
    created_at: party.created_at,
  };
}

/** Up to four amounts a customer is likely to hand over, none below the total. */
export function quickTenderAmounts(total: number): number[] {
  const candidates = [
    Math.ceil(total),
    Math.ceil(total / 10) * 10,
    Math.ceil(total / 50) * 50,
    Math.ceil(total / 100) * 100,
    500,
    1000,
    2000,
  ];
  const shown: number[] = [];
  for (const amount of candidates) {
    if (amount < total || shown.includes(amount)) continue;
    shown.push(amount);
    if (shown.length === 4) break;
  }
  return shown;
}

/** Cash needs an empty field (the exact amount) or at least the total. */
export function paymentValid(method: PaymentMethod, tendered: string, total: number): boolean {
  if (method !== 'cash' || tendered.trim() === '') return true;
  const value = Number(tendered);
  return Number.isFinite(value) && value >= total;
}

function figuresOf(line: CartLine, bill: BillSnapshot, gstEnabled: boolean) {
  const f = lineFigures(line, { interstate: bill.isInterstate, pricesIncludeGst: bill.priceIncludesGst, gstEnabled });
  return {
    taxable_amount: f.taxableValue,
    cgst_amount: f.tax.cgstAmount,
    sgst_amount: f.tax.sgstAmount,
    igst_amount: f.tax.igstAmount,
    cess_amount: f.tax.cessAmount,
    line_total: f.lineTotal,
  };
}

// The kept bill the sale charges: a table's order or the counter's bill, at the revision this till last wrote or read.
function keptRevision(bill: BillSnapshot): Pick<CreateSale, 'table_revision' | 'counter_revision'> {
  if (bill.tableId !== null) return bill.tableRevision != null ? { table_revision: bill.tableRevision } : {};
  return bill.counterRevision != null ? { counter_revision: bill.counterRevision } : {};
}

export function buildCreateSale(
  bill: BillSnapshot,
  userId: number,
  method: PaymentMethod,
  gstEnabled: boolean,
): CreateSale {
  const items: SaleItem[] = bill.items.map((line) => ({
    product_id: line.product_id,
    item_code: line.item_code || null,
    product_name: line.product_name,
    hsn_code: line.hsn_code || null,
    quantity: line.quantity,
    unit_price: line.unit_price,
    gst_rate: line.gst_rate,
    cess_rate: line.cess_rate,
    discount: line.discount,
    ...figuresOf(line, bill, gstEnabled),
  }));
  return {
    order_type: 'standard',
    table_id: bill.tableId,
    customer_id: bill.customer ? bill.customer.id : null,
    customer_gstin: bill.customer?.gstin || null,
    customer_state_code: billedState(bill) ?? null,
    is_interstate: bill.isInterstate,
    user_id: userId,
    subtotal: bill.subtotal,
    tax_amount: bill.taxTotal,
    cgst_amount: bill.cgstTotal,
    sgst_amount: bill.sgstTotal,
    igst_amount: bill.igstTotal,
    cess_amount: bill.cessTotal,
    discount_amount: bill.discountValue,
    discount_type: bill.discountAmount > 0 ? bill.discountType : null,
    total: bill.grandTotal,
    payment_method: method,
    notes: bill.notes || null,
    ...keptRevision(bill),
    items,
  };
}

export interface SaleCompletion {
  id: number;
  invoice_number: string;
  /** The sale's stored time: fresh prints show it as a reprint will. */
  created_at: string;
  paymentMethod: PaymentMethod;
  amountTendered?: number;
  change?: number;
}

export function completionOf(
  created: { id: number; invoice_number: string; created_at: string },
  method: PaymentMethod,
  tendered: string,
  total: number,
): SaleCompletion {
  const completion: SaleCompletion = { ...created, paymentMethod: method };
  if (method === 'cash' && tendered.trim() !== '') {
    const amount = Number(tendered);
    completion.amountTendered = amount;
    completion.change = Math.max(0, amount - total);
  }
  return completion;
}

const orAbsent = (text: string | null | undefined) => (text ? text : undefined);

/**
 * The HSN summary of the lines as the sale stores them (each line's tax
 * rounded on its own), so a fresh print's summary is the one a reprint gives.
 */
function billedHsnSummary(bill: BillSnapshot, gstEnabled: boolean) {
  if (!gstEnabled) return [];
  const lines = bill.items.map((line) => ({ ...line, ...figuresOf(line, bill, gstEnabled) }));
  return hsnSummaryOfLines(lines, bill.isInterstate);
}

/** The buyer's state the sale stores: the customer's code, else the start of the GSTIN. */
function billedState(bill: BillSnapshot): string | undefined {
  return bill.customer ? buyerStateCode(bill.customer.state_code, bill.customer.gstin) : undefined;
}

export function buildReceiptData(
  bill: BillSnapshot,
  completion: SaleCompletion,
  settings: SettingsMap,
  gstEnabled: boolean,
): ReceiptData {
  return {
    invoiceNumber: completion.invoice_number,
    date: localMinute(completion.created_at),
    items: bill.items.map((line) => ({ ...line })),
    subtotal: bill.subtotal,
    cgstTotal: bill.cgstTotal,
    sgstTotal: bill.sgstTotal,
    igstTotal: bill.igstTotal,
    cessTotal: bill.cessTotal,
    taxTotal: bill.taxTotal,
    discountValue: bill.discountValue,
    roundOffAmount: roundOffOf(bill),
    grandTotal: bill.grandTotal,
    isInterstate: bill.isInterstate,
    hsnSummary: billedHsnSummary(bill, gstEnabled),
    paymentMethod: completion.paymentMethod,
    amountTendered: completion.amountTendered,
    change: completion.change,
    businessName: settings.business_name ?? '',
    businessAddress: settings.business_address ?? '',
    businessPhone: settings.business_phone ?? '',
    businessGstin: settings.business_gstin || '',
    currencySymbol: settings.currency_symbol ?? '',
    customerName: orAbsent(bill.customer?.name),
    customerGstin: orAbsent(bill.customer?.gstin),
    termsAndConditions: settings.invoice_terms || '',
    footerNote: settings.invoice_footer_note || '',
  };
}

export function buildSalesInvoiceData(
  bill: BillSnapshot,
  completion: SaleCompletion,
  settings: SettingsMap,
  gstEnabled: boolean,
): SalesInvoiceData {
  const buyerState = billedState(bill);
  return {
    invoiceNumber: completion.invoice_number,
    date: localDayOf(completion.created_at),
    placeOfSupply: placeOfSupply(bill.isInterstate, buyerState, businessState(settings)),
    isInterstate: bill.isInterstate,
    businessName: settings.business_name ?? '',
    businessAddress: settings.business_address ?? '',
    businessPhone: settings.business_phone ?? '',
    businessEmail: orAbsent(settings.business_email),
    businessGstin: settings.business_gstin || '',
    businessStateCode: orAbsent(settings.business_state_code),
    customerName: orAbsent(bill.customer?.name),
    customerAddress: orAbsent(bill.customer?.address),
    customerGstin: orAbsent(bill.customer?.gstin),
    customerStateCode: buyerState,
    items: bill.items.map((line) => ({
      product_name: line.product_name,
      item_code: orAbsent(line.item_code),
      hsn_code: orAbsent(line.hsn_code),
      quantity: line.quantity,
      unit: orAbsent(line.unit),
      unit_price: line.unit_price,
      discount: line.discount,
      gst_rate: line.gst_rate,
      cess_rate: line.cess_rate,
      ...figuresOf(line, bill, gstEnabled),
    })),
    hsnSummary: billedHsnSummary(bill, gstEnabled),
    subtotal: bill.subtotal,
    cgstTotal: bill.cgstTotal,
    sgstTotal: bill.sgstTotal,
    igstTotal: bill.igstTotal,
    cessTotal: bill.cessTotal,
    taxTotal: bill.taxTotal,
    discountValue: bill.discountValue,
    roundOffAmount: roundOffOf(bill),
    grandTotal: bill.grandTotal,
    paymentMethod: completion.paymentMethod,
    currencySymbol: settings.currency_symbol ?? '',
    termsAndConditions: orAbsent(settings.invoice_terms),
    footerNote: orAbsent(settings.invoice_footer_note),
    bankDetails: orAbsent(settings.bank_details),
    gstEnabled,
  };
}
