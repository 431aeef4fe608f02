// The figures of a bill, derived from its lines and flags. All tax arithmetic
// comes from ui/tax; this module only adds the lines up and applies the bill
// discount and the round-off.
import type { Customer } from '../api/types';
import { buildHsnSummary, lineFigures, round2, type HsnSummaryRow } from '../tax';

/** One line of the bill; the key order is the order stored in a held bill. */
export interface CartLine {
  product_id: number;
  item_code: string;
  product_name: string;
  hsn_code: string;
  unit_price: number;
  gst_rate: number;
  cess_rate: number;
  /** The product's unit (kg, ltr, pcs...), as printed on the invoice. */
  unit?: string;
  quantity: number;
  /** Line discount in currency. */
  discount: number;
  notes: string;
}

export type DiscountType = 'flat' | 'percent';

export interface TotalsInput {
  items: readonly CartLine[];
  discountAmount: number;
  discountType: DiscountType;
  isInterstate: boolean;
  priceIncludesGst: boolean;
  autoRoundOff: boolean;
  gstEnabled: boolean;
}

export interface CartTotals {
  subtotal: number;
  cgstTotal: number;
  sgstTotal: number;
  igstTotal: number;
  cessTotal: number;
  taxTotal: number;
  discountValue: number;
  roundOffAmount: number;
  grandTotal: number;
  itemCount: number;
  hsnSummary: HsnSummaryRow[];
}

/**
 * How many items a bill has: its lines. The cart's title, the payment dialog
 * and the held bills all count this way, so one bill reads the same on each
 * (two packets of tea and 1.235 kg of sugar are two items).
 */
export function billItemCount(items: readonly unknown[]): number {
  return items.length;
}

export function computeTotals(input: TotalsInput): CartTotals {
  const { items, gstEnabled, isInterstate, priceIncludesGst } = input;
  let subtotal = 0;
  let lineValues = 0;
  let cgst = 0;
  let sgst = 0;
  let igst = 0;
  let cess = 0;
  for (const line of items) {
    const figures = lineFigures(line, { interstate: isInterstate, pricesIncludeGst: priceIncludesGst, gstEnabled });
    lineValues += figures.lineValue;
    subtotal += figures.taxableValue;
    if (!gstEnabled) continue;
    cgst += figures.tax.cgstAmount;
    sgst += figures.tax.sgstAmount;
    igst += figures.tax.igstAmount;
    cess += figures.tax.cessAmount;
  }
  const tax = cgst + sgst + igst + cess;
  // The discount is taken off after tax and never changes a tax figure.
  const discountValue =
    input.discountType === 'percent' ? (subtotal * input.discountAmount) / 100 : input.discountAmount;

  let beforeRounding: number;
  if (!gstEnabled) beforeRounding = subtotal - discountValue;
  else if (priceIncludesGst) beforeRounding = lineValues - discountValue;
  else beforeRounding = subtotal + tax - discountValue;
  const total = round2(Math.max(0, beforeRounding));

  let grandTotal = total;
  let roundOffAmount = 0;
  if (input.autoRoundOff && total > 0) {
    grandTotal = Math.round(total);
    roundOffAmount = round2(grandTotal - total);
  }

  return {
    subtotal: round2(subtotal),
    cgstTotal: round2(cgst),
    sgstTotal: round2(sgst),
    igstTotal: round2(igst),
    cessTotal: round2(cess),
    taxTotal: round2(tax),
    discountValue: round2(discountValue),
    roundOffAmount,
    grandTotal,
    itemCount: billItemCount(items),
    hsnSummary: gstEnabled ? buildHsnSummary(items, isInterstate, priceIncludesGst) : [],
  };
}

/**
 * A bill discount as it may be kept: never below 0, a percentage never above
 * 100, and anything that is not a finite number counts as 0.
 */
export function boundedDiscount(amount: number, type: DiscountType): number {
  if (!Number.isFinite(amount) || amount < 0) return 0;
  return type === 'percent' ? Math.min(amount, 100) : amount;
}

