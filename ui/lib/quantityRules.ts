// What quantity a product's unit allows at the till. Counted goods are sold
// whole; measured goods to the gram (three decimals). The bounds are the back
// end's (src/commands/amounts.hpp): refused at entry, a bill never holds a
// line that Complete Sale would refuse.
import { roundQuantity } from './quantity';

/** The back end's refusal of a figure beyond its bounds. */
export const AMOUNT_OUT_OF_RANGE = 'Amount out of range';
export const MAX_QUANTITY = 1e9;
export const MAX_AMOUNT = 1e12;

// Half a dozen is common, so a dozen is measured like a weight.
const MEASURED_UNITS = new Set(['kg', 'ltr', 'mtr', 'sqft', 'dozen']);

/** The unit as the catalogue stores it; none means the catalogue's default. */
function unitName(unit: string | null | undefined): string {
  return (unit ?? '').trim().toLowerCase() || 'pcs';
}

/**
 * True for the measured units. Any other unit, "pcs", "box", "pack" or one
 * the till does not know, is counted in whole numbers.
 */
export function sellsInFractions(unit: string | null | undefined): boolean {
  return MEASURED_UNITS.has(unitName(unit));
}

/** The product as the rules read it. */
export interface SoldProduct {
  name: string;
  unit?: string | null;
}

export type QuantityOutcome =
  | { kind: 'add'; quantity: number }
  | { kind: 'refuse'; message: string }
  /** A negative quantity: nothing is added and nothing is said. */
  | { kind: 'ignore' };

const hasAtMostThreeDecimals = (value: number) => Number(value.toFixed(3)) === value;

/** The outcome of a typed quantity for a product: empty, text or 0 mean one. */
export function readQuantity(text: string, product: SoldProduct): QuantityOutcome {
  const value = text.trim() === '' ? NaN : Number(text);
  if (!Number.isFinite(value) || value === 0) return { kind: 'add', quantity: 1 };
  if (value < 0) return { kind: 'ignore' };
  const unit = unitName(product.unit);
  if (!sellsInFractions(unit)) {
    if (!Number.isInteger(value)) return { kind: 'refuse', message: `${product.name} is sold in whole ${unit}` };
  } else if (roundQuantity(value) === 0) {
    return { kind: 'refuse', message: `${product.name} needs at least 0.001 ${unit}` };
  } else if (!hasAtMostThreeDecimals(value)) {
    return { kind: 'refuse', message: `${product.name} is sold in ${unit} to three decimals at most` };
  }
  if (value > MAX_QUANTITY) return { kind: 'refuse', message: AMOUNT_OUT_OF_RANGE };
  return { kind: 'add', quantity: value };
}

/** A line's quantity at this price is one the back end takes. */
export function lineWithinBounds(quantity: number, unitPrice: number): boolean {
  return quantity <= MAX_QUANTITY && Math.abs(quantity * unitPrice) <= MAX_AMOUNT;
}
