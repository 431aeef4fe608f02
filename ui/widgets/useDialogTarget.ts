import { useCallback, useState } from 'react';

export interface DialogTarget<T> {
  open: boolean;
  /** What the dialog shows: a row to edit, or null for a new one. */
  target: T | null;
  show: (target: T | null) => void;
  close: () => void;
}

/**
 * Whether a dialog is open and what it shows. Closing keeps the target, so
 * the dialog's content stays put while it fades out.
 */
export function useDialogTarget<T>(): DialogTarget<T> {
  const [open, setOpen] = useState(false);
  const [target, setTarget] = useState<T | null>(null);
  const show = useCallback((next: T | null) => {
    setTarget(next);
    setOpen(true);
  }, []);
  const close = useCallback(() => setOpen(false), []);
  return { open, target, show, close };
}
