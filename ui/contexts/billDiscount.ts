// The bill discount as the cashier types it. The field keeps the typed text
// with the bill; an amount comes off the bill only while that text is a valid
// discount for it. A text refused once (above the bill, a percentage above
// 100, not an amount) stays refused until the cashier edits it: a bill that
// grows later never turns it into a discount nobody saw applied.
import {
  amountEntry,
  billBeforeDiscount,
  boundedDiscount,
  computeTotals,
  discountRefusal,
  DISCOUNT_OVER_BILL,
  type CartLine,
  type CartTotals,
  type DiscountType,
  type TotalsInput,
} from './cartTotals';

/** The refusal of a text that is not an amount. */
export const DISCOUNT_NOT_AN_AMOUNT = 'Discount must be an amount, like 50 or 12.50';

/** The discount part of a bill: the typed text (absent in bills kept before it was), the amount taken and its kind. */
export interface DiscountPart {
  discountEntry?: string;
  discountAmount: number;
  discountType: DiscountType;
}

// Digits, perhaps with decimals; "12." while the cashier is still typing.
const AMOUNT = /^(\d+(\.\d*)?|\.\d+)$/;

/** The figure a typed text stands for: null when empty, NaN when it is not an amount. */
export function typedDiscount(text: string): number | null {
  const trimmed = text.trim();
  if (trimmed === '') return null;
  return AMOUNT.test(trimmed) ? Number(trimmed) : NaN;
}

/** The text the field shows: what was typed, or for a bill kept without it, its amount. */
export function discountEntryOf(bill: DiscountPart): string {
  return bill.discountEntry ?? amountEntry(bill.discountAmount);
}

/**
 * The amount a typed text gives before the bill is looked at: the figure when
 * it is an amount (a percentage at most 100), else none.
 */
export function amountOfEntry(text: string, type: DiscountType): number {
  const typed = typedDiscount(text);
  if (typed === null || Number.isNaN(typed)) return 0;
  if (type === 'percent' && typed > 100) return 0;
  return boundedDiscount(typed, type);
}

/**
 * Why the bill's discount text gives no discount, or null when it stands (or is
 * empty). `bill` is the bill before its discount. A text whose figure is not the
 * amount kept was refused when it was typed, and stays so.
 */
export function entryRefusal(part: DiscountPart, bill: number): string | null {
  const typed = typedDiscount(discountEntryOf(part));
  if (typed !== null && Number.isNaN(typed)) return DISCOUNT_NOT_AN_AMOUNT;
  if ((typed ?? 0) !== part.discountAmount) return DISCOUNT_OVER_BILL;
  return discountRefusal(part.discountAmount, part.discountType, bill);
}

/** The refusal of a bill's discount, read from the bill and its totals. */
export function billDiscountRefusal(bill: DiscountPart & Pick<CartTotals, 'subtotal' | 'taxTotal'>): string | null {
  return entryRefusal(bill, billBeforeDiscount(bill));
}

/** What settles a flat discount against its bill: the lines and the two price flags. */
export interface BillFlags {
  priceIncludesGst: boolean;
  gstEnabled: boolean;
}

/**
 * A bill after a change: a flat amount now above the bill (lines taken off, or
 * typed too large) is refused for good, its text kept for the cashier to correct.
 */
export function settleDiscount<B extends DiscountPart & { items: CartLine[]; isInterstate: boolean }>(
  bill: B,
  flags: BillFlags,
): B {
  if (bill.discountType !== 'flat' || bill.discountAmount <= 0) return bill;
  const { items, isInterstate } = bill;
  const totals = computeTotals({ ...flags, items, isInterstate, discountAmount: 0, discountType: 'flat', autoRoundOff: false });
  if (discountRefusal(bill.discountAmount, 'flat', billBeforeDiscount(totals)) === null) return bill;
  return { ...bill, discountEntry: discountEntryOf(bill), discountAmount: 0 };
}

/** The bill's totals as shown: a refused discount takes nothing off. */
export function shownTotals(input: TotalsInput, entry: string | undefined): CartTotals {
  const totals = computeTotals(input);
  if (input.discountAmount <= 0) return totals;
  const part = { discountEntry: entry, discountAmount: input.discountAmount, discountType: input.discountType };
  if (entryRefusal(part, billBeforeDiscount(totals)) === null) return totals;
  return computeTotals({ ...input, discountAmount: 0 });
}
