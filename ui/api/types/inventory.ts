export interface StockAdjustment {
  product_id: number;
  adjustment_type: string;
  quantity_change: number;
  reason?: string | null;
  user_id: number;
}

export interface StockLevel {
  id: number;
  name: string;
  sku: string | null;
  stock_quantity: number;
  low_stock_threshold: number;
  unit: string;
  category_name: string | null;
  price: number;
  cost_price: number;
}

export interface StockMovement {
  id: number;
  product_id: number;
  product_name: string;
  sku: string | null;
  type: string;
  quantity_change: number;
  reason: string | null;
  user_id: number;
  user_name: string;
  created_at: string;
}
