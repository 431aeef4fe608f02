import type { CSSProperties, ReactNode } from 'react';
import { quantityText } from '../lib/quantity';
import { amountText, deductedMoney, money, signedMoney } from '../lib/money';
import { textLines, type SalesInvoiceData } from './documents';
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
  A4: { ...INVOICE_SIZES.A4, totals: '40%' },
  A5: { ...INVOICE_SIZES.A5, totals: '50%' },
} as const;

export type SalesInvoiceProps = InvoiceProps<SalesInvoiceData>;

/** The A4 or A5 sales invoice. Inline styles only, so the printed copy matches. */
export function SalesInvoice({ data, paperSize = 'A4', ref }: SalesInvoiceProps) {
  const s = SIZES[paperSize];
  const gst = data.gstEnabled !== false;
  const c = data.currencySymbol;
  const showDisc = data.discountValue > 0;
  const showCess = gst && data.cessTotal > 0;
  const inter = data.isInterstate;

  const { th, td, num, mid, rule, small } = invoiceStyles(s);

  const customerStateLine = gst ? stateLine(data.customerStateCode) : null;
  const showBuyer = Boolean(data.customerName) || (gst && Boolean(data.customerGstin));

  const totalRow = (label: string, value: string, style: CSSProperties = {}): ReactNode => (
    <tr key={label}>
      <td style={{ ...td, ...style }}>{label}</td>
      <td style={{ ...num, ...style }}>{value}</td>
    </tr>
  );

  return (
    <InvoicePage s={s} className="sales-invoice" title={gst ? 'Tax Invoice' : 'Invoice'} ref={ref}>
      <div style={{ display: 'flex', justifyContent: 'space-between', gap: 16 }}>
        <div>
          <div style={{ fontWeight: 700, fontSize: s.name }}>{data.businessName}</div>
          {data.businessAddress && <div>{data.businessAddress}</div>}
          {data.businessPhone && <div>Phone: {data.businessPhone}</div>}
          {data.businessEmail && <div>Email: {data.businessEmail}</div>}
          {gst && data.businessGstin && <div style={{ fontWeight: 600 }}>GSTIN: {data.businessGstin}</div>}
          {gst && stateLine(data.businessStateCode) && <div>{stateLine(data.businessStateCode)}</div>}
        </div>
        <div style={{ textAlign: 'right' }}>
          <div style={{ fontWeight: 600 }}>Invoice No: {data.invoiceNumber}</div>
          <div>Date: {data.date}</div>
          {gst && data.placeOfSupply && <div>Place of Supply: {data.placeOfSupply}</div>}
        </div>
      </div>
      {rule}
      {showBuyer && (
        <>
          <div style={{ fontWeight: 700 }}>Bill To:</div>
          {data.customerName && <div style={{ fontWeight: 600 }}>{data.customerName}</div>}
          {data.customerAddress && <div>{data.customerAddress}</div>}
          {data.customerPhone && <div>Phone: {data.customerPhone}</div>}
          {gst && data.customerGstin && <div>GSTIN: {data.customerGstin}</div>}
          {customerStateLine && <div>{customerStateLine}</div>}
          {rule}
        </>
      )}
      <table style={{ borderCollapse: 'collapse', width: '100%' }}>
        <thead>
          <tr>
            <th style={th}>Sr</th>
            <th style={{ ...th, textAlign: 'left' }}>Item Description</th>
            {gst && <th style={th}>HSN</th>}
            <th style={th}>Qty</th>
            <th style={th}>Unit</th>
            <th style={th}>Rate ({c})</th>
            {showDisc && <th style={th}>Disc ({c})</th>}
            {gst && <th style={th}>Taxable ({c})</th>}
            {gst &&
              (inter ? (
                <>
                  <th style={th}>IGST %</th>
                  <th style={th}>IGST ({c})</th>
                </>
              ) : (
                <>
                  <th style={th}>CGST %</th>
                  <th style={th}>CGST ({c})</th>
                  <th style={th}>SGST %</th>
                  <th style={th}>SGST ({c})</th>
                </>
              ))}
            {showCess && <th style={th}>Cess ({c})</th>}
            <th style={th}>{gst ? `Total (${c})` : `Amount (${c})`}</th>
          </tr>
        </thead>
        <tbody>
          {data.items.map((item, i) => (
            <tr key={i}>
              <td style={mid}>{i + 1}</td>
              <td style={td}>
                {item.product_name}
                {item.item_code && <div style={{ ...small, color: '#666' }}>Code: {item.item_code}</div>}
              </td>
              {gst && <td style={mid}>{item.hsn_code || '-'}</td>}
              <td style={num}>{quantityText(item.quantity)}</td>
              <td style={mid}>{item.unit || 'Nos'}</td>
              <td style={num}>{amountText(item.unit_price)}</td>
              {showDisc && <td style={num}>{amountText(item.discount ?? 0)}</td>}
              {gst && <td style={num}>{amountText(item.taxable_amount)}</td>}
              {gst &&
                (inter ? (
                  <>
                    <td style={mid}>{rateText(item.gst_rate)}</td>
                    <td style={num}>{amountText(item.igst_amount)}</td>
                  </>
                ) : (
                  <>
                    <td style={mid}>{rateText(item.gst_rate / 2)}</td>
                    <td style={num}>{amountText(item.cgst_amount)}</td>
                    <td style={mid}>{rateText(item.gst_rate / 2)}</td>
                    <td style={num}>{amountText(item.sgst_amount)}</td>
                  </>
                ))}
              {showCess && <td style={num}>{amountText(item.cess_amount)}</td>}
              <td style={{ ...num, fontWeight: 600 }}>{amountText(item.line_total)}</td>
            </tr>
          ))}
        </tbody>
      </table>
      <div style={{ display: 'flex', justifyContent: 'flex-end', marginTop: 8 }}>
        <table style={{ borderCollapse: 'collapse', width: s.totals }}>
          <tbody>
            {totalRow('Subtotal', money(c, data.subtotal), { fontWeight: 600 })}
            {gst && inter && totalRow('IGST', money(c, data.igstTotal))}
            {gst && !inter && totalRow('CGST', money(c, data.cgstTotal))}
            {gst && !inter && totalRow('SGST', money(c, data.sgstTotal))}
            {showCess && totalRow('Cess', money(c, data.cessTotal))}
            {showDisc && totalRow('Discount', deductedMoney(c, data.discountValue))}
            {data.roundOffAmount !== undefined &&
              data.roundOffAmount !== 0 &&
              totalRow('Round Off', signedMoney(c, data.roundOffAmount))}
            {totalRow('Grand Total', money(c, data.grandTotal), { fontWeight: 700, fontSize: s.title })}
          </tbody>
        </table>
      </div>
      <AmountInWordsBox s={s} amount={data.grandTotal} />
      {gst && data.hsnSummary.length > 0 && (
        <div style={{ marginTop: 8 }}>
          <div style={{ fontWeight: 700 }}>HSN/SAC-wise Tax Summary</div>
          <table style={{ borderCollapse: 'collapse', width: '100%' }}>
            <thead>
              <tr>
                <th style={th}>HSN/SAC</th>
                <th style={th}>Taxable Value ({c})</th>
                {inter ? (
                  <>
                    <th style={th}>IGST Rate</th>
                    <th style={th}>IGST Amount ({c})</th>
                  </>
                ) : (
                  <>
                    <th style={th}>CGST Rate</th>
                    <th style={th}>CGST Amt ({c})</th>
                    <th style={th}>SGST Rate</th>
                    <th style={th}>SGST Amt ({c})</th>
                  </>
                )}
                {showCess && <th style={th}>Cess ({c})</th>}
                <th style={th}>Total Tax ({c})</th>
              </tr>
            </thead>
            <tbody>
              {data.hsnSummary.map((r) => (
                <tr key={r.hsn_code}>
                  <td style={mid}>{r.hsn_code}</td>
                  <td style={num}>{amountText(r.taxable_value)}</td>
                  {inter ? (
                    <>
                      <td style={mid}>{rateText(r.igst_rate)}</td>
                      <td style={num}>{amountText(r.igst_amount)}</td>
                    </>
                  ) : (
                    <>
                      <td style={mid}>{rateText(r.cgst_rate)}</td>
                      <td style={num}>{amountText(r.cgst_amount)}</td>
                      <td style={mid}>{rateText(r.sgst_rate)}</td>
                      <td style={num}>{amountText(r.sgst_amount)}</td>
                    </>
                  )}
                  {showCess && <td style={num}>{amountText(r.cess_amount)}</td>}
                  <td style={num}>{amountText(r.total_tax)}</td>
                </tr>
              ))}
            </tbody>
          </table>
        </div>
      )}
      {data.paymentMethod && (
        <div style={{ marginTop: 8 }}>
          <b>Payment Mode:</b> {data.paymentMethod.toUpperCase()}
        </div>
      )}
      {data.bankDetails && (
        <div style={{ border: '1px solid #ccc', padding: s.pad, marginTop: 8 }}>
          <div style={{ fontWeight: 700 }}>Bank Details</div>
          {textLines(data.bankDetails).map((line, i) => (
            <div key={i}>{line}</div>
          ))}
        </div>
      )}
      {data.termsAndConditions && (
        <div style={{ marginTop: 8, ...small }}>
          <div style={{ fontWeight: 700 }}>Terms &amp; Conditions:</div>
          {textLines(data.termsAndConditions).map((line, i) => (
            <div key={i}>{line}</div>
          ))}
        </div>
      )}
      <SignatureFooter
        s={s}
        note={
          <div style={small}>
            {data.footerNote && <div style={{ color: '#666' }}>{data.footerNote}</div>}
            <div style={{ color: '#999' }}>
              This is a computer-generated invoice and does not require a physical signature.
            </div>
          </div>
        }
        caption="Authorized Signatory"
      >
        <div style={small}>{data.businessName}</div>
      </SignatureFooter>
    </InvoicePage>
  );
}
