// Keys are dropped from the moment a session ends until the sign-in page has
// been shown and the keyboard has been quiet for a while: a scanner's burst
// that began at the till must neither sign in nor replace the page's message.

export const QUIET_MS = 500;

const KEY_EVENTS = ['keydown', 'keypress', 'keyup'] as const;

let target: Window | null = null;
let timer: ReturnType<typeof setTimeout> | null = null;

function restartQuietTime() {
  if (timer !== null) clearTimeout(timer);
  timer = setTimeout(stopDropping, QUIET_MS);
}

function drop(event: KeyboardEvent) {
  event.preventDefault();
  event.stopImmediatePropagation();
  // Each key pressed inside the quiet time starts it again.
  if (event.type === 'keydown' && timer !== null) restartQuietTime();
}

function stopDropping() {
  if (timer !== null) clearTimeout(timer);
  timer = null;
  for (const type of KEY_EVENTS) target?.removeEventListener(type, drop, true);
  target = null;
}

/** Starts dropping every key of the window, until `dropKeysUntilQuiet` has seen a quiet time. */
export function holdKeys(win: Window = window): void {
  if (timer !== null) clearTimeout(timer);
  timer = null;
  if (target) return;
  target = win;
  for (const type of KEY_EVENTS) win.addEventListener(type, drop, true);
}

/** While keys are held: lets them through again after QUIET_MS without a key pressed. */
export function dropKeysUntilQuiet(): void {
  if (target) restartQuietTime();
}

/** Lets keys through at once: the sign-in page has gone, so a signed-in till owns them again. */
export function releaseKeys(): void {
  stopDropping();
}

/** True while keys are being dropped. */
export function keysHeld(): boolean {
  return target !== null;
}
