// The billing screen's entry and cart as the browser specs drive them.
import { expect } from 'vitest';
import type { Page } from 'playwright-core';
import { provision, type App } from './harness';
import type { Keys } from './keys';

/** A tracked counter product with 50 in stock at 5 % GST, as the till specs stock their shelves. */
export const shelfProduct = (item_code: string, name: string, price: number, hsn_code = '1006') => ({
  item_code, name, price, gst_rate: 5, cess_rate: 0, hsn_code, unit: 'pcs', track_inventory: true,
  stock_quantity: 50, low_stock_threshold: 2,
});

/** A kitchen's dish: untracked and without GST, as the restaurant specs set their menu. */
export const menuDish = (item_code: string, name: string, price: number) => ({
  item_code, name, price, gst_rate: 0, cess_rate: 0, unit: 'pcs', track_inventory: false, stock_quantity: 0,
  low_stock_threshold: 0,
});

/** The billing screen's code field, by its label. */
export const CODE = 'Item Code / Barcode';

/** A scan as a scanner types it, driven by keys in either engine: the code and Enter, then Enter for one. */
export async function scanByKeys(keys: Keys, code: string) {
  await keys.focus(CODE);
  await keys.type(code);
  await keys.press('Enter');
  await keys.waitForFocus('Qty');
  await keys.press('Enter');
  await keys.waitForFocus(CODE);
  await keys.until(() => (document.activeElement as HTMLInputElement).value === '');
}

/**
 * A restaurant in Karnataka set up through the back end: its administrator, its menu
 * (code, name, price) and its tables; answers each table's id by name.
 */
export async function openRestaurant(
  app: App,
  business_name: string,
  admin: { username: string; password: string; full_name: string },
  dishes: [string, string, number][],
  tables: string[] = [],
): Promise<Record<string, number>> {
  await provision(app, { business_name, business_mode: 'restaurant', business_state_code: '29' }, admin);
  for (const [code, name, price] of dishes) await app.invoke('products_create', { data: menuDish(code, name, price) });
  const ids: Record<string, number> = {};
  for (const name of tables) ids[name] = await app.invoke<number>('tables_create', { data: { name, capacity: 4 } });
  return ids;
}

/** Helpers on the page that `current` returns when they run (specs open it in beforeAll). */
export function till(current: () => Page) {
  const codeField = () => current().getByLabel('Item Code / Barcode');
  const qtyField = () => current().getByLabel('Qty');

  /** The cart's lines as "name xquantity". */
  async function cartLines(): Promise<string[]> {
    const names = await current().getByTestId('cart-line').locator('p:first-child').allInnerTexts();
    const quantities = await current().getByTestId('line-quantity').allInnerTexts();
    return names.map((name, i) => `${name.trim()} x${quantities[i]}`);
  }

  /** Types a code as a scanner does, Enter, then the quantity and Enter. */
  async function scan(code: string, quantity?: string) {
    await codeField().fill(code);
    await codeField().press('Enter');
    await expect.poll(() => qtyField().evaluate((el) => el === document.activeElement)).toBe(true);
    if (quantity !== undefined) await qtyField().fill(quantity);
    await qtyField().press('Enter');
    await expect.poll(() => codeField().inputValue()).toBe('');
  }

  return { codeField, qtyField, cartLines, scan };
}
