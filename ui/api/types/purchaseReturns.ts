import type { PurchaseOrderItem } from './purchaseOrders';

export interface PurchaseReturnItemIn {
  product_id: number;
  product_name: string;
  hsn_code?: string | null;
  quantity: number;
  unit_price: number;
  gst_rate?: number | null;
  gst_amount?: number | null;
}

export interface PurchaseReturn {
  id: number;
  return_number: string;
  purchase_id: number;
  purchase_number: string;
  party_id: number;
  party_name: string;
  user_id: number;
  user_name: string;
  reason: string;
  items: PurchaseOrderItem[];
  subtotal: number;
  tax_amount: number;
  total: number;
  status: string;
  created_at: string;
  /** The vendor's, when known. */
  party_address: string | null;
  party_gstin: string | null;
}

export interface PurchaseReturnCreated {
  id: number;
  purchase_number: string;
  return_number: string;
  subtotal: number;
  tax_amount: number;
  total: number;
}
