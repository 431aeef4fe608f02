/** One element of the `items` of `salesReturns.create`; every key may be missing. */
export interface SalesReturnItemIn {
  sale_item_id?: number;
  product_id?: number;
  product_name?: string;
  quantity?: number;
  unit_price?: number;
  tax_amount?: number;
}

export interface SalesReturnCreated {
  /** The cess within `tax_amount`. */
  cess_amount: number;
  created_at: string;
  id: number;
  invoice_number: string;
  return_number: string;
  subtotal: number;
  tax_amount: number;
  total: number;
}

export interface SalesReturnSummary {
  /** The cess within `tax_amount`. */
  cess_amount: number;
  created_at: string;
  customer_gstin: string | null;
  customer_name: string | null;
  customer_state_code: string | null;
  id: number;
  invoice_number: string;
  is_interstate: boolean;
  items: SalesReturnItem[];
  reason: string | null;
  return_number: string;
  sale_id: number;
  status: string;
  subtotal: number;
  tax_amount: number;
  total: number;
  user_name: string | null;
}

/** One returned line as stored: its amount (`line_total`) is its share of the sale line's taxable value. */
export interface SalesReturnItem {
  line_total: number;
  product_id: number;
  product_name: string;
  quantity: number;
  sale_item_id: number;
  tax_amount: number;
  unit_price: number;
}
