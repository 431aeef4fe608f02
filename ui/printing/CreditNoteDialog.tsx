import { useRef } from 'react';
import { Box, Button, Dialog, DialogActions, DialogContent, DialogTitle } from '@mui/material';
import PrintIcon from '@mui/icons-material/Print';
import { CreditNote } from './CreditNote';
import { CREDIT_NOTE_STYLE, type CreditNoteData } from './creditNote';
import { printElement } from './printWindow';

export interface CreditNoteDialogProps {
  open: boolean;
  onClose: () => void;
  data: CreditNoteData | null;
}

export function CreditNoteDialog({ open, onClose, data }: CreditNoteDialogProps) {
  const preview = useRef<HTMLDivElement>(null);
  if (!data) return null;

  const print = () => {
    if (!preview.current) return;
    printElement({
      title: `Credit Note - ${data.returnNumber}`,
      styleSheet: CREDIT_NOTE_STYLE,
      source: preview.current,
      width: 500,
      height: 700,
      delayMs: 250,
    });
  };

  return (
    <Dialog open={open} onClose={onClose} maxWidth="sm" fullWidth>
      <DialogTitle sx={{ display: 'flex', alignItems: 'center', justifyContent: 'space-between', gap: 1 }}>
        Credit Note — {data.returnNumber}
        <Button size="small" startIcon={<PrintIcon />} onClick={print}>
          Print
        </Button>
      </DialogTitle>
      <DialogContent>
        <Box
          data-testid="credit-note-preview"
          sx={{
            maxWidth: 420,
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
          <CreditNote ref={preview} data={data} />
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

export default CreditNoteDialog;
