import { useState } from 'react';
import { flushSync } from 'react-dom';

/**
 * Closes what holds the focus (a dialog, a question) and gives the focus to
 * `field`, both in the event that asked for it, so the next key typed, a
 * scanner's first character included, lands in the field. The close is drawn
 * first: the dialog's focus trap has let go, and any focus it gives back on
 * closing is given, before the field takes the focus. A timer would be too
 * late: the browser handles keys already waiting before it runs one.
 */
export function closeToField(close: () => void, field: HTMLElement | null | undefined): void {
  flushSync(close);
  field?.focus();
}

/**
 * A number that changes each time `open` turns true: as a dialog's key, each
 * opening draws the dialog anew, also when the last one is still fading out.
 * A dialog opened again while fading keeps its fields, whose autoFocus acted
 * when they were first drawn; the focus would stay on the dialog itself.
 */
export function useOpening(open: boolean): number {
  const [seen, setSeen] = useState({ open, count: 0 });
  if (seen.open !== open) {
    const next = { open, count: open ? seen.count + 1 : seen.count };
    setSeen(next);
    return next.count;
  }
  return seen.count;
}
