import { useEffect, useState, type ReactNode } from 'react';
import { ConfirmDialog } from './ConfirmDialog';

type CloseReason = 'backdropClick' | 'escapeKeyDown';

export interface DiscardQuestion {
  /** Cancel's handler: closes a form that holds nothing new, else asks first. */
  close: () => void;
  /** The dialog's own close handler, for Escape and a click outside. */
  onDialogClose: (event: object, reason: CloseReason) => void;
  /** The question itself, rendered beside (not inside) the form's dialog. */
  question: ReactNode;
}

/**
 * A form dialog's way out. With `dirty` given, the form asks "Discard the
 * changes?" before Escape, Cancel or a click outside throws away what was
 * typed, and closes at once when it holds only what it opened with. Without it
 * (the till's quick dialogs) Escape and Cancel close at once and a click
 * outside does nothing, so a stray click never loses a label being typed.
 */
export function useDiscardQuestion(open: boolean, dirty: boolean | undefined, onClose: () => void): DiscardQuestion {
  const [asking, setAsking] = useState(false);
  const guarded = dirty !== undefined;

  // A form closed another way while asking (its save ended) opens afresh next time.
  useEffect(() => {
    if (!open) setAsking(false);
  }, [open]);

  const close = () => {
    if (dirty) setAsking(true);
    else onClose();
  };

  const onDialogClose = (_event: object, reason: CloseReason) => {
    if (!guarded && reason === 'backdropClick') return;
    close();
  };

  const question = guarded ? (
    <ConfirmDialog
      open={open && asking}
      title="Discard the changes?"
      message="What was typed in this form will be lost."
      confirmLabel="Discard"
      confirmColor="error"
      cancelLabel="Keep Editing"
      cancelFocused
      onConfirm={() => {
        setAsking(false);
        onClose();
      }}
      onCancel={() => setAsking(false)}
    />
  ) : null;

  return { close, onDialogClose, question };
}
