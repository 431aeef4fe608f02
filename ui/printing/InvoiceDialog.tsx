import { useRef, useState, type ReactNode } from 'react';
import {
  Box,
  Button,
  Dialog,
  DialogActions,
  DialogContent,
  DialogTitle,
  Stack,
  ToggleButton,
  ToggleButtonGroup,
} from '@mui/material';
import PrintIcon from '@mui/icons-material/Print';
import type { PaperSize, SalesInvoiceData } from './documents';
import { SalesInvoice } from './SalesInvoice';
import { invoiceStyle, printElement } from './printWindow';

export interface InvoiceDialogProps {
  open: boolean;
  onClose: () => void;
  type: 'sales' | 'purchase';
  salesData?: SalesInvoiceData | null;
  /** The purchase template at the chosen size, for type "purchase". */
  purchaseInvoice?: ((paperSize: PaperSize) => ReactNode) | null;
}

const PAGE = { A4: { width: '210mm', height: '297mm' }, A5: { width: '148mm', height: '210mm' } } as const;

/** The invoice preview on a page of the chosen size, printed from its markup. */
export function InvoiceDialog({ open, onClose, type, salesData, purchaseInvoice }: InvoiceDialogProps) {
  const [paperSize, setPaperSize] = useState<PaperSize>('A4');
  const page = useRef<HTMLDivElement>(null);
  if (!salesData && !purchaseInvoice) return null;

  const print = () => {
    const content = page.current?.firstElementChild;
    if (!content) return;
    printElement({
      title: 'Invoice',
      styleSheet: invoiceStyle(paperSize),
      source: content,
      width: 800,
      height: 1000,
      delayMs: 300,
    });
  };

  return (
    <Dialog open={open} onClose={onClose} maxWidth="lg" fullWidth>
      <DialogTitle sx={{ display: 'flex', alignItems: 'center', justifyContent: 'space-between', gap: 2 }}>
        {type === 'sales' ? 'Sales Invoice Preview' : 'Purchase Invoice Preview'}
        <Stack direction="row" spacing={1} alignItems="center">
          <ToggleButtonGroup
            size="small"
            exclusive
            value={paperSize}
            onChange={(_e, next: PaperSize | null) => next && setPaperSize(next)}
          >
            <ToggleButton value="A4">A4</ToggleButton>
            <ToggleButton value="A5">A5</ToggleButton>
          </ToggleButtonGroup>
          <Button size="small" variant="contained" startIcon={<PrintIcon />} onClick={print}>
            Print
          </Button>
        </Stack>
      </DialogTitle>
      <DialogContent sx={{ bgcolor: '#f0f0f0', maxHeight: '70vh', overflow: 'auto', py: 3 }}>
        <Box
          ref={page}
          data-testid="invoice-page"
          sx={{
            mx: 'auto',
            bgcolor: '#ffffff',
            color: '#000000',
            boxShadow: '0 2px 12px rgba(0,0,0,0.15)',
            width: PAGE[paperSize].width,
            minHeight: PAGE[paperSize].height,
            p: paperSize === 'A4' ? 4 : 2.5,
          }}
        >
          {type === 'sales' && salesData ? (
            <SalesInvoice data={salesData} paperSize={paperSize} />
          ) : (
            purchaseInvoice?.(paperSize)
          )}
        </Box>
      </DialogContent>
      <DialogActions sx={{ px: 3, pb: 2 }}>
        <Button onClick={onClose}>Close</Button>
        <Button variant="contained" startIcon={<PrintIcon />} onClick={print}>
          Print
        </Button>
      </DialogActions>
    </Dialog>
  );
}

export default InvoiceDialog;
