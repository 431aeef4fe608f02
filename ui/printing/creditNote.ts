// The credit note's data record and its print style. It prints in the
// receipt's manner: a monospace column about 400 pixels wide.

export interface CreditNoteItem {
  product_name: string;
  quantity: number;
  unit_price: number;
  tax_amount: number;
  /**
   * The line's amount before tax, when known. A stored return keeps its share
   * of the sale line's taxable value here, which differs from quantity x rate
   * when the price included GST or carried a discount.
   */
  line_total?: number | null;
}

export interface CreditNoteData {
  returnNumber: string;
  invoiceNumber: string;
  date: string;
  reason: string;
  items: CreditNoteItem[];
  subtotal: number;
  taxAmount: number;
  total: number;
  businessName: string;
  businessAddress: string;
  businessPhone: string;
  businessGstin: string;
  currencySymbol: string;
  customerName?: string | null;
  customerGstin?: string | null;
  customerStateCode?: string | null;
  /** The returned sale's: its tax splits into IGST, or CGST and SGST halves. */
  isInterstate?: boolean;
  /** The cess within `taxAmount`. */
  cessAmount?: number;
  termsAndConditions?: string;
}

export interface TaxRow {
  label: string;
  amount: number;
}

/**
 * The credit note's tax as the sale split it: IGST, or CGST and SGST halves,
 * then the cess. A return without tax keeps the one "Tax" row.
 */
export function creditNoteTax(data: Pick<CreditNoteData, 'taxAmount' | 'cessAmount' | 'isInterstate'>): TaxRow[] {
  if (data.taxAmount === 0) return [{ label: 'Tax', amount: 0 }];
  const cess = data.cessAmount ?? 0;
  const gst = data.taxAmount - cess;
  const rows: TaxRow[] = data.isInterstate
    ? [{ label: 'IGST', amount: gst }]
    : [
        { label: 'CGST', amount: gst / 2 },
        { label: 'SGST', amount: gst / 2 },
      ];
  if (cess > 0) rows.push({ label: 'Cess', amount: cess });
  return rows;
}

/** A line's amount before tax: the stored one, else quantity x rate. */
export function creditLineAmount(item: CreditNoteItem): number {
  return typeof item.line_total === 'number' && Number.isFinite(item.line_total)
    ? item.line_total
    : item.quantity * item.unit_price;
}

export const CREDIT_NOTE_STYLE = `
* { margin: 0; padding: 0; box-sizing: border-box; }
body { font-family: 'Courier New', monospace; font-size: 12px; padding: 10px; max-width: 400px; margin: 0 auto; }
@media print { body { max-width: none; } }
table { width: 100%; border-collapse: collapse; }
td, th { padding: 2px 0; font-size: 11px; }
th { text-align: left; border-bottom: 1px solid #000; }
.total-row td { font-weight: bold; font-size: 14px; border-top: 2px solid #000; padding-top: 4px; }
.divider { border-top: 1px dashed #000; margin: 6px 0; }
.divider-double { border-top: 2px solid #000; margin: 6px 0; }
.terms { font-size: 9px; margin-top: 6px; }
`;
