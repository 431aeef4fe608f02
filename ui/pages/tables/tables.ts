// The tables page's readings: status colours and labels, floors and the
// capacity typed in the Add Table dialog.
import type { RestaurantTable } from '../../api';

export const TABLE_STATUS_COLOURS: Readonly<Record<string, string>> = {
  vacant: '#4CAF50',
  occupied: '#FF9800',
  reserved: '#2196F3',
};

export const TABLE_STATUS_LABELS: Readonly<Record<string, string>> = {
  vacant: 'Available',
  occupied: 'Occupied',
  reserved: 'Reserved',
};

/** Border colour of a status outside the three. */
export const UNKNOWN_STATUS_COLOUR = '#ccc';

export const DEFAULT_CAPACITY = 4;

export function statusColour(status: string): string {
  return Object.prototype.hasOwnProperty.call(TABLE_STATUS_COLOURS, status)
    ? TABLE_STATUS_COLOURS[status]
    : UNKNOWN_STATUS_COLOUR;
}

export function statusLabel(status: string): string {
  return Object.prototype.hasOwnProperty.call(TABLE_STATUS_LABELS, status) ? TABLE_STATUS_LABELS[status] : status;
}

/** The distinct floors, in the order of the list (which the back end sorts by floor). */
export function floorsOf(tables: readonly RestaurantTable[]): string[] {
  const floors: string[] = [];
  for (const t of tables) if (!floors.includes(t.floor)) floors.push(t.floor);
  return floors;
}

/** With one floor or none every table shows; with more, those of the chosen floor. */
export function tablesShown(tables: readonly RestaurantTable[], floors: readonly string[], floorIndex: number) {
  if (floors.length < 2) return tables;
  const floor = floors[Math.min(floorIndex, floors.length - 1)];
  return tables.filter((t) => t.floor === floor);
}

export function countByStatus(tables: readonly RestaurantTable[], status: string): number {
  return tables.filter((t) => t.status === status).length;
}

/** The whole number at the start of the text; none, 0 or less gives the default. */
export function capacityFromText(text: string): number {
  const n = Number.parseInt(text, 10);
  return Number.isFinite(n) && n > 0 ? n : DEFAULT_CAPACITY;
}

/** What a card click does with a table of this status: a vacant or occupied table opens; the back end seats it. */
export function cardAction(status: string): 'open' | 'none' {
  return status === 'vacant' || status === 'occupied' ? 'open' : 'none';
}
