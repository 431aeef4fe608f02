import type { CSSProperties, Ref } from 'react';
import { quantityText } from '../lib/quantity';
import { amountText, money } from '../lib/money';
import { stateWithCode, textLines } from './documents';
import { creditLineAmount, creditNoteTax, type CreditNoteData } from './creditNote';

// Inline styles, so that the copy in the print window looks like the preview.
const dashed: CSSProperties = { borderTop: '1px dashed #000', margin: '6px 0' };
const double: CSSProperties = { borderTop: '2px solid #000', margin: '6px 0' };
const row: CSSProperties = { display: 'flex', justifyContent: 'space-between', fontSize: 11, gap: 8 };
const right: CSSProperties = { textAlign: 'right' };
const head: CSSProperties = { borderBottom: '1px solid #000', padding: '2px 0', fontSize: 11, textAlign: 'left' };
const cell: CSSProperties = { padding: '2px 0', fontSize: 11, verticalAlign: 'top' };

function Line({ label, value }: { label: string; value: string }) {
  return (
    <div style={{ fontSize: 11 }}>
      <b>{label}</b> {value}
    </div>
  );
}

export interface CreditNoteProps {
  data: CreditNoteData;
  ref?: Ref<HTMLDivElement>;
}

/** The credit note of a sales return. */
export function CreditNote({ data, ref }: CreditNoteProps) {
  const amount = (n: number) => money(data.currencySymbol, n);
  const terms = textLines(data.termsAndConditions);
  const customerState = stateWithCode(data.customerStateCode);
  return (
    <div ref={ref} className="credit-note" style={{ fontFamily: "'Courier New', monospace", fontSize: 12, color: '#000' }}>
      <div style={{ textAlign: 'center' }}>
        <div style={{ fontWeight: 700, textTransform: 'uppercase', letterSpacing: 1 }}>Credit Note</div>
        {data.businessName && <div style={{ fontWeight: 700 }}>{data.businessName}</div>}
        {data.businessAddress && <div>{data.businessAddress}</div>}
        {data.businessPhone && <div>Ph: {data.businessPhone}</div>}
        {data.businessGstin && <div style={{ fontWeight: 600 }}>GSTIN: {data.businessGstin}</div>}
      </div>
      <div className="divider" style={dashed} />
      <div style={row}>
        <span>
          <b>CN No:</b> {data.returnNumber}
        </span>
        <span>{data.date}</span>
      </div>
      <Line label="Against Invoice:" value={data.invoiceNumber} />
      {data.customerName && <Line label="Customer:" value={data.customerName} />}
      {data.customerGstin && <Line label="GSTIN:" value={data.customerGstin} />}
      {customerState && <Line label="State:" value={customerState} />}
      {data.reason && <Line label="Reason:" value={data.reason} />}
      <div className="divider" style={dashed} />
      <table style={{ width: '100%', borderCollapse: 'collapse' }}>
        <thead>
          <tr>
            <th style={head}>Item</th>
            <th style={{ ...head, ...right }}>Qty</th>
            <th style={{ ...head, ...right }}>Rate</th>
            <th style={{ ...head, ...right }}>Tax</th>
            <th style={{ ...head, ...right }}>Amt</th>
          </tr>
        </thead>
        <tbody>
          {data.items.map((item, i) => (
            <tr key={i}>
              <td style={cell}>{item.product_name}</td>
              <td style={{ ...cell, ...right }}>{quantityText(item.quantity)}</td>
              <td style={{ ...cell, ...right }}>{amountText(item.unit_price)}</td>
              <td style={{ ...cell, ...right }}>{amountText(item.tax_amount)}</td>
              <td style={{ ...cell, ...right }}>{amountText(creditLineAmount(item))}</td>
            </tr>
          ))}
        </tbody>
      </table>
      <div className="divider" style={dashed} />
      <div style={row}>
        <span>Subtotal</span>
        <span>{amount(data.subtotal)}</span>
      </div>
      {creditNoteTax(data).map((tax) => (
        <div key={tax.label} style={row}>
          <span>{tax.label}</span>
          <span>{amount(tax.amount)}</span>
        </div>
      ))}
      <div className="divider-double" style={double} />
      <div style={{ display: 'flex', justifyContent: 'space-between', fontWeight: 700, fontSize: 16 }}>
        <span>REFUND TOTAL</span>
        <span>{amount(data.total)}</span>
      </div>
      {terms.length > 0 && (
        <>
          <div className="divider" style={dashed} />
          <div className="terms" style={{ fontWeight: 600, fontSize: 9, marginTop: 6 }}>
            Terms:
          </div>
          {terms.map((line, i) => (
            <div key={i} style={{ fontSize: 9 }}>
              {line}
            </div>
          ))}
        </>
      )}
      <div className="divider" style={dashed} />
      <div style={{ textAlign: 'center', fontSize: 11 }}>This is a computer generated credit note.</div>
    </div>
  );
}
