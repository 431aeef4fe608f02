// Stored timestamps are UTC text ("YYYY-MM-DD HH:MM:SS", as SQLite's datetime('now') writes them,
// or ISO with a zone). People read the computer's local time, so every screen, print and export
// turns stored text into words here and nowhere else. A day someone picks is a local day: the back
// end turns it into UTC bounds itself, so the page sends the day as picked.
import dayjs from 'dayjs';

const SQL_UTC = /^(\d{4})-(\d{2})-(\d{2})[ T](\d{2}):(\d{2})(?::(\d{2})(?:\.(\d{1,3})\d*)?)?$/;
const DATE_ONLY = /^\d{4}-\d{2}-\d{2}$/;
const HAS_ZONE = /(Z|[+-]\d{2}:?\d{2})$/;

/** The instant a stored UTC text names, or null when the text is not a time. */
export function storedInstant(stored: string | null | undefined): Date | null {
  if (!stored) return null;
  const text = stored.trim();
  const m = SQL_UTC.exec(text);
  if (m) {
    const [, y, mo, d, h, mi, s = '0', ms = '0'] = m;
    return new Date(Date.UTC(+y, +mo - 1, +d, +h, +mi, +s, +ms.padEnd(3, '0')));
  }
  if (HAS_ZONE.test(text)) {
    const date = new Date(text);
    return Number.isNaN(date.getTime()) ? null : date;
  }
  return null;
}

/**
 * Local text of a stored UTC timestamp in a dayjs pattern. A bare date ("2026-03-01") is a
 * calendar day, not an instant, and is formatted as that day; text that is no time at all
 * comes back as it was, so nothing a person stored disappears.
 */
export function formatStored(stored: string | null | undefined, pattern: string): string {
  if (!stored) return '';
  if (DATE_ONLY.test(stored.trim())) return dayjs(stored.trim()).format(pattern);
  const instant = storedInstant(stored);
  return instant ? dayjs(instant).format(pattern) : stored;
}

/** "YYYY-MM-DD HH:mm:ss" in local time: exports and full stamps. */
export const localDateTime = (stored: string | null | undefined) => formatStored(stored, 'YYYY-MM-DD HH:mm:ss');

/** "YYYY-MM-DD HH:mm" in local time: list cells. */
export const localMinute = (stored: string | null | undefined) => formatStored(stored, 'YYYY-MM-DD HH:mm');

/** "YYYY-MM-DD": the local day a stored time falls on. */
export const localDate = (stored: string | null | undefined) => formatStored(stored, 'YYYY-MM-DD');

/** "HH:mm": the local clock time of a stored time. */
export const localClock = (stored: string | null | undefined) => formatStored(stored, 'HH:mm');

/** The local day of a moment as "YYYY-MM-DD" (today by default). */
export function localDay(moment: Date = new Date()): string {
  return dayjs(moment).format('YYYY-MM-DD');
}

/** A local day moved by whole days, as "YYYY-MM-DD". */
export function shiftDay(day: string, days: number): string {
  return dayjs(day).add(days, 'day').format('YYYY-MM-DD');
}
