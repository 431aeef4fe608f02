import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { dropKeysUntilQuiet, holdKeys, keysHeld, QUIET_MS, releaseKeys } from './quietKeys';

// Keys as the page's own handlers see them: those that reach the field.
const seen: string[] = [];
const listener = (event: KeyboardEvent) => seen.push(event.key);

function press(key: string) {
  document.body.dispatchEvent(new KeyboardEvent('keydown', { key, bubbles: true, cancelable: true }));
}

beforeEach(() => {
  vi.useFakeTimers();
  seen.length = 0;
  document.body.addEventListener('keydown', listener);
});
afterEach(() => {
  document.body.removeEventListener('keydown', listener);
  // Whatever a test left held is let go.
  dropKeysUntilQuiet();
  vi.runAllTimers();
  vi.useRealTimers();
});

describe('keys after a session ends', () => {
  it('are dropped until the sign-in page has had a quiet time, however long it takes to appear', () => {
    holdKeys();
    press('C');
    vi.advanceTimersByTime(QUIET_MS * 4);
    press('1');
    expect(seen).toEqual([]);

    dropKeysUntilQuiet();
    vi.advanceTimersByTime(QUIET_MS - 1);
    press('2');
    expect(seen).toEqual([]);
    // Each key restarts the quiet time.
    vi.advanceTimersByTime(QUIET_MS - 1);
    press('Enter');
    expect([seen, keysHeld()]).toEqual([[], true]);

    vi.advanceTimersByTime(QUIET_MS);
    press('r');
    expect([seen, keysHeld()]).toEqual([['r'], false]);
  });

  it('are dropped before the page or the form sees them, and not at all when nothing is held', () => {
    const event = new KeyboardEvent('keydown', { key: 'Enter', bubbles: true, cancelable: true });
    holdKeys();
    document.body.dispatchEvent(event);
    expect(event.defaultPrevented).toBe(true);

    dropKeysUntilQuiet();
    vi.advanceTimersByTime(QUIET_MS);
    // A sign-in page shown without a session ending lets keys through at once.
    dropKeysUntilQuiet();
    press('a');
    expect(seen).toEqual(['a']);
  });

  it('come in at once when the sign-in page goes inside its quiet time', () => {
    holdKeys();
    dropKeysUntilQuiet();
    vi.advanceTimersByTime(QUIET_MS / 5);
    releaseKeys();
    press('C');
    expect([seen, keysHeld()]).toEqual([['C'], false]);
  });
});
