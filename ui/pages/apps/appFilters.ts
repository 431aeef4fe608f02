import type { AppIntegration } from '../../api';

export type StatusFilter = 'all' | 'connected' | 'not_connected';
export type CategoryFilter = 'all' | 'payment' | 'accounting' | 'shipping' | 'communication' | 'analytics';

export interface AppFilter {
  status: StatusFilter;
  category: CategoryFilter;
  search: string;
}

export interface StatusCounts {
  all: number;
  connected: number;
  not_connected: number;
}

/** Counts over the whole list: they do not follow the other filters. */
export function statusCounts(apps: AppIntegration[]): StatusCounts {
  const connected = apps.filter((a) => a.is_connected).length;
  return { all: apps.length, connected, not_connected: apps.length - connected };
}

/** The entries to show, sorted by name in the user's locale. Only the name is searched. */
export function filterApps(apps: AppIntegration[], filter: AppFilter): AppIntegration[] {
  const needle = filter.search.toLocaleLowerCase();
  return apps
    .filter((a) => {
      if (filter.status === 'connected' && !a.is_connected) return false;
      if (filter.status === 'not_connected' && a.is_connected) return false;
      if (filter.category !== 'all' && a.category !== filter.category) return false;
      return a.name.toLocaleLowerCase().includes(needle);
    })
    .sort((a, b) => a.name.localeCompare(b.name));
}

/** "1 app", "3 apps", "0 apps". */
export function appCount(n: number): string {
  return `${n} ${n === 1 ? 'app' : 'apps'}`;
}
