import { quantityText } from '../lib/quantity';
import { amountText, money } from '../lib/money';
import type { PurchaseInvoiceData } from './purchaseDocuments';
import {
  AmountInWordsBox,
  INVOICE_SIZES,
  InvoicePage,
  type InvoiceProps,
  SignatureFooter,
  invoiceStyles,
  stateLine,
} from './invoiceParts';
import { rateText } from '../lib/rate';

const SIZES = {
  A4: { ...INVOICE_SIZES.A4, totals: '35%' },
  A5: { ...INVOICE_SIZES.A5, totals: '45%' },
} as const;

export type PurchaseInvoiceProps = InvoiceProps<PurchaseInvoiceData>;

/** The A4 or A5 purchase invoice; its tax columns always print. Inline styles only, so the printed copy matches. */
export function PurchaseInvoice({ data, paperSize = 'A4', ref }: PurchaseInvoiceProps) {
  const s = SIZES[paperSize];
  const c = data.currencySymbol;
  const { th, td, num, mid, rule, small } = invoiceStyles(s);
  const vendorState = stateLine(data.vendorStateCode);
  const businessState = stateLine(data.businessStateCode);

  return (
    <InvoicePage s={s} className="purchase-invoice" title="Purchase Invoice / Bill of Supply" ref={ref}>
      <div style={{ display: 'flex', justifyContent: 'space-between', gap: 16 }}>
        <div>
          <div style={{ fontWeight: 700 }}>Supplier / Seller:</div>
          <div style={{ fontWeight: 700, fontSize: s.name }}>{data.vendorName}</div>
          {data.vendorAddress && <div>{data.vendorAddress}</div>}
          {data.vendorPhone && <div>Phone: {data.vendorPhone}</div>}
          {data.vendorGstin && <div style={{ fontWeight: 600 }}>GSTIN: {data.vendorGstin}</div>}
          {vendorState && <div>{vendorState}</div>}
        </div>
        <div style={{ textAlign: 'right' }}>
          <div style={{ fontWeight: 600 }}>PO No: {data.purchaseNumber}</div>
          <div>Date: {data.date}</div>
        </div>
      </div>
      {rule}
      <div style={{ fontWeight: 700 }}>Buyer:</div>
      <div style={{ fontWeight: 600 }}>{data.businessName}</div>
      {data.businessAddress && <div>{data.businessAddress}</div>}
      {data.businessPhone && <div>Phone: {data.businessPhone}</div>}
      {data.businessGstin && <div style={{ fontWeight: 600 }}>GSTIN: {data.businessGstin}</div>}
      {businessState && <div>{businessState}</div>}
      {rule}
      <table style={{ borderCollapse: 'collapse', width: '100%' }}>
        <thead>
          <tr>
            <th style={th}>Sr</th>
            <th style={{ ...th, textAlign: 'left' }}>Item Description</th>
            <th style={th}>HSN</th>
            <th style={th}>Qty</th>
            <th style={th}>Unit</th>
            <th style={th}>Rate ({c})</th>
            <th style={th}>GST %</th>
            <th style={th}>Tax ({c})</th>
            <th style={th}>Total ({c})</th>
          </tr>
        </thead>
        <tbody>
          {data.items.map((item, i) => (
            <tr key={i}>
              <td style={mid}>{i + 1}</td>
              <td style={td}>{item.product_name}</td>
              <td style={mid}>{item.hsn_code || '-'}</td>
              <td style={num}>{quantityText(item.quantity)}</td>
              <td style={mid}>{item.unit || 'Nos'}</td>
              <td style={num}>{amountText(item.unit_price)}</td>
              <td style={mid}>{rateText(item.gst_rate)}</td>
              <td style={num}>{amountText(item.tax_amount)}</td>
              <td style={{ ...num, fontWeight: 600 }}>{amountText(item.line_total)}</td>
            </tr>
          ))}
        </tbody>
      </table>
      <div style={{ display: 'flex', justifyContent: 'flex-end', marginTop: 8 }}>
        <table data-testid="purchase-totals" style={{ borderCollapse: 'collapse', width: s.totals }}>
          <tbody>
            <tr>
              <td style={{ ...td, fontWeight: 600 }}>Subtotal</td>
              <td style={num}>{money(c, data.subtotal)}</td>
            </tr>
            <tr>
              <td style={td}>Tax</td>
              <td style={num}>{money(c, data.taxAmount)}</td>
            </tr>
            <tr>
              <td style={{ ...td, fontWeight: 700, fontSize: s.title }}>Grand Total</td>
              <td style={{ ...num, fontWeight: 700, fontSize: s.title }}>{money(c, data.total)}</td>
            </tr>
          </tbody>
        </table>
      </div>
      <AmountInWordsBox s={s} amount={data.total} />
      {data.notes && (
        <div style={{ marginTop: 8, ...small }}>
          <b>Notes:</b> {data.notes}
        </div>
      )}
      <SignatureFooter
        s={s}
        note={<div style={{ ...small, color: '#999' }}>This is a computer-generated purchase record.</div>}
        caption="Received By"
      />
    </InvoicePage>
  );
}

export default PurchaseInvoice;
