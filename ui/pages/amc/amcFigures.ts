import type { AmcContract } from '../../api';
import { currentYearAmount, totalContractValue, utcMidnight } from './escalation';

export type ScreenStatus = 'active' | 'upcoming' | 'expired';
export type StatusFilter = 'all' | ScreenStatus;

type Dates = Pick<AmcContract, 'start_date' | 'end_date'>;
type Money = Pick<AmcContract, 'amount' | 'escalation_enabled' | 'escalation_rate' | 'contract_years' | 'start_date'>;

const DAY_MS = 24 * 60 * 60 * 1000;
export const EXPIRING_DAYS = 30;

/** The status the dates give on `today` (the local day); still active on the end date. */
export function screenStatus(c: Dates, today: string): ScreenStatus {
  if (c.end_date < today) return 'expired';
  if (c.start_date > today) return 'upcoming';
  return 'active';
}

/** Active and ending between today and 30 days on, both included. */
export function isExpiringSoon(c: Dates, today: string): boolean {
  if (screenStatus(c, today) !== 'active') return false;
  const days = (utcMidnight(c.end_date) - utcMidnight(today)) / DAY_MS;
  return days >= 0 && days <= EXPIRING_DAYS;
}

/** Without escalation the amount is the whole value, whatever the years say. */
export function contractValue(c: Money): number {
  return c.escalation_enabled ? totalContractValue(c.amount, c.escalation_rate, c.contract_years) : c.amount;
}

export function contractCurrentYear(c: Money, now: number = Date.now()): number | null {
  return c.escalation_enabled ? currentYearAmount(c.amount, c.escalation_rate, c.start_date, now) : null;
}

export interface AmcFigures {
  total: number;
  active: number;
  upcoming: number;
  expired: number;
  expiringSoon: number;
  /** The value of the active contracts. */
  activeValue: number;
}

export function amcFigures(contracts: readonly AmcContract[], today: string): AmcFigures {
  const f: AmcFigures = { total: contracts.length, active: 0, upcoming: 0, expired: 0, expiringSoon: 0, activeValue: 0 };
  for (const c of contracts) {
    const status = screenStatus(c, today);
    f[status] += 1;
    if (status === 'active') f.activeValue += contractValue(c);
    if (isExpiringSoon(c, today)) f.expiringSoon += 1;
  }
  return f;
}

/** The rows of the table: the chosen status, then the search in party or product name. */
export function shownContracts(
  contracts: readonly AmcContract[],
  filter: StatusFilter,
  search: string,
  today: string,
): AmcContract[] {
  const needle = search.toLowerCase();
  return contracts.filter(
    (c) =>
      (filter === 'all' || screenStatus(c, today) === filter) &&
      (!needle ||
        c.party_name.toLowerCase().includes(needle) ||
        c.product_service_name.toLowerCase().includes(needle)),
  );
}

const money = new Intl.NumberFormat('en-IN', { minimumFractionDigits: 2, maximumFractionDigits: 2 });
const periodDate = new Intl.DateTimeFormat('en-IN', {
  day: '2-digit',
  month: 'short',
  year: 'numeric',
  timeZone: 'UTC',
});

/** Indian digit grouping, two decimals: 1,23,456.00. */
export function formatMoney(x: number): string {
  return money.format(x);
}

/** 01 Mar 2025. */
export function formatPeriodDate(date: string): string {
  const ms = utcMidnight(date);
  return Number.isNaN(ms) ? date : periodDate.format(ms);
}

export function formatPeriod(start: string, end: string): string {
  return `${formatPeriodDate(start)} – ${formatPeriodDate(end)}`;
}
