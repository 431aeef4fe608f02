import { useRef } from 'react';
import { Box, Button, Dialog, DialogActions, DialogContent, DialogTitle } from '@mui/material';
import PrintIcon from '@mui/icons-material/Print';
import { useAppSettings } from '../contexts/AppSettingsContext';
import type { ReceiptData } from './documents';
import { Receipt } from './Receipt';
import { RECEIPT_STYLE, printElement } from './printWindow';

export interface ReceiptDialogProps {
  open: boolean;
  onClose: () => void;
  data: ReceiptData | null;
  onPrintInvoice?: () => void;
}

export function ReceiptDialog({ open, onClose, data, onPrintInvoice }: ReceiptDialogProps) {
  const { gstEnabled } = useAppSettings();
  const preview = useRef<HTMLDivElement>(null);
  if (!data) return null;

  const print = () => {
    if (!preview.current) return;
    printElement({
      title: `Receipt - ${data.invoiceNumber}`,
      styleSheet: RECEIPT_STYLE,
      source: preview.current,
      width: 400,
      height: 600,
      delayMs: 250,
    });
  };

  return (
    <Dialog open={open} onClose={onClose} maxWidth="sm" fullWidth>
      <DialogTitle sx={{ display: 'flex', alignItems: 'center', justifyContent: 'space-between', gap: 1 }}>
        Receipt — {data.invoiceNumber}
        <Button size="small" startIcon={<PrintIcon />} onClick={print}>
          Print Receipt
        </Button>
      </DialogTitle>
      <DialogContent>
        <Box
          data-testid="receipt-preview"
          sx={{
            maxWidth: 400,
            mx: 'auto',
            p: 1.5,
            border: '1px dashed',
            borderColor: 'grey.500',
            bgcolor: '#ffffff',
            color: '#000000',
            fontFamily: 'monospace',
            fontSize: 12,
          }}
        >
          <Receipt ref={preview} data={data} gstEnabled={gstEnabled} />
        </Box>
      </DialogContent>
      <DialogActions sx={{ px: 3, pb: 2 }}>
        <Button onClick={onClose}>New Sale</Button>
        {onPrintInvoice && (
          <Button variant="outlined" onClick={onPrintInvoice}>
            Print Invoice (A4/A5)
          </Button>
        )}
        <Button variant="contained" startIcon={<PrintIcon />} onClick={print}>
          Print Receipt
        </Button>
      </DialogActions>
    </Dialog>
  );
}

export default ReceiptDialog;
