import type { ReactNode, RefObject } from 'react';
import { Box, Button, Dialog, DialogActions, DialogContent, DialogTitle, type SxProps, type Theme } from '@mui/material';
import PrintIcon from '@mui/icons-material/Print';
import { printElement } from './printWindow';

/** A white monospaced paper look for slips whose preview shows the printed colours. */
export const PAPER_SLIP_SX = {
  p: 1.5,
  borderColor: 'grey.500',
  bgcolor: '#ffffff',
  color: '#000000',
  fontFamily: 'monospace',
} as const;

/** Opens the print window for the element behind `source`; a no-op before it mounts. */
export function printSlip(
  source: RefObject<HTMLElement | null>,
  opts: { title: string; styleSheet: string; width: number; height: number },
) {
  if (!source.current) return;
  printElement({ ...opts, source: source.current, delayMs: 250 });
}

export interface SlipDialogProps {
  open: boolean;
  onClose: () => void;
  title: ReactNode;
  onPrint: () => void;
  printLabel?: string;
  /** The small print button beside the title. */
  titlePrintVariant?: 'text' | 'contained';
  previewTestId: string;
  previewSx: SxProps<Theme>;
  previewRef?: RefObject<HTMLDivElement | null>;
  /** Buttons before the main print button, the close button first. */
  actions: ReactNode;
  children: ReactNode;
}

/** The frame shared by the narrow printed slips: title with print, dashed preview, actions. */
export function SlipDialog({
  open,
  onClose,
  title,
  onPrint,
  printLabel = 'Print',
  titlePrintVariant = 'text',
  previewTestId,
  previewSx,
  previewRef,
  actions,
  children,
}: SlipDialogProps) {
  return (
    <Dialog open={open} onClose={onClose} maxWidth="sm" fullWidth>
      <DialogTitle sx={{ display: 'flex', alignItems: 'center', justifyContent: 'space-between', gap: 1 }}>
        {title}
        <Button size="small" variant={titlePrintVariant} startIcon={<PrintIcon />} onClick={onPrint}>
          {printLabel}
        </Button>
      </DialogTitle>
      <DialogContent>
        <Box
          ref={previewRef}
          data-testid={previewTestId}
          sx={[{ mx: 'auto', border: '1px dashed', fontSize: 12 }, ...(Array.isArray(previewSx) ? previewSx : [previewSx])]}
        >
          {children}
        </Box>
      </DialogContent>
      <DialogActions sx={{ px: 3, pb: 2 }}>
        {actions}
        <Button variant="contained" startIcon={<PrintIcon />} onClick={onPrint}>
          {printLabel}
        </Button>
      </DialogActions>
    </Dialog>
  );
}
