import { describe, expect, it } from 'vitest';
import type { Product } from '../../api';
import { buildCodeIndex } from './codeIndex';

const product = (id: number, item_code: string | null, barcode: string | null, is_active = true): Product => ({
  id, item_code, name: `P${id}`, sku: null, barcode, hsn_code: null, category_id: null, category_name: null,
  price: 10, cost_price: 0, gst_rate: 5, cess_rate: 0, unit: 'pcs', stock_quantity: 1, low_stock_threshold: 0,
  track_inventory: true, is_active,
});

describe('code index', () => {
  // The catalogue arrives ordered by name, not id: the index must not depend on it.
  const catalogue = [
    product(9, 'A1', '111'),
    product(3, 'B2', 'A1'), // its barcode is another product's item code
    product(7, 'C3', '222'),
    product(4, 'D4', '222'), // same barcode, lower id
    product(8, 'E5', null),
    product(2, 'E5', null), // same item code, lower id
    product(1, 'OFF', '333', false),
    product(6, '', ''),
  ];
  const index = buildCodeIndex(catalogue);

  it.each<{ code: string; id: number | undefined; why: string }>([
    { code: '111', id: 9, why: 'a barcode' },
    { code: 'A1', id: 3, why: 'a barcode before an item code' },
    { code: '222', id: 4, why: 'the lowest id among equal barcodes' },
    { code: 'E5', id: 2, why: 'the lowest id among equal item codes' },
    { code: 'OFF', id: undefined, why: 'no inactive product' },
    { code: '333', id: undefined, why: 'no inactive product by barcode' },
    { code: '', id: undefined, why: 'no empty code' },
    { code: 'a1', id: undefined, why: 'exact codes only' },
  ])('$code finds $id: $why', ({ code, id }) => {
    expect(index.get(code)?.id).toBe(id);
  });
});
