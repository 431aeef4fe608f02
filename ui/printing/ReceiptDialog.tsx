import { useRef } from 'react';
import { Button } from '@mui/material';
import { useAppSettings } from '../contexts/AppSettingsContext';
import type { ReceiptData } from './documents';
import { Receipt } from './Receipt';
import { RECEIPT_STYLE } from './printWindow';
import { PAPER_SLIP_SX, SlipDialog, printSlip } from './SlipDialog';

export interface ReceiptDialogProps {
  open: boolean;
  onClose: () => void;
  data: ReceiptData | null;
  onPrintInvoice?: () => void;
  /** Shown at the end of a sale: closing starts the next one, so the button says "New Sale"; a reprint says "Close". */
  afterSale?: boolean;
}

export function ReceiptDialog({ open, onClose, data, onPrintInvoice, afterSale = false }: ReceiptDialogProps) {
  const { gstEnabled } = useAppSettings();
  const preview = useRef<HTMLDivElement>(null);
  if (!data) return null;

  const print = () =>
    printSlip(preview, { title: `Receipt - ${data.invoiceNumber}`, styleSheet: RECEIPT_STYLE, width: 400, height: 600 });

  return (
    <SlipDialog
      open={open}
      onClose={onClose}
      title={<>Receipt — {data.invoiceNumber}</>}
      onPrint={print}
      printLabel="Print Receipt"
      previewTestId="receipt-preview"
      previewSx={{ ...PAPER_SLIP_SX, maxWidth: 400 }}
      actions={
        <>
          <Button onClick={onClose}>{afterSale ? 'New Sale' : 'Close'}</Button>
          {onPrintInvoice && (
            <Button variant="outlined" onClick={onPrintInvoice}>
              Print Invoice (A4/A5)
            </Button>
          )}
        </>
      }
    >
      <Receipt ref={preview} data={data} gstEnabled={gstEnabled} />
    </SlipDialog>
  );
}

export default ReceiptDialog;
