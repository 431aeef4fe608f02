import type { KeyboardEvent } from 'react';

// What the dialogs' focus trap counts as a stop of the Tab key.
const CANDIDATES = [
  'input', 'select', 'textarea', 'a[href]', 'button', '[tabindex]', 'audio[controls]', 'video[controls]',
  '[contenteditable]:not([contenteditable="false"])',
].join(',');

function isTabStop(node: HTMLElement): boolean {
  if (node.tabIndex < 0 || (node as HTMLInputElement).disabled) return false;
  if (node instanceof HTMLInputElement) {
    if (node.type === 'hidden') return false;
    // A named radio group is one stop: its checked button, else its first.
    if (node.type === 'radio' && node.name) {
      const group = [...(node.form ?? node.ownerDocument).querySelectorAll<HTMLInputElement>('input[type="radio"]')]
        .filter((radio) => radio.name === node.name);
      return (group.find((radio) => radio.checked) ?? group[0]) === node;
    }
  }
  return true;
}

/** The Tab stops inside `root`, those with a positive tabindex first, as the focus trap orders them. */
export function tabStops(root: HTMLElement): HTMLElement[] {
  const stops = [...root.querySelectorAll<HTMLElement>(CANDIDATES)].filter(isTabStop);
  const ordered = stops.filter((node) => node.tabIndex > 0).sort((a, b) => a.tabIndex - b.tabIndex);
  return [...ordered, ...stops.filter((node) => node.tabIndex === 0)];
}

/**
 * Shift+Tab, told by the Tab key's code: WebKitGTK names the key "Unidentified"
 * when Shift is held, so the key's name alone misses it.
 */
export function isShiftTab(event: Pick<globalThis.KeyboardEvent, 'shiftKey' | 'keyCode' | 'code' | 'key'>): boolean {
  return event.shiftKey && (event.keyCode === 9 || event.code === 'Tab' || event.key === 'Tab');
}

/**
 * Shift+Tab from a dialog's first control (or from the dialog itself) goes to
 * its last control. The focus trap wraps only a key named "Tab", so without
 * this the focus stays on the first control in WebKitGTK.
 */
export function wrapShiftTab(event: KeyboardEvent<HTMLElement>): void {
  if (event.defaultPrevented || !isShiftTab(event)) return;
  const stops = tabStops(event.currentTarget);
  if (stops.length === 0) return;
  const from = event.target as Node;
  const atStart = from === stops[0] || Boolean(from.compareDocumentPosition(stops[0]) & Node.DOCUMENT_POSITION_FOLLOWING);
  if (!atStart) return;
  event.preventDefault();
  stops[stops.length - 1].focus();
}
