import type { CreateProduct, Product } from '../api';

export const UNITS = ['pcs', 'kg', 'ltr', 'box', 'pack', 'dozen', 'mtr', 'sqft'] as const;

/** The product form's fields, all held as text while they are edited. */
export interface ProductFormValues {
  itemCode: string;
  name: string;
  hsnCode: string;
  sku: string;
  barcode: string;
  categoryId: string; // '' for no category
  price: string;
  costPrice: string;
  gstRate: string;
  cessRate: string;
  unit: string;
  stockQuantity: string;
  lowStockThreshold: string;
  trackInventory: boolean;
}

export const BLANK_PRODUCT_FORM: ProductFormValues = {
  itemCode: '',
  name: '',
  hsnCode: '',
  sku: '',
  barcode: '',
  categoryId: '',
  price: '',
  costPrice: '',
  gstRate: '',
  cessRate: '0',
  unit: 'pcs',
  stockQuantity: '',
  lowStockThreshold: '10',
  trackInventory: true,
};

export function formFromProduct(p: Product): ProductFormValues {
  return {
    itemCode: p.item_code ?? '',
    name: p.name,
    hsnCode: p.hsn_code ?? '',
    sku: p.sku ?? '',
    barcode: p.barcode ?? '',
    categoryId: p.category_id == null ? '' : String(p.category_id),
    price: String(p.price),
    costPrice: String(p.cost_price),
    gstRate: String(p.gst_rate),
    cessRate: String(p.cess_rate),
    unit: p.unit,
    stockQuantity: String(p.stock_quantity),
    lowStockThreshold: String(p.low_stock_threshold),
    trackInventory: p.track_inventory,
  };
}

/** The number the text begins with, or 0. */
export function leadingNumber(text: string): number {
  const n = Number.parseFloat(text);
  return Number.isFinite(n) ? n : 0;
}

const textOrNull = (text: string): string | null => (text === '' ? null : text);

export function canSaveProduct(form: ProductFormValues): boolean {
  return form.name.trim() !== '' && form.price !== '';
}

export function productFromForm(form: ProductFormValues): CreateProduct {
  return {
    // Stored in capitals, as the form shows it, so the till's upper-cased lookup finds it.
    item_code: textOrNull(form.itemCode.toUpperCase()),
    name: form.name,
    sku: textOrNull(form.sku),
    barcode: textOrNull(form.barcode),
    hsn_code: textOrNull(form.hsnCode),
    category_id: form.categoryId === '' ? null : Number(form.categoryId),
    price: leadingNumber(form.price),
    cost_price: leadingNumber(form.costPrice),
    gst_rate: leadingNumber(form.gstRate),
    cess_rate: leadingNumber(form.cessRate),
    unit: form.unit,
    stock_quantity: leadingNumber(form.stockQuantity),
    low_stock_threshold: leadingNumber(form.lowStockThreshold) || 10,
    track_inventory: form.trackInventory,
  };
}
