export interface PurchaseOrderItemIn {
  product_id: number;
  product_name: string;
  hsn_code?: string | null;
  quantity: number;
  unit_price: number;
  gst_rate: number;
  gst_amount: number;
  line_total: number;
}

export interface CreatePurchaseOrder {
  party_id?: number | null;
  user_id: number;
  subtotal: number;
  tax_amount: number;
  total: number;
  status?: string | null;
  notes?: string | null;
  expected_date?: string | null;
  items: PurchaseOrderItemIn[];
}

export interface PurchaseOrderItem {
  product_id: number;
  product_name: string;
  hsn_code: string;
  quantity: number;
  unit_price: number;
  gst_rate: number;
  gst_amount: number;
  line_total: number;
}

export interface PurchaseOrder {
  id: number;
  po_number: string;
  party_id: number;
  party_name: string;
  user_id: number;
  items: PurchaseOrderItem[];
  subtotal: number;
  tax_amount: number;
  total: number;
  status: string;
  notes: string;
  expected_date: string | null;
  purchase_date: string;
  created_at: string;
  updated_at: string;
  /** The purchase the order was received into, with its number and UTC time; null when not converted. */
  converted_purchase_id: number | null;
  converted_purchase_number: string | null;
  converted_at: string | null;
}
