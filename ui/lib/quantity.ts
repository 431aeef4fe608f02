// Quantities are kept to three decimals (grams of a kilogram), so sums of
// weighed amounts never drift into figures like 2.4999999. Every quantity the
// application shows or prints goes through quantityText.
import { MINUS } from './money';

/** The quantity rounded to three decimals. */
export function roundQuantity(quantity: number): number {
  return Math.round(quantity * 1000) / 1000;
}

/** A quantity as shown: at most three decimals, never padded ("3.235", "2.5", "4"); a minus sign as money has it. */
export function quantityText(quantity: number | null | undefined): string {
  const rounded = roundQuantity(quantity ?? 0);
  if (rounded === 0 || !Number.isFinite(rounded)) return rounded === 0 ? '0' : String(rounded);
  return rounded < 0 ? MINUS + String(-rounded) : String(rounded);
}

/** A change of stock: "+104.5", "−49.36", "0". */
export function signedQuantityText(quantity: number | null | undefined): string {
  const text = quantityText(quantity);
  return roundQuantity(quantity ?? 0) > 0 ? '+' + text : text;
}
