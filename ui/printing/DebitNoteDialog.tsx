import { useRef, type CSSProperties, type ReactNode } from 'react';
import { Button } from '@mui/material';
import CloseIcon from '@mui/icons-material/Close';
import { amountText, money } from '../lib/money';
import { quantityText } from '../lib/quantity';
import { DEBIT_NOTE_STYLE, type DebitNoteData } from './purchaseDocuments';
import { SlipDialog, printSlip } from './SlipDialog';

export interface DebitNoteDialogProps {
  open: boolean;
  onClose: () => void;
  data: DebitNoteData | null;
}

const dashed = <div style={{ borderTop: '1px dashed currentColor', margin: '6px 0' }} />;
const cell: CSSProperties = { padding: '2px 0', fontSize: 11 };
const right: CSSProperties = { ...cell, textAlign: 'right' };
const head: CSSProperties = { ...cell, borderBottom: '1px solid currentColor', fontWeight: 700 };

function Row({ label, value, style }: { label: ReactNode; value: ReactNode; style?: CSSProperties }) {
  return (
    <div style={{ display: 'flex', justifyContent: 'space-between', gap: 8, ...style }}>
      <span>{label}</span>
      <span>{value}</span>
    </div>
  );
}

/** The debit note as printed: a narrow monospaced slip. */
function DebitNote({ data }: { data: DebitNoteData }) {
  const c = data.currencySymbol;
  return (
    <div>
      <div style={{ textAlign: 'center' }}>
        <div style={{ fontWeight: 700, textTransform: 'uppercase', letterSpacing: 1 }}>Debit Note</div>
        <div style={{ fontWeight: 700 }}>{data.businessName}</div>
        {data.businessAddress && <div>{data.businessAddress}</div>}
        {data.businessPhone && <div>Ph: {data.businessPhone}</div>}
        {data.businessGstin && <div style={{ fontWeight: 600 }}>GSTIN: {data.businessGstin}</div>}
      </div>
      {dashed}
      <div style={{ fontSize: 11 }}>
        <Row label={<><b>DN No:</b> {data.returnNumber}</>} value={data.date} />
        <div>
          <b>Against Purchase:</b> {data.purchaseNumber}
        </div>
        {data.vendorName && (
          <div>
            <b>Vendor:</b> {data.vendorName}
          </div>
        )}
        {data.vendorAddress && <div>{data.vendorAddress}</div>}
        {data.vendorGstin && (
          <div>
            <b>GSTIN:</b> {data.vendorGstin}
          </div>
        )}
        {data.reason && (
          <div>
            <b>Reason:</b> {data.reason}
          </div>
        )}
      </div>
      {dashed}
      <table style={{ width: '100%', borderCollapse: 'collapse', fontFamily: "'Roboto Mono', 'Courier New', monospace" }}>
        <thead>
          <tr>
            <th style={{ ...head, textAlign: 'left' }}>Item</th>
            <th style={{ ...head, textAlign: 'right' }}>Qty</th>
            <th style={{ ...head, textAlign: 'right' }}>Rate</th>
            <th style={{ ...head, textAlign: 'right' }}>Tax</th>
            <th style={{ ...head, textAlign: 'right' }}>Amt</th>
          </tr>
        </thead>
        <tbody>
          {data.items.map((item, i) => (
            <tr key={i}>
              <td style={cell}>{item.product_name}</td>
              <td style={right}>{quantityText(item.quantity)}</td>
              <td style={right}>{amountText(item.unit_price)}</td>
              <td style={right}>{amountText(item.gst_amount)}</td>
              <td style={right}>{amountText(item.quantity * item.unit_price)}</td>
            </tr>
          ))}
        </tbody>
      </table>
      {dashed}
      <div style={{ fontSize: 11 }}>
        <Row label="Subtotal" value={money(c, data.subtotal)} />
        <Row label="Tax" value={money(c, data.taxAmount)} />
      </div>
      <div style={{ borderTop: '2px solid currentColor', margin: '6px 0' }} />
      <Row label="DEBIT TOTAL" value={money(c, data.total)} style={{ fontSize: 16, fontWeight: 700 }} />
      {dashed}
      <div style={{ textAlign: 'center' }}>This is a computer generated debit note.</div>
    </div>
  );
}

export function DebitNoteDialog({ open, onClose, data }: DebitNoteDialogProps) {
  const preview = useRef<HTMLDivElement>(null);
  if (!data) return null;

  const print = () =>
    printSlip(preview, { title: `Debit Note - ${data.returnNumber}`, styleSheet: DEBIT_NOTE_STYLE, width: 500, height: 700 });

  return (
    <SlipDialog
      open={open}
      onClose={onClose}
      title={<>Debit Note — {data.returnNumber}</>}
      onPrint={print}
      titlePrintVariant="contained"
      previewTestId="debit-note-preview"
      previewRef={preview}
      previewSx={{
        maxWidth: 420,
        p: 2,
        borderColor: 'divider',
        bgcolor: 'background.paper',
        fontFamily: "'Roboto Mono', 'Courier New', monospace",
      }}
      actions={
        <Button startIcon={<CloseIcon />} onClick={onClose}>
          Close
        </Button>
      }
    >
      <DebitNote data={data} />
    </SlipDialog>
  );
}

export default DebitNoteDialog;
