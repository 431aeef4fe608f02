export interface CreateSupplier {
  name: string;
  phone?: string | null;
  email?: string | null;
  gstin?: string | null;
  address?: string | null;
}

export interface Supplier {
  id: number;
  name: string;
  phone: string | null;
  email: string | null;
  gstin: string | null;
  address: string | null;
  is_active: boolean;
}

export interface PurchaseItem {
  product_id: number;
  product_name: string;
  hsn_code?: string | null;
  quantity: number;
  unit_price: number;
  gst_rate: number;
  tax_amount: number;
  line_total: number;
}

export interface CreatePurchase {
  supplier_id?: number | null;
  user_id: number;
  subtotal: number;
  tax_amount: number;
  total: number;
  notes?: string | null;
  purchase_date?: string | null;
  items: PurchaseItem[];
}

export interface PurchaseSummary {
  id: number;
  purchase_number: string;
  supplier_id: number | null;
  supplier_name: string | null;
  user_id: number;
  subtotal: number;
  tax_amount: number;
  total: number;
  status: string;
  notes: string | null;
  purchase_date: string;
}

export interface PurchaseDetailItem {
  gst_amount: number;
  gst_rate: number;
  hsn_code: string;
  line_total: number;
  product_id: number;
  product_name: string;
  quantity: number;
  /** The product's unit (kg, box, pcs), null when the product is gone. */
  unit: string | null;
  unit_price: number;
}

export interface PurchaseDetail {
  id: number;
  items: PurchaseDetailItem[];
  notes: string;
  party_id: number | null;
  party_name: string;
  purchase_date: string;
  purchase_number: string;
  status: string;
  subtotal: number;
  supplier_id: number | null;
  supplier_name: string;
  tax_amount: number;
  total: number;
  user_id: number;
}
