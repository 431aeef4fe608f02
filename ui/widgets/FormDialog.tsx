import type { KeyboardEvent, ReactNode } from 'react';
import { useDiscardQuestion } from './useDiscardQuestion';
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
  /** Enter in a one-line field submits, as the main button would (a text area keeps its new lines). */
  enterSubmits?: boolean;
  /**
   * Whether the form holds something other than what it opened with. Given,
   * the form asks before Escape, Cancel or a click outside discards it (see
   * useDiscardQuestion); left out, it closes as the till's quick dialogs do.
   */
  dirty?: boolean;
  children: ReactNode;
}

/**
 * Whether a key is a plain Enter in a one-line field, not one that ends an
 * input method's composition, nor one a field inside has already acted on
 * (a list that took its highlighted row, say).
 */
function enterInField(event: KeyboardEvent<HTMLElement>): boolean {
  if (event.key !== 'Enter' || event.nativeEvent.isComposing || event.defaultPrevented) return false;
  if (event.shiftKey || event.ctrlKey || event.altKey || event.metaKey) return false;
  return event.target instanceof HTMLInputElement;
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
  enterSubmits = false,
  dirty,
  children,
}: FormDialogProps) {
  const leave = useDiscardQuestion(open, dirty, onClose);
  const submitOnEnter = (event: KeyboardEvent<HTMLElement>) => {
    if (!enterInField(event)) return;
    event.preventDefault();
    if (!submitDisabled) onSubmit();
  };
  return (
    <>
      <Dialog
        open={open}
        onClose={leave.onDialogClose}
        maxWidth={maxWidth}
        fullWidth
        disableRestoreFocus={onExited !== undefined}
        slotProps={{ transition: { onExited } }}
      >
        <DialogTitle>{title}</DialogTitle>
        <DialogContent onKeyDown={enterSubmits ? submitOnEnter : undefined}>{children}</DialogContent>
        <DialogActions sx={{ px: 3, pb: 2 }}>
          <Button onClick={leave.close}>{cancelLabel}</Button>
          <Button variant="contained" startIcon={submitIcon} disabled={submitDisabled} onClick={onSubmit}>
            {submitLabel}
          </Button>
        </DialogActions>
      </Dialog>
      {leave.question}
    </>
  );
}

export default FormDialog;
