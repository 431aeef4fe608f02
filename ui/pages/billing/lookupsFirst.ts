// A scan's lookup goes to the back end ahead of the whole catalogue: with a
// large catalogue that one call holds the back end, and then the page, for a
// second or more, and a scan made while it runs would wait behind it.
let pending = 0;
let waiting: (() => void)[] = [];

function settle() {
  pending -= 1;
  if (pending > 0) return;
  const ready = waiting;
  waiting = [];
  ready.forEach((run) => run());
}

/** Marks a scan's lookup as on its way until its answer is in. */
export function lookup<T>(call: Promise<T>): Promise<T> {
  pending += 1;
  call.then(settle, settle);
  return call;
}

function whenIdle(run: () => void) {
  if (typeof requestIdleCallback === 'function') requestIdleCallback(run);
  else setTimeout(run, 0);
}

/** Resolves once the screen has drawn and taken its first keys, and no lookup is on its way. */
export function afterLookups(): Promise<void> {
  return new Promise((resolve) => {
    const check = () => (pending === 0 ? resolve() : waiting.push(check));
    whenIdle(check);
  });
}
