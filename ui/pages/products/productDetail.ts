// The product page's figures and its sales history, which is gathered from
// the newest sales because no command lists the sales of one product.
import type { Product, Sale, SaleDetail } from '../../api';
import { localDate } from '../../lib/localTime';
import { STATUS_HEX, stockStatus } from '../../lib/stockStatus';

/** Mark-up on cost with one decimal, or "--" without a cost price. */
export function marginText(price: number, costPrice: number): string {
  if (!(costPrice > 0)) return '--';
  return `${(((price - costPrice) / costPrice) * 100).toFixed(1)}%`;
}

export function stockValues(p: Pick<Product, 'stock_quantity' | 'cost_price' | 'price'>) {
  return { cost: p.stock_quantity * p.cost_price, retail: p.stock_quantity * p.price };
}

/** Border of the "Current Stock" card: an untracked product has no stock status and shows green. */
export function stockBorder(p: Pick<Product, 'stock_quantity' | 'low_stock_threshold' | 'track_inventory'>): string {
  return p.track_inventory ? STATUS_HEX[stockStatus(p)] : STATUS_HEX.ok;
}

/** The route's id, or null when it is not a whole number. */
export function productIdFrom(text: string | undefined): number | null {
  if (!text || !/^\d{1,15}$/.test(text)) return null;
  return Number(text);
}

export interface ProductSaleRow {
  saleId: number;
  invoiceNumber: string;
  date: string;
  quantity: number;
  unitPrice: number;
  total: number;
  customer: string;
}

export const SALES_EXAMINED = 200;
export const SALES_ROWS_SHOWN = 50;

/** The first line of this product in the sale as a row, or null when the sale has none. */
export function saleRowFor(productId: number, sale: SaleDetail): ProductSaleRow | null {
  const line = sale.items.find((item) => item.product_id === productId);
  if (!line) return null;
  const lineTotal = line.line_total ?? 0;
  return {
    saleId: sale.id,
    invoiceNumber: sale.invoice_number,
    date: localDate(sale.created_at),
    quantity: line.quantity,
    unitPrice: line.unit_price,
    total: lineTotal === 0 ? line.quantity * line.unit_price : lineTotal,
    customer: sale.customer_name || '--',
  };
}

/**
 * Walks the newest sales one at a time, newest first, until 50 rows are
 * found. A sale that fails to load is skipped; a failing list gives none.
 */
export async function productSales(
  productId: number,
  listSales: () => Promise<Sale[]>,
  getSale: (id: number) => Promise<SaleDetail | null>,
): Promise<ProductSaleRow[]> {
  let sales: Sale[];
  try {
    sales = await listSales();
  } catch {
    return [];
  }
  const rows: ProductSaleRow[] = [];
  for (const sale of sales) {
    if (rows.length >= SALES_ROWS_SHOWN) break;
    let detail: SaleDetail | null;
    try {
      detail = await getSale(sale.id);
    } catch {
      continue;
    }
    const row = detail ? saleRowFor(productId, detail) : null;
    if (row) rows.push(row);
  }
  return rows;
}
