import type { CSSProperties, Ref } from 'react';
import { quantityText } from '../lib/quantity';
import { sellsInFractions } from '../lib/quantityRules';
import { amountText, deductedMoney, money, signedMoney } from '../lib/money';
import { textLines, type ReceiptData, type ReceiptItem } from './documents';
import { rateText } from '../lib/rate';

// Inline styles, so that the copy in the print window looks like the preview.
const dashed: CSSProperties = { borderTop: '1px dashed #000', margin: '4px 0' };
const double: CSSProperties = { borderTop: '2px solid #000', margin: '4px 0' };
const small: CSSProperties = { fontSize: 11 };
// Rows wrap and keep a gap, so a label and its figure never run together on 58 mm paper.
const row: CSSProperties = { display: 'flex', flexWrap: 'wrap', justifyContent: 'space-between', columnGap: 8, fontSize: 11 };
// Every column after the item name keeps a gap on its left and never breaks its
// figure; the name wraps, even inside a long word, to leave them the room.
const right: CSSProperties = { textAlign: 'right', paddingLeft: 6, whiteSpace: 'nowrap' };
const head: CSSProperties = { borderBottom: '1px solid #000', padding: '2px 0', fontSize: 11, textAlign: 'left' };
const cell: CSSProperties = { padding: '2px 0', fontSize: 11, verticalAlign: 'top' };
const nameCell: CSSProperties = { ...cell, overflowWrap: 'anywhere' };
const hsnCell: CSSProperties = { fontSize: 9, padding: '1px 2px', border: '1px solid #ccc' };

/**
 * A line's quantity as printed: a measured one with its unit ("2.035 kg"),
 * as the invoice's unit column shows it; a counted one as the bare number.
 */
export function receiptQuantity({ quantity, unit }: Pick<ReceiptItem, 'quantity' | 'unit'>): string {
  const text = quantityText(quantity);
  return unit && sellsInFractions(unit) ? `${text} ${unit.trim()}` : text;
}

function Figure({ label, value }: { label: string; value: string }) {
  return (
    <div style={row}>
      <span>{label}</span>
      <span>{value}</span>
    </div>
  );
}

export interface ReceiptProps {
  data: ReceiptData;
  gstEnabled: boolean;
  ref?: Ref<HTMLDivElement>;
}

