// The data records of the purchasing documents. Like the sales templates they
// print only what the record holds; the purchases page fills them.

export interface PurchaseInvoiceItem {
  product_name: string;
  hsn_code?: string | null;
  quantity: number;
  unit?: string | null;
  unit_price: number;
  gst_rate: number;
  tax_amount: number;
  line_total: number;
}

export interface PurchaseInvoiceData {
  purchaseNumber: string;
  date: string;
  vendorName: string;
  vendorAddress?: string;
  vendorPhone?: string;
  vendorGstin?: string;
  vendorStateCode?: string;
  businessName: string;
  businessAddress?: string;
  businessPhone?: string;
  businessEmail?: string;
  businessGstin?: string;
  businessStateCode?: string;
  items: PurchaseInvoiceItem[];
  subtotal: number;
  taxAmount: number;
  total: number;
  currencySymbol: string;
  notes?: string;
}

export interface DebitNoteItem {
  product_name: string;
  quantity: number;
  unit_price: number;
  gst_amount: number;
}

export interface DebitNoteData {
  returnNumber: string;
  purchaseNumber: string;
  date: string;
  reason: string;
  vendorName: string;
  /** The recipient's address and GSTIN, when known. */
  vendorAddress?: string;
  vendorGstin?: string;
  items: DebitNoteItem[];
  subtotal: number;
  taxAmount: number;
  total: number;
  businessName: string;
  businessAddress: string;
  businessPhone: string;
  businessGstin: string;
  currencySymbol: string;
}

export const DEBIT_NOTE_STYLE = `
* { margin: 0; padding: 0; box-sizing: border-box; }
body { font-family: 'Courier New', monospace; font-size: 12px; padding: 10px; max-width: 400px; margin: 0 auto; }
table { width: 100%; border-collapse: collapse; }
td, th { padding: 2px 0; font-size: 11px; }
th { text-align: left; border-bottom: 1px solid #000; }
@media print { body { max-width: none; } }
`;

export const PURCHASE_ORDER_STYLE = `
* { margin: 0; padding: 0; box-sizing: border-box; }
body { font-family: Arial, sans-serif; font-size: 13px; padding: 30px; max-width: 800px; margin: 0 auto; }
.header { text-align: center; margin-bottom: 20px; }
table { width: 100%; border-collapse: collapse; margin: 10px 0; }
th, td { border: 1px solid #ccc; padding: 6px 8px; text-align: left; font-size: 12px; }
th { background: #f5f5f5; font-weight: 600; }
@media print { body { max-width: none; } }
`;
