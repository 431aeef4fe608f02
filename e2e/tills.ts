// Several tills on one restaurant, as the multi-till specs drive them: moving
// between screens, reading a shown bill, charging by card, and reading back
// what the back end kept and charged.
import { expect } from 'vitest';
import type { Page } from 'playwright-core';
import type { App } from './harness';
import { till } from './till';

export interface HeldBill {
  id: number;
  label: string;
  table_id: number | null;
  items_json: string;
}

export const sidebar = (page: Page, label: string) =>
  page.locator('.MuiDrawer-paper .MuiListItemButton-root').filter({ hasText: new RegExp(`^${label}$`) }).click();

export async function cartShows(page: Page, lines: string[]) {
  if (lines.length === 0) await page.getByText('Cart is empty. Enter item code or select products.').waitFor();
  await expect.poll(till(() => page).cartLines).toEqual(lines);
}

export async function openTable(page: Page, name: string) {
  await sidebar(page, 'Tables');
  await page.getByTestId('table-card').filter({ hasText: name }).getByRole('button').click();
  await page.getByText(`Table ${name}`, { exact: true }).waitFor();
}

/** Waits until the shown table's order has been read. */
export const tableRead = (page: Page) =>
  page.getByRole('progressbar', { name: "Reading the table's order" }).waitFor({ state: 'detached' });

/** Goes to the counter and waits until its kept bill has been read. */
export async function atCounter(page: Page) {
  await sidebar(page, 'Orders');
  await page.getByText('Order for Table').waitFor({ state: 'detached' });
  await page.getByRole('progressbar', { name: 'Reading your bill' }).waitFor({ state: 'detached' });
}

export const chargeButton = (page: Page) => page.getByRole('button', { name: /^Charge/ });

/** Charges the shown bill by card; answers the refusal shown in the payment dialog, or null once the receipt shows. */
export async function chargeByCard(page: Page): Promise<string | null> {
  await chargeButton(page).click();
  const dialog = page.getByRole('dialog');
  await dialog.getByRole('button', { name: 'Card' }).click();
  await dialog.getByRole('button', { name: 'Complete Sale' }).click();
  const receipt = page.getByTestId('receipt-preview');
  const refusal = dialog.getByTestId('sale-refused');
  await receipt.or(refusal).waitFor();
  if (await refusal.isVisible()) return refusal.innerText();
  await page.getByRole('button', { name: 'New Sale' }).click();
  await expect.poll(() => page.getByRole('dialog').count()).toBe(0);
  return null;
}

/** A kept bill's lines, as "name xqty". */
export const linesOf = (text: string) =>
  (JSON.parse(text) as { items: { product_name: string; quantity: number }[] }).items.map(
    (l) => `${l.product_name} x${l.quantity}`,
  );

/** The back end's held bills, and the lines of a table's kept order and of a sale, as "name xqty". */
export function records(app: () => App, ids: () => Record<string, number>) {
  const held = () => app().invoke<HeldBill[]>('held_bills_get_all');
  return {
    held,
    linesOf,
    keptAt: async (table: string) => {
      const bill = (await held()).find((b) => b.table_id === ids()[table]);
      return bill ? linesOf(bill.items_json) : [];
    },
    saleLines: async (id: number) =>
      (await app().invoke<{ items: { product_name: string; quantity: number }[] }>('sales_get_by_id', { id })).items.map(
        (l) => `${l.product_name} x${l.quantity}`,
      ),
  };
}