/** The 80 mm receipt: a 302-pixel monospace column. */
export function Receipt({ data, gstEnabled, ref }: ReceiptProps) {
  const c = data.currencySymbol;
  const amount = (n: number) => money(c, n);
  const terms = textLines(data.termsAndConditions);
  const tendered = data.amountTendered !== undefined && data.amountTendered > 0;
  return (
    <div ref={ref} className="receipt" style={{ fontFamily: "'Courier New', monospace", fontSize: 12, color: '#000' }}>
      <div style={{ textAlign: 'center' }}>
        <div style={{ fontWeight: 700, fontSize: 14 }}>{data.businessName}</div>
        {data.businessAddress && <div>{data.businessAddress}</div>}
        {data.businessPhone && <div>Ph: {data.businessPhone}</div>}
        {gstEnabled && data.businessGstin && <div style={{ fontWeight: 600 }}>GSTIN: {data.businessGstin}</div>}
      </div>
      <div className="divider" style={dashed} />
      <div style={row}>
        <span>Inv: {data.invoiceNumber}</span>
        <span>{data.date}</span>
      </div>
      {data.customerName && <div style={small}>Customer: {data.customerName}</div>}
      {gstEnabled && data.customerGstin && <div style={small}>GSTIN: {data.customerGstin}</div>}
      <div className="divider" style={dashed} />
      <table style={{ width: '100%', borderCollapse: 'collapse' }}>
        <thead>
          <tr>
            <th style={head}>Item</th>
            <th style={{ ...head, ...right }}>Qty</th>
            <th style={{ ...head, ...right }}>Rate</th>
            {gstEnabled && <th style={{ ...head, ...right }}>GST%</th>}
            <th style={{ ...head, ...right }}>Amt</th>
          </tr>
        </thead>
        <tbody>
          {data.items.map((item, i) => (
            <tr key={i}>
              <td style={nameCell}>
                {item.product_name}
                {gstEnabled && item.hsn_code && <div style={{ fontSize: 9, color: '#666' }}>HSN:{item.hsn_code}</div>}
              </td>
              <td style={{ ...cell, ...right }}>{receiptQuantity(item)}</td>
              <td style={{ ...cell, ...right }}>{amountText(item.unit_price)}</td>
              {gstEnabled && <td style={{ ...cell, ...right }}>{rateText(item.gst_rate)}</td>}
              <td style={{ ...cell, ...right }}>{amountText(item.unit_price * item.quantity)}</td>
            </tr>
          ))}
        </tbody>
      </table>
      <div className="divider" style={dashed} />
      <Figure label="Subtotal" value={amount(data.subtotal)} />
      {gstEnabled &&
        (data.isInterstate ? (
          <Figure label="IGST" value={amount(data.igstTotal)} />
        ) : (
          <>
            <Figure label="CGST" value={amount(data.cgstTotal)} />
            <Figure label="SGST" value={amount(data.sgstTotal)} />
          </>
        ))}
      {gstEnabled && data.cessTotal > 0 && <Figure label="Cess" value={amount(data.cessTotal)} />}
      {data.discountValue > 0 && <Figure label="Discount" value={deductedMoney(c, data.discountValue)} />}
      {data.roundOffAmount !== undefined && data.roundOffAmount !== 0 && (
        <Figure label="Round Off" value={signedMoney(c, data.roundOffAmount)} />
      )}
      <div className="divider-double" style={double} />
      <div style={{ ...row, fontWeight: 700, fontSize: 16 }}>
        <span>TOTAL</span>
        <span>{amount(data.grandTotal)}</span>
      </div>
      <div style={small}>Payment: {data.paymentMethod.toUpperCase()}</div>
      {tendered && (
        <>
          <Figure label="Tendered" value={amount(data.amountTendered!)} />
          <Figure label="Change" value={amount(data.change ?? 0)} />
        </>
      )}
      <div className="divider" style={dashed} />
      {gstEnabled && data.hsnSummary.length > 0 && (
        <>
          <div style={{ fontWeight: 700, fontSize: 11 }}>TAX SUMMARY (HSN-wise)</div>
          <table className="hsn-table" style={{ width: '100%', borderCollapse: 'collapse', marginTop: 6 }}>
            <thead>
              <tr>
                <th style={hsnCell}>HSN</th>
                <th style={hsnCell}>Taxable</th>
                {data.isInterstate ? (
                  <>
                    <th style={hsnCell}>IGST%</th>
                    <th style={hsnCell}>IGST</th>
                  </>
                ) : (
                  <>
                    <th style={hsnCell}>CGST%</th>
                    <th style={hsnCell}>CGST</th>
                    <th style={hsnCell}>SGST%</th>
                    <th style={hsnCell}>SGST</th>
                  </>
                )}
                <th style={hsnCell}>Total</th>
              </tr>
            </thead>
            <tbody>
              {data.hsnSummary.map((r) => (
                <tr key={r.hsn_code}>
                  <td style={hsnCell}>{r.hsn_code}</td>
                  <td style={hsnCell}>{amountText(r.taxable_value)}</td>
                  {data.isInterstate ? (
                    <>
                      <td style={hsnCell}>{rateText(r.igst_rate)}</td>
                      <td style={hsnCell}>{amountText(r.igst_amount)}</td>
                    </>
                  ) : (
                    <>
                      <td style={hsnCell}>{rateText(r.cgst_rate)}</td>
                      <td style={hsnCell}>{amountText(r.cgst_amount)}</td>
                      <td style={hsnCell}>{rateText(r.sgst_rate)}</td>
                      <td style={hsnCell}>{amountText(r.sgst_amount)}</td>
                    </>
                  )}
                  <td style={hsnCell}>{amountText(r.total_tax)}</td>
                </tr>
              ))}
            </tbody>
          </table>
        </>
      )}
      <div className="divider" style={dashed} />
      {terms.length > 0 && (
        <>
          <div style={{ fontWeight: 600, fontSize: 11 }}>Terms &amp; Conditions:</div>
          {terms.map((line, i) => (
            <div key={i} style={{ fontSize: 9 }}>
              {line}
            </div>
          ))}
        </>
      )}
      <div className="divider" style={dashed} />
      <div style={{ textAlign: 'center' }}>{data.footerNote || 'Thank you for your purchase!'}</div>
    </div>
  );
}
