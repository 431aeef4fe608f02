import Button from '@mui/material/Button';
import Dialog from '@mui/material/Dialog';
import DialogActions from '@mui/material/DialogActions';
import DialogContent from '@mui/material/DialogContent';
import DialogContentText from '@mui/material/DialogContentText';
import DialogTitle from '@mui/material/DialogTitle';

export type ConfirmColor = 'inherit' | 'primary' | 'secondary' | 'success' | 'error' | 'info' | 'warning';

export interface ConfirmDialogProps {
  open: boolean;
  title: string;
  message: string;
  confirmLabel?: string;
  cancelLabel?: string;
  confirmColor?: ConfirmColor;
  /** The confirm button has the focus when the dialog opens, so Enter confirms. */
  confirmFocused?: boolean;
  /** The cancel button is the default instead: shown as the main button and focused, so Enter cancels. */
  cancelFocused?: boolean;
  /**
   * False where the caller places the focus itself as the dialog closes: the
   * dialog then gives nothing back to what opened it, which would take the
   * focus from where the caller put it.
   */
  restoreFocus?: boolean;
  onConfirm: () => void;
  onCancel: () => void;
}

/** A yes-or-no question before a destructive action; the caller decides when it closes. */
export function ConfirmDialog({
  open,
  title,
  message,
  confirmLabel = 'Confirm',
  cancelLabel = 'Cancel',
  confirmColor = 'primary',
  confirmFocused = false,
  cancelFocused = false,
  restoreFocus = true,
  onConfirm,
  onCancel,
}: ConfirmDialogProps) {
  return (
    <Dialog open={open} onClose={onCancel} maxWidth="xs" fullWidth disableRestoreFocus={!restoreFocus}>
      <DialogTitle>{title}</DialogTitle>
      <DialogContent>
        <DialogContentText color="text.secondary">{message}</DialogContentText>
      </DialogContent>
      <DialogActions sx={{ px: 3, pb: 2 }}>
        <Button onClick={onCancel} variant={cancelFocused ? 'contained' : 'text'} autoFocus={cancelFocused}>
          {cancelLabel}
        </Button>
        <Button
          onClick={onConfirm}
          variant={cancelFocused ? 'text' : 'contained'}
          color={confirmColor}
          autoFocus={confirmFocused}
        >
          {confirmLabel}
        </Button>
      </DialogActions>
    </Dialog>
  );
}

export default ConfirmDialog;
