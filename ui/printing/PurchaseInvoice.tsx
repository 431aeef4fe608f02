import type { CSSProperties, Ref } from 'react';
import { stateName } from '../tax';
import { amountInWords } from './amountInWords';
import { money, type PaperSize } from './documents';
import type { PurchaseInvoiceData } from './purchaseDocuments';

const SIZES = {
  A4: { base: '11px', name: '18px', small: '9px', title: '13px', pad: '4px 6px', width: '210mm', totals: '35%' },
  A5: { base: '9px', name: '14px', small: '7.5px', title: '11px', pad: '2px 4px', width: '148mm', totals: '45%' },
} as const;

export interface PurchaseInvoiceProps {
  data: PurchaseInvoiceData;
  paperSize?: PaperSize;
  /** The outermost element: its markup is what gets printed. */
  ref?: Ref<HTMLDivElement>;
}

function stateLine(code: string | undefined): string | null {
  const name = stateName(code);
  return name && code ? `State: ${name} (${code})` : null;
}

/** The A4 or A5 purchase invoice; its tax columns always print. Inline styles only, so the printed copy matches. */
export function PurchaseInvoice({ data, paperSize = 'A4', ref }: PurchaseInvoiceProps) {
  const s = SIZES[paperSize];
  const c = data.currencySymbol;
  const border = '1px solid #333';
  const th: CSSProperties = { border, padding: s.pad, fontWeight: 700, textAlign: 'center', background: '#f5f5f5' };
  const td: CSSProperties = { border, padding: s.pad };
  const num: CSSProperties = { ...td, textAlign: 'right' };
  const mid: CSSProperties = { ...td, textAlign: 'center' };
  const rule = <hr style={{ border: 'none', borderTop: border, margin: '8px 0' }} />;
  const small: CSSProperties = { fontSize: s.small };
  const vendorState = stateLine(data.vendorStateCode);
  const businessState = stateLine(data.businessStateCode);

  return (
    <div
      ref={ref}
      className="purchase-invoice"
      style={{
        fontFamily: "'Segoe UI', Arial, sans-serif",
        fontSize: s.base,
        color: '#000',
        background: '#fff',
        width: '100%',
        maxWidth: s.width,
        lineHeight: 1.4,
      }}
    >
      <div style={{ textAlign: 'center', fontWeight: 700, fontSize: s.title, textTransform: 'uppercase', letterSpacing: 1 }}>
        Purchase Invoice / Bill of Supply
      </div>
      {rule}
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
              <td style={num}>{item.quantity}</td>
              <td style={mid}>{item.unit || 'Nos'}</td>
              <td style={num}>{item.unit_price.toFixed(2)}</td>
              <td style={mid}>{item.gst_rate}%</td>
              <td style={num}>{item.tax_amount.toFixed(2)}</td>
              <td style={{ ...num, fontWeight: 600 }}>{item.line_total.toFixed(2)}</td>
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
      <div style={{ border, background: '#fafafa', padding: s.pad, marginTop: 8, fontWeight: 600 }}>
        Amount in Words: {amountInWords(data.total)}
      </div>
      {data.notes && (
        <div style={{ marginTop: 8, ...small }}>
          <b>Notes:</b> {data.notes}
        </div>
      )}
      <div style={{ display: 'flex', justifyContent: 'space-between', alignItems: 'flex-end', marginTop: 16, gap: 16 }}>
        <div style={{ ...small, color: '#999' }}>This is a computer-generated purchase record.</div>
        <div style={{ textAlign: 'center', minWidth: 150 }}>
          <div style={{ height: 40 }} />
          <div style={{ borderTop: border }} />
          <div style={{ ...small, fontWeight: 600 }}>Received By</div>
        </div>
      </div>
    </div>
  );
}

export default PurchaseInvoice;
