import type { ReactNode } from 'react';
import Button from '@mui/material/Button';
import Dialog, { type DialogProps } from '@mui/material/Dialog';
import DialogActions from '@mui/material/DialogActions';
import DialogContent from '@mui/material/DialogContent';
import DialogTitle from '@mui/material/DialogTitle';

export interface FormDialogProps {
  open: boolean;
  title: ReactNode;
  maxWidth: DialogProps['maxWidth'];
  /** The main button's text ("Create", "Update", "Apply" ...). */
  submitLabel: ReactNode;
  submitIcon?: ReactNode;
  submitDisabled?: boolean;
  cancelLabel?: string;
  onSubmit: () => void;
  onClose: () => void;
  /**
   * Runs once the dialog has closed and its fade has ended, to place the focus.
   * With it the dialog does not give the focus back to what opened it: that
   * would come later and win, and the opener may be gone or disabled by then.
   */
  onExited?: () => void;
  children: ReactNode;
}

/**
 * A form dialog's close handler: Escape (and the dialog's own Cancel) close it,
 * a click outside it does not, so a stray click never throws away what was typed.
 */
export function closeOnEscapeOnly(onClose: () => void) {
  return (_event: object, reason: 'backdropClick' | 'escapeKeyDown') => {
    if (reason !== 'backdropClick') onClose();
  };
}

/** A dialog that edits something: title, fields, then Cancel and one main button. */
export function FormDialog({
  open,
  title,
  maxWidth,
  submitLabel,
  submitIcon,
  submitDisabled = false,
  cancelLabel = 'Cancel',
  onSubmit,
  onClose,
  onExited,
  children,
}: FormDialogProps) {
  return (
    <Dialog
      open={open}
      onClose={closeOnEscapeOnly(onClose)}
      maxWidth={maxWidth}
      fullWidth
      disableRestoreFocus={onExited !== undefined}
      slotProps={{ transition: { onExited } }}
    >
      <DialogTitle>{title}</DialogTitle>
      <DialogContent>{children}</DialogContent>
      <DialogActions sx={{ px: 3, pb: 2 }}>
        <Button onClick={onClose}>{cancelLabel}</Button>
        <Button variant="contained" startIcon={submitIcon} disabled={submitDisabled} onClick={onSubmit}>
          {submitLabel}
        </Button>
      </DialogActions>
    </Dialog>
  );
}

export default FormDialog;
