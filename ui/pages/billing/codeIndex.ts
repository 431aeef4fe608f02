// The catalogue the billing screen has loaded, indexed by the exact codes a
// scan may carry, so a scan finds its product without a round trip. It
// answers as the back end's barcode lookup does: active products only, a
// barcode before an item code, then the lowest id.
import type { Product } from '../../api';

export type CodeIndex = ReadonlyMap<string, Product>;

export function buildCodeIndex(products: readonly Product[]): CodeIndex {
  const byItemCode = new Map<string, Product>();
  const byBarcode = new Map<string, Product>();
  const keep = (map: Map<string, Product>, code: string | null, product: Product) => {
    if (!code) return;
    const held = map.get(code);
    if (!held || product.id < held.id) map.set(code, product);
  };
  for (const product of products) {
    if (!product.is_active) continue;
    keep(byItemCode, product.item_code, product);
    keep(byBarcode, product.barcode, product);
  }
  for (const [code, product] of byBarcode) byItemCode.set(code, product);
  return byItemCode;
}
