import { afterEach, describe, expect, it, vi } from 'vitest';
import { formatStored, localClock, localDate, localDateTime, localDay, localMinute, shiftDay, storedInstant } from './localTime';

// Node reads TZ again whenever it changes, so each case sets the zone before it formats.
const inZone = (zone: string) => vi.stubEnv('TZ', zone);
afterEach(() => {
  vi.unstubAllEnvs();
});

describe('stored UTC text shown as local time', () => {
  it.each([
    // zone, stored UTC, local stamp
    ['Asia/Kolkata', '2026-03-31 20:00:00', '2026-04-01 01:30:00'],
    ['Asia/Kolkata', '2026-03-31 18:29:59', '2026-03-31 23:59:59'],
    ['Asia/Kolkata', '2026-03-31 18:30:00', '2026-04-01 00:00:00'],
    ['America/New_York', '2026-01-01 03:00:00', '2025-12-31 22:00:00'],
    ['America/New_York', '2026-01-01 05:00:00', '2026-01-01 00:00:00'],
    ['Asia/Kolkata', '2026-03-31T20:00:00.000Z', '2026-04-01 01:30:00'],
    ['Asia/Kolkata', '2026-03-31T20:00:00Z', '2026-04-01 01:30:00'],
  ])('%s: %s', (zone, stored, local) => {
    inZone(zone);
    expect(localDateTime(stored)).toBe(local);
    expect(localMinute(stored)).toBe(local.slice(0, 16));
    expect(localDate(stored)).toBe(local.slice(0, 10));
    expect(localClock(stored)).toBe(local.slice(11, 16));
  });

  it('keeps a calendar day and unreadable text as they are', () => {
    inZone('America/New_York');
    expect(localDate('2026-03-01')).toBe('2026-03-01');
    expect(formatStored('2026-03-01', 'DD MMM YYYY')).toBe('01 Mar 2026');
    expect(localDateTime('not a time')).toBe('not a time');
    expect(localDateTime('')).toBe('');
    expect(localDateTime(null)).toBe('');
    expect(storedInstant('2026-13-99 99')).toBeNull();
  });

  it('names the same instant whatever the zone', () => {
    for (const zone of ['Asia/Kolkata', 'America/New_York', 'UTC']) {
      inZone(zone);
      expect(storedInstant('2026-03-31 20:00:00')?.toISOString()).toBe('2026-03-31T20:00:00.000Z');
    }
  });
});

describe('local days', () => {
  it('today is the local day, not the UTC one', () => {
    inZone('Asia/Kolkata');
    expect(localDay(new Date('2026-03-31T20:00:00Z'))).toBe('2026-04-01');
    inZone('America/New_York');
    expect(localDay(new Date('2026-04-01T02:00:00Z'))).toBe('2026-03-31');
  });

  it('shifts across month and year ends', () => {
    expect(shiftDay('2026-03-31', 1)).toBe('2026-04-01');
    expect(shiftDay('2026-01-01', -1)).toBe('2025-12-31');
    expect(shiftDay('2024-02-28', 1)).toBe('2024-02-29');
  });
});
