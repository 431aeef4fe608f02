import { useState } from 'react';
import { failureText } from '../api/failureText';

export interface ConfirmedDelete<T> {
  /** The row asked about, or null while no question is open. */
  target: T | null;
  ask: (row: T) => void;
  cancel: () => void;
  confirm: () => void;
  /** The text of a refused delete, for the error bar. */
  failure: string | null;
  clearFailure: () => void;
}

/**
 * The delete step of a list screen: the row the user asked to delete, the
 * delete once confirmed and then `onDeleted` (a reload); a refusal becomes the
 * text for the error bar and the question stays open.
 */
export function useConfirmedDelete<T extends { id: number }>(
  remove: (id: number) => Promise<unknown>,
  onDeleted: () => void,
  fallback: string,
): ConfirmedDelete<T> {
  const [target, setTarget] = useState<T | null>(null);
  const [failure, setFailure] = useState<string | null>(null);

  const confirm = () => {
    if (!target) return;
    remove(target.id)
      .then(() => {
        setTarget(null);
        onDeleted();
      })
      .catch((reason: unknown) => setFailure(failureText(reason, fallback)));
  };

  return {
    target,
    ask: (row: T) => setTarget(row),
    cancel: () => setTarget(null),
    confirm,
    failure,
    clearFailure: () => setFailure(null),
  };
}
