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
