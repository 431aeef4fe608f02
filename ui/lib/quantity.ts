// Quantities are kept to three decimals (grams of a kilogram), so sums of
// weighed amounts never drift into figures like 2.4999999.

/** The quantity rounded to three decimals. */
export function roundQuantity(quantity: number): number {
  return Math.round(quantity * 1000) / 1000;
}

/** A quantity as printed: its fraction when it has one, never padded ("2.5", "3"). */
export function quantityText(quantity: number): string {
  return String(roundQuantity(quantity));
}
