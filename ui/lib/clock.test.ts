import { describe, expect, it } from 'vitest';
import { formatClockDate, formatClockTime } from './clock';

describe('top bar clock', () => {
  it.each([
    [new Date(2026, 0, 5, 15, 7, 9), '03:07:09 PM', '05 Jan 2026'],
    [new Date(2025, 11, 31, 0, 0, 0), '12:00:00 AM', '31 Dec 2025'],
    [new Date(2026, 8, 15, 12, 30, 59), '12:30:59 PM', '15 Sep 2026'],
  ])('%s', (date, time, day) => {
    expect(formatClockTime(date)).toBe(time);
    expect(formatClockDate(date)).toBe(day);
  });
});
