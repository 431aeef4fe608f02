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

/**
 * The width of a box for a quantity up to `largest`, given in its own font:
 * room for every whole digit, a point and three decimals, and the number
 * box's step arrows, so "1.235" or "10.125" is read whole in any engine.
 */
export function quantityBoxWidth(largest: number): string {
  const whole = String(Math.trunc(Math.abs(roundQuantity(largest)))).length;
  return `calc(${whole + 4}ch + 24px)`;
}

/** A change of stock: "+104.5", "−49.36", "0". */
export function signedQuantityText(quantity: number | null | undefined): string {
  const text = quantityText(quantity);
  return roundQuantity(quantity ?? 0) > 0 ? '+' + text : text;
}
