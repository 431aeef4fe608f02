import { describe, expect, it } from 'vitest';
import type { Product } from '../api';
import { BLANK_PRODUCT_FORM, canSaveProduct, formFromProduct, productFromForm } from './productForm';
import { stockStatus } from '../lib/stockStatus';

describe('productFromForm', () => {
  it('turns a blank-ish form into the record with its defaults', () => {
    const record = productFromForm({ ...BLANK_PRODUCT_FORM, name: ' Cola ', price: '0' });
    expect(record).toEqual({
      item_code: null,
      name: ' Cola ',
      sku: null,
      barcode: null,
      hsn_code: null,
      category_id: null,
      price: 0,
      cost_price: 0,
      gst_rate: 0,
      cess_rate: 0,
      unit: 'pcs',
      stock_quantity: 0,
      low_stock_threshold: 10,
      track_inventory: true,
    });
  });

  it('stores the item code in capitals and keeps other texts as typed', () => {
    const record = productFromForm({
      ...BLANK_PRODUCT_FORM,
      itemCode: 'b001x',
      name: 'Cola',
      sku: 'sku-1',
      barcode: '  ',
      hsnCode: '2202',
      categoryId: '7',
      price: '40.5abc',
      costPrice: '32',
      gstRate: '18',
      cessRate: '',
      unit: 'ltr',
      stockQuantity: '-3',
      lowStockThreshold: '0',
      trackInventory: false,
    });
    expect(record).toMatchObject({
      item_code: 'B001X',
      sku: 'sku-1',
      barcode: '  ',
      hsn_code: '2202',
      category_id: 7,
      price: 40.5,
      cost_price: 32,
      gst_rate: 18,
      cess_rate: 0,
      unit: 'ltr',
      stock_quantity: -3,
      low_stock_threshold: 10,
      track_inventory: false,
    });
    expect(productFromForm({ ...BLANK_PRODUCT_FORM, name: 'x', price: '1', lowStockThreshold: '2.5' }).low_stock_threshold).toBe(2.5);
  });

  it.each([
    ['Cola', '0', true],
    ['Cola', '', false],
    ['   ', '10', false],
  ])('name %j with price %j can be saved: %s', (name, price, ok) => {
    expect(canSaveProduct({ ...BLANK_PRODUCT_FORM, name, price })).toBe(ok);
  });

  it('fills the form from a product and reads it back unchanged', () => {
    const product: Product = {
      id: 3,
      item_code: 'B001',
      name: 'Cola',
      sku: null,
      barcode: '8901234567890',
      hsn_code: null,
      category_id: 2,
      category_name: 'Drinks',
      price: 40,
      cost_price: 31.5,
      gst_rate: 12,
      cess_rate: 0,
      unit: 'pcs',
      stock_quantity: 24,
      low_stock_threshold: 6,
      track_inventory: true,
      is_active: true,
    };
    const form = formFromProduct(product);
    expect(form).toMatchObject({ itemCode: 'B001', sku: '', hsnCode: '', categoryId: '2', costPrice: '31.5' });
    const { id, category_name, is_active, ...fields } = product;
    expect(productFromForm(form)).toEqual(fields);
  });
});

describe('stockStatus', () => {
  it.each([
    [0, 10, 'out'],
    [-2, 5, 'out'],
    [10, 10, 'low'],
    [4, 0, 'ok'],
    [11, 10, 'ok'],
  ] as const)('stock %d with alert %d is %s', (stock, threshold, status) => {
    expect(stockStatus({ stock_quantity: stock, low_stock_threshold: threshold })).toBe(status);
  });
});
