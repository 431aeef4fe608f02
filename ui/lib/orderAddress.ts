// Where the restaurant's order screen is: the billing screen and the tables
// screen both send the cashier there.
import type { RestaurantTable } from '../api';

/** The restaurant's counter: the order screen without a table. */
export const COUNTER_ADDRESS = '/orders';

/** The order screen's address; the name is encoded, so "&" or "#" in it survive. */
export function orderAddress(table: Pick<RestaurantTable, 'id' | 'name'>): string {
  const query = new URLSearchParams({ tableId: String(table.id), tableName: table.name });
  return `/orders?${query.toString()}`;
}
