// Records exchanged with the back end. Argument records use the back end's
// snake_case field names; optional fields may be left out or sent as null.

export type Role = 'admin' | 'manager' | 'cashier';
export type BusinessMode = 'retail' | 'restaurant' | 'service' | 'retail_amc';

/** Settings as one object of texts (booleans are "true"/"false"). */
export type SettingsMap = Record<string, string>;

// ---- users, sessions, settings, setup, apps

export interface SessionUser {
  id: number;
  username: string;
  full_name: string;
  role: string;
  is_active: boolean;
}

export interface LoginResponse {
  success: boolean;
  user: SessionUser | null;
  token: string | null;
  error: string | null;
}

export interface User {
  id: number;
  username: string;
  full_name: string;
  role: string;
  is_active: boolean;
  created_at: string;
}

export interface CreateUser {
  username: string;
  password: string;
  full_name: string;
  role: string;
}

/** Changes for `users.update`: each key present is a field to change. */
export interface UserChanges {
  fullName?: string | null;
  role?: string | null;
  password?: string | null;
  currentPassword?: string | null;
  isActive?: boolean | null;
  [key: string]: unknown;
}

export interface BusinessDetails {
  business_name: string;
  business_email?: string | null;
  business_phone?: string | null;
  business_address?: string | null;
  business_gstin?: string | null;
  business_state_code?: string | null;
  business_mode?: string | null;
}

export interface AdminAccount {
  username: string;
  full_name: string;
  password: string;
}

export interface AppIntegration {
  id: string;
  name: string;
  description: string;
  icon: string;
  category: string;
  is_connected: boolean;
  connected_at: string | null;
}

// ---- catalogue, stock, parties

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

export interface CreateParty {
  name: string;
  mobile?: string | null;
  email?: string | null;
  gstin?: string | null;
  pan?: string | null;
  type?: string | null;
  billing_address?: string | null;
  shipping_address?: string | null;
  state_code?: string | null;
  opening_balance?: number | null;
  notes?: string | null;
}

export interface Party {
  id: number;
  name: string;
  mobile: string;
  email: string;
  gstin: string;
  pan: string;
  type: string;
  billing_address: string;
  shipping_address: string;
  state_code: string;
  opening_balance: number;
  total_purchases: number;
  total_sales: number;
  notes: string;
  created_at: string;
  updated_at: string;
}

export interface CreateCustomer {
  name: string;
  phone?: string | null;
  email?: string | null;
  gstin?: string | null;
  state_code?: string | null;
  address?: string | null;
  notes?: string | null;
}

export interface Customer {
  id: number;
  name: string;
  phone: string | null;
  email: string | null;
  gstin: string | null;
  state_code: string | null;
  address: string | null;
  notes: string | null;
  total_purchases: number;
  created_at: string;
}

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

// ---- sales and billing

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

export interface CreateHeldBill {
  label: string;
  user_id: number;
  table_id?: number | null;
  customer_id?: number | null;
  items_json: string;
  discount_amount?: number | null;
  discount_type?: string | null;
  notes?: string | null;
}

/** A table's open bill; without items_json the table's kept bill is removed. */
export interface KeepTableBill {
  table_id: number;
  label: string;
  user_id: number;
  items_json?: string | null;
}

export interface HeldBill {
  id: number;
  label: string;
  user_id: number;
  table_id: number | null;
  customer_id: number | null;
  items_json: string;
  discount_amount: number;
  discount_type: string | null;
  notes: string | null;
  created_at: string;
}

export interface CreateTable {
  name: string;
  capacity: number;
  position_x?: number | null;
  position_y?: number | null;
  floor?: string | null;
}

export interface RestaurantTable {
  id: number;
  name: string;
  capacity: number;
  status: string;
  position_x: number;
  position_y: number;
  floor: string;
  is_active: boolean;
}

// ---- purchasing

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
}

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

// ---- services and maintenance contracts

export interface ServiceFilters {
  search?: string | null;
  category_id?: number | null;
  status?: string | null;
}

export interface CreateService {
  name: string;
  category_id?: number | null;
  sac_code?: string | null;
  rate?: number | null;
  unit?: string | null;
  gst_rate?: number | null;
  status?: string | null;
  description?: string | null;
  is_active?: boolean | null;
}

export interface Service {
  id: number;
  name: string;
  category_id: number;
  category_name: string;
  sac_code: string;
  rate: number;
  unit: string;
  gst_rate: number;
  status: string;
  description: string;
  is_active: boolean;
  created_at: string;
  updated_at: string;
}

export interface CreateServiceCategory {
  name: string;
  description?: string | null;
  color?: string | null;
  sort_order?: number | null;
}

export interface ServiceCategory {
  id: number;
  name: string;
  description: string;
  color: string;
  sort_order: number;
  is_active: boolean;
}

export interface AmcFilters {
  search?: string | null;
  status?: string | null;
  party_id?: number | null;
}

export interface CreateAmc {
  party_id?: number | null;
  product_service_name: string;
  service_id?: number | null;
  contact_number?: string | null;
  start_date: string;
  end_date: string;
  renewal_date?: string | null;
  amount?: number | null;
  escalation_enabled?: boolean | null;
  escalation_rate?: number | null;
  contract_years?: number | null;
  status?: string | null;
  notes?: string | null;
}

export interface AmcContract {
  id: number;
  party_id: number;
  party_name: string;
  product_service_name: string;
  service_id: number | null;
  contact_number: string;
  start_date: string;
  end_date: string;
  renewal_date: string | null;
  amount: number;
  escalation_enabled: boolean;
  escalation_rate: number;
  contract_years: number;
  status: string;
  notes: string;
  created_at: string;
  updated_at: string;
}

// ---- tasks and team chat

export interface TaskFilters {
  search?: string | null;
  status?: string | null;
  priority?: string | null;
  assignee_id?: number | null;
}

export interface CreateTask {
  title: string;
  description?: string | null;
  status?: string | null;
  priority?: string | null;
  due_date?: string | null;
  assignee_id?: number | null;
  created_by?: number | null;
  /** Sent by the tasks page beside the ids; the back end reads neither. */
  assignee_name?: string;
  created_by_name?: string;
}

export interface Task {
  id: number;
  title: string;
  description: string;
  status: string;
  priority: string;
  assignee_id: number | null;
  assignee_name: string;
  due_date: string | null;
  created_by: number;
  created_by_name: string;
  created_at: string;
  updated_at: string;
}

export interface SendMessage {
  sender_id: number;
  recipient_id: number;
  message: string;
}

export interface ChatUser {
  id: number;
  name: string;
  username: string;
  avatar: string;
  is_online: boolean;
  last_message: string;
  last_message_time: string;
  unread_count: number;
}

export interface ChatMessage {
  id: number;
  sender_id: number;
  sender_name: string;
  message: string;
  timestamp: string;
  is_read: boolean;
}

// ---- reports

export interface DailySummary {
  total_orders: number;
  total_sales: number;
  average_order: number;
  total_tax: number;
  total_discount: number;
  cash_sales: number;
  card_sales: number;
  upi_sales: number;
}

export interface SalesReportRow {
  period: string;
  order_count: number;
  total_sales: number;
  average_order: number;
}

export interface TopProduct {
  name: string;
  quantity: number;
  revenue: number;
}
