import { useEffect, useRef } from 'react';
import Box from '@mui/material/Box';

/**
 * The billing screen's keys, one per action a cashier needs on every bill.
 * Each is shown on its control. Only function keys that neither the window
 * (GTK and WebKitGTK bind none of them without a menu bar) nor a browser
 * keeps for itself: F1 (help), F3 (find), F5 (reload), F10 (menu), F11
 * (full screen) and F12 (developer tools) are left alone. F6 and F7 (pane
 * focus and caret browsing in Chromium) reach the page first, which takes
 * them. Clear, which empties the bill once its question is answered, is
 * kept away from Charge.
 */
export const TILL_KEYS = {
  customer: 'F2',
  clear: 'F4',
  hold: 'F6',
  heldBills: 'F7',
  discount: 'F8',
  charge: 'F9',
} as const;

export type TillAction = keyof typeof TILL_KEYS;

const ACTION_OF_KEY = new Map<string, TillAction>(
  Object.entries(TILL_KEYS).map(([action, key]) => [key, action as TillAction]),
);

/** The action of a bare key press (no Ctrl, Alt, Shift or Meta), or null. */
export function tillActionOf(event: Pick<KeyboardEvent, 'key' | 'ctrlKey' | 'altKey' | 'shiftKey' | 'metaKey'>) {
  if (event.ctrlKey || event.altKey || event.shiftKey || event.metaKey) return null;
  return ACTION_OF_KEY.get(event.key) ?? null;
}

// A dialog, a menu, a list of a select or the customer search's list is in
// front of the screen: a till key then does nothing, not even over the list.
// A dialog that is closing stays in the page while it fades out, but the
// screen has already taken the focus back from it: it is no longer in front.
function somethingInFront(): boolean {
  if (document.querySelector('.MuiAutocomplete-popper') !== null) return true;
  const focused = document.activeElement;
  const noFocus = focused === null || focused === document.body;
  return [...document.querySelectorAll('.MuiModal-root:not(.MuiModal-hidden)')].some(
    (modal) => noFocus || modal.contains(focused),
  );
}

/**
 * Runs the till's actions on their keys while the screen is shown. A till key
 * never reaches the browser; it does nothing while a dialog, a menu or a list is open.
 */
export function useTillKeys(handlers: Partial<Record<TillAction, () => void>>) {
  const latest = useRef(handlers);
  latest.current = handlers;
  useEffect(() => {
    const onKey = (event: KeyboardEvent) => {
      const action = tillActionOf(event);
      if (action === null) return;
      event.preventDefault();
      if (!somethingInFront()) latest.current[action]?.();
    };
    window.addEventListener('keydown', onKey);
    return () => window.removeEventListener('keydown', onKey);
  }, []);
}

const CAP_SX = {
  ml: 1,
  px: 0.5,
  border: 1,
  borderRadius: 0.5,
  fontFamily: 'monospace',
  fontSize: '0.7rem',
  lineHeight: 1.4,
  opacity: 0.75,
  whiteSpace: 'nowrap',
} as const;

/**
 * The key of an action, drawn on its control as a small key cap. Screen
 * readers hear it from the control's aria-keyshortcuts, so the control keeps
 * its plain name.
 */
export function KeyCap({ action }: { action: TillAction }) {
  return (
    <Box component="kbd" aria-hidden sx={CAP_SX}>
      {TILL_KEYS[action]}
    </Box>
  );
}
