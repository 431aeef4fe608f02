import type { CartLine } from '../../contexts/CartContext';

/**
 * The product of the one line that is new or changed from `before` to
 * `after`, the line the cashier has just scanned, picked or counted; null when
 * none is (a line removed, the discount changed) or when several are (another
 * bill shown, a bill resumed). A changed line is a new object: the cart never
 * changes a line in place.
 */
export function changedLine(before: readonly CartLine[], after: readonly CartLine[]): number | null {
  const earlier = new Map(before.map((line) => [line.product_id, line]));
  let changed: number | null = null;
  for (const line of after) {
    if (earlier.get(line.product_id) === line) continue;
    if (changed !== null) return null;
    changed = line.product_id;
  }
  return changed;
}
