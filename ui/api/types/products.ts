export interface ProductFilters {
  search?: string | null;
  category_id?: number | null;
  active_only?: boolean | null;
}

export interface CreateProduct {
  item_code?: string | null;
  name: string;
  sku?: string | null;
  barcode?: string | null;
  hsn_code?: string | null;
  category_id?: number | null;
  price: number;
  cost_price?: number | null;
  gst_rate?: number | null;
  cess_rate?: number | null;
  unit?: string | null;
  stock_quantity?: number | null;
  low_stock_threshold?: number | null;
  track_inventory?: boolean | null;
}

export interface Product {
  id: number;
  item_code: string | null;
  name: string;
  sku: string | null;
  barcode: string | null;
  hsn_code: string | null;
  category_id: number | null;
  category_name: string | null;
  price: number;
  cost_price: number;
  gst_rate: number;
  cess_rate: number;
  unit: string;
  stock_quantity: number;
  low_stock_threshold: number;
  track_inventory: boolean;
  is_active: boolean;
}

export interface CreateCategory {
  name: string;
  description?: string | null;
  color?: string | null;
  sort_order?: number | null;
}

export interface Category {
  id: number;
  name: string;
  description: string | null;
  color: string | null;
  sort_order: number;
  is_active: boolean;
}
