// The money of a contract with yearly escalation: the base amount in the
// first contract year, raised by the rate every following year, compounded.
// Dates are YYYY-MM-DD texts, read as 00:00 UTC and stepped on the UTC
// calendar, so every period shows the same dates in every time zone.

const DAY_MS = 24 * 60 * 60 * 1000;
const YEAR_MS = 365.25 * DAY_MS;

export interface ScheduleRow {
  year: number;
  startDate: string;
  endDate: string;
  amount: number;
  cumulative: number;
}

/** To cents, exact halves going up. */
export function roundCents(x: number): number {
  return Math.round(x * 100) / 100;
}

/** 00:00 UTC of a YYYY-MM-DD text, in milliseconds (NaN when it is no date). */
export function utcMidnight(date: string): number {
  const m = /^(\d{4})-(\d{2})-(\d{2})$/.exec(date);
  if (!m) return Number.NaN;
  return Date.UTC(Number(m[1]), Number(m[2]) - 1, Number(m[3]));
}

function toDateText(ms: number): string {
  return new Date(ms).toISOString().slice(0, 10);
}

/** The date n years on; 29 February in a year without one becomes 1 March. */
export function addYears(date: string, years: number): string {
  const start = new Date(utcMidnight(date));
  if (Number.isNaN(start.getTime())) return '';
  return toDateText(Date.UTC(start.getUTCFullYear() + years, start.getUTCMonth(), start.getUTCDate()));
}

function previousDay(date: string): string {
  return toDateText(utcMidnight(date) - DAY_MS);
}

const yearAmount = (base: number, rate: number, year: number) => base * Math.pow(1 + rate / 100, year);

/**
 * One row per contract year. Each period starts on the contract's own
 * anniversary and lasts one year from there, so after a 29 February start a
 * period that begins on 1 March ends on 29 February of a leap year.
 */
export function buildEscalationSchedule(base: number, rate: number, start: string, years: number): ScheduleRow[] {
  const rows: ScheduleRow[] = [];
  let cumulative = 0;
  for (let y = 0; y < years; y += 1) {
    const amount = roundCents(yearAmount(base, rate, y));
    cumulative += amount;
    const startDate = addYears(start, y);
    rows.push({ year: y + 1, startDate, endDate: previousDay(addYears(startDate, 1)), amount, cumulative });
  }
  return rows;
}

/** The unrounded yearly amounts summed, then rounded once (may differ by a cent from the schedule's last sum). */
export function totalContractValue(base: number, rate: number, years: number): number {
  let total = 0;
  for (let y = 0; y < years; y += 1) total += yearAmount(base, rate, y);
  return roundCents(total);
}

/** The amount of the contract year running at `now`: one step per 365.25 days from the start. */
export function currentYearAmount(base: number, rate: number, start: string, now: number = Date.now()): number {
  const elapsed = now - utcMidnight(start);
  const k = Math.max(0, Math.floor(elapsed / YEAR_MS));
  return roundCents(yearAmount(base, rate, Number.isFinite(k) ? k : 0));
}

/** The whole years between two dates, halves going up, at least 1. */
export function contractYearsBetween(start: string, end: string): number {
  if (!start || !end) return 1;
  const days = Math.round((utcMidnight(end) - utcMidnight(start)) / DAY_MS);
  const years = Math.floor(days / 365.25 + 0.5);
  return Number.isFinite(years) ? Math.max(1, years) : 1;
}

/** The anniversary n years after the start; "" without a start. */
export function endDateForYears(start: string, years: number): string {
  return start ? addYears(start, years) : '';
}