/** The refusal of a bill discount larger than the bill, here and in the back end. */
export const DISCOUNT_OVER_BILL = 'Discount cannot exceed the bill';

/**
 * What a bill discount may take off at most: the bill before its discount, as
 * the sale carries it (subtotal plus tax), so the back end's check agrees.
 */
export function billBeforeDiscount(totals: Pick<CartTotals, 'subtotal' | 'taxTotal'>): number {
  return round2(totals.subtotal + totals.taxTotal);
}

/**
 * Why a bill discount cannot stand on a bill of `bill` before its discount, or
 * null when it can: a flat amount above the bill, or a percentage above 100.
 * The whole bill, or 100 %, is taken. What is not a number or below 0 is left
 * to `boundedDiscount`, which reads it as no discount.
 */
export function discountRefusal(amount: number, type: DiscountType, bill: number): string | null {
  if (!Number.isFinite(amount) || amount < 0) return null;
  const over = type === 'percent' ? amount > 100 : round2(amount) > round2(bill);
  return over ? DISCOUNT_OVER_BILL : null;
}


export interface CartState {
  items: CartLine[];
  /** The discount as typed; absent in a bill kept before the text was. */
  discountEntry?: string;
  discountAmount: number;
  discountType: DiscountType;
  notes: string;
  /** The buyer, kept with the bill so a bill read back or resumed keeps its kind of tax. */
  customer?: Customer | null;
  isInterstate?: boolean;
}

/** The text of a discount amount, as a bill kept without its typed text shows it. */
export const amountEntry = (amount: number): string => (amount > 0 ? String(amount) : '');

/**
 * The held-bill text of a cart: its lines, discount and notes, then the buyer
 * and the kind of tax when the cart names them. The typed discount is written
 * only where it says more than its amount (a refused entry, "10.50" for 10.5),
 * so a bill reads back to the same text.
 */
export function cartStateText(state: CartState): string {
  const entry = state.discountEntry;
  const text: Record<string, unknown> = {
    items: state.items,
    discountEntry: entry === undefined || entry === amountEntry(state.discountAmount) ? undefined : entry,
    discountAmount: state.discountAmount,
    discountType: state.discountType,
    notes: state.notes,
  };
  if (state.customer !== undefined) text.customer = state.customer;
  if (state.isInterstate !== undefined) text.isInterstate = state.isInterstate;
  return JSON.stringify(text);
}

/**
 * Reads a held bill's text. Null when it is not JSON, not an object, or its
 * items are present but not a list: such a bill changes nothing.
 */
export function parseCartState(text: string): CartState | null {
  let parsed: unknown;
  try {
    parsed = JSON.parse(text);
  } catch (error) {
    console.error('Failed to restore cart:', error);
    return null;
  }
  if (typeof parsed !== 'object' || parsed === null || Array.isArray(parsed)) {
    console.error('Failed to restore cart:', 'not a cart');
    return null;
  }
  const saved = parsed as Record<string, unknown>;
  if (saved.items !== undefined && saved.items !== null && !Array.isArray(saved.items)) {
    console.error('Failed to restore cart:', 'items are not a list');
    return null;
  }
  const discountType: DiscountType = saved.discountType === 'percent' ? 'percent' : 'flat';
  const amount = boundedDiscount(typeof saved.discountAmount === 'number' ? saved.discountAmount : 0, discountType);
  return {
    items: Array.isArray(saved.items) ? (saved.items as CartLine[]) : [],
    // Always set, so a bill taken up never shows the text of the bill it replaces.
    discountEntry: typeof saved.discountEntry === 'string' ? saved.discountEntry : amountEntry(amount),
    discountAmount: amount,
    discountType,
    notes: typeof saved.notes === 'string' ? saved.notes : '',
    customer: isCustomer(saved.customer) ? saved.customer : null,
    isInterstate: saved.isInterstate === true,
  };
}

// A buyer kept with a bill: an object with a numeric id and a name.
function isCustomer(value: unknown): value is Customer {
  const c = value as { id?: unknown; name?: unknown } | null;
  return typeof c === 'object' && c !== null && typeof c.id === 'number' && typeof c.name === 'string';
}
