import dayjs from 'dayjs';

/** "hh:mm:ss a": 03:07:09 PM. */
export function formatClockTime(date: Date): string {
  return dayjs(date).format('hh:mm:ss A');
}

/** "dd MMM yyyy": 05 Jan 2026. */
export function formatClockDate(date: Date): string {
  return dayjs(date).format('DD MMM YYYY');
}
