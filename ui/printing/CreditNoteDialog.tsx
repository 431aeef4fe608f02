import { useRef } from 'react';
import { Button } from '@mui/material';
import { CreditNote } from './CreditNote';
import { CREDIT_NOTE_STYLE, type CreditNoteData } from './creditNote';
import { PAPER_SLIP_SX, SlipDialog, printSlip } from './SlipDialog';

export interface CreditNoteDialogProps {
  open: boolean;
  onClose: () => void;
  data: CreditNoteData | null;
}

export function CreditNoteDialog({ open, onClose, data }: CreditNoteDialogProps) {
  const preview = useRef<HTMLDivElement>(null);
  if (!data) return null;

  const print = () =>
    printSlip(preview, { title: `Credit Note - ${data.returnNumber}`, styleSheet: CREDIT_NOTE_STYLE, width: 500, height: 700 });

  return (
    <SlipDialog
      open={open}
      onClose={onClose}
      title={<>Credit Note — {data.returnNumber}</>}
      onPrint={print}
      previewTestId="credit-note-preview"
      previewSx={{ ...PAPER_SLIP_SX, maxWidth: 420 }}
      actions={<Button onClick={onClose}>Close</Button>}
    >
      <CreditNote ref={preview} data={data} />
    </SlipDialog>
  );
}

export default CreditNoteDialog;
