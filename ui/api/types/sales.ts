export interface SaleItem {
  product_id: number;
  item_code?: string | null;
  product_name: string;
  hsn_code?: string | null;
  quantity: number;
  unit_price: number;
  gst_rate?: number | null;
  cess_rate?: number | null;
  cgst_amount?: number | null;
  sgst_amount?: number | null;
  igst_amount?: number | null;
  cess_amount?: number | null;
  discount: number;
  taxable_amount?: number | null;
  line_total: number;
  notes?: string | null;
}

export interface CreateSale {
  order_type?: string | null;
  table_id?: number | null;
  /** The id of the table's kept order this sale charges. */
  table_revision?: number | null;
  /** The revision of the signed-in user's counter bill this sale charges; absent or null leaves it alone. */
  counter_revision?: number | null;
  customer_id?: number | null;
  customer_gstin?: string | null;
  customer_state_code?: string | null;
  is_interstate?: boolean | null;
  user_id: number;
  shift_id?: number | null;
  subtotal: number;
  tax_amount: number;
  cgst_amount?: number | null;
  sgst_amount?: number | null;
  igst_amount?: number | null;
  cess_amount?: number | null;
  discount_amount?: number | null;
  discount_type?: string | null;
  total: number;
  payment_method: string;
  payment_status?: string | null;
  status?: string | null;
  notes?: string | null;
  items: SaleItem[];
}

export interface SaleCreated {
  id: number;
  invoice_number: string;
  /** The sale's stored time (UTC text). */
  created_at: string;
}

export interface Sale {
  id: number;
  invoice_number: string;
  order_type: string;
  table_id: number | null;
  customer_id: number | null;
  customer_name: string | null;
  user_id: number;
  user_name: string | null;
  subtotal: number;
  tax_amount: number;
  total: number;
  payment_method: string;
  payment_status: string;
  status: string;
  notes: string | null;
  created_at: string;
}

export interface SaleDetailItem {
  cess_amount: number | null;
  cess_rate: number | null;
  cgst_amount: number | null;
  discount: number | null;
  gst_rate: number | null;
  hsn_code: string | null;
  id: number;
  igst_amount: number | null;
  item_code: string | null;
  line_total: number | null;
  notes: string | null;
  product_id: number;
  product_name: string;
  quantity: number;
  /** What earlier returns took back of this line. */
  returned_qty: number | null;
  sgst_amount: number | null;
  taxable_amount: number | null;
  /** The product's unit; null when the product is gone. */
  unit: string | null;
  unit_price: number;
}

export interface SaleDetail {
  cess_amount: number | null;
  cgst_amount: number | null;
  created_at: string;
  customer_address: string | null;
  /** As stored with the sale, else the customer's. */
  customer_gstin: string | null;
  customer_id: number | null;
  customer_name: string | null;
  /** As stored with the sale. */
  customer_state_code: string | null;
  discount_amount: number | null;
  discount_type: string | null;
  id: number;
  igst_amount: number | null;
  invoice_number: string;
  is_interstate: boolean | null;
  items: SaleDetailItem[];
  notes: string | null;
  order_type: string | null;
  payment_method: string | null;
  payment_status: string | null;
  sgst_amount: number | null;
  status: string | null;
  subtotal: number | null;
  tax_amount: number | null;
  total: number | null;
  user_name: string | null;
}

export interface SaleExportRow {
  billed_by: string | null;
  cess: number | null;
  cgst: number | null;
  customer_gstin: string | null;
  customer_name: string | null;
  date: string;
  discount: number | null;
  id: number;
  igst: number | null;
  invoice_number: string;
  order_type: string | null;
  payment_method: string | null;
  sgst: number | null;
  status: string | null;
  subtotal: number | null;
  tax_amount: number | null;
  total: number | null;
}
