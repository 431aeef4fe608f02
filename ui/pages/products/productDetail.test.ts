import { describe, expect, it } from 'vitest';
import type { Sale, SaleDetail, SaleDetailItem } from '../../api';
import { marginText, productIdFrom, productSales, saleRowFor, stockBorder } from './productDetail';

describe('product figures', () => {
  it.each([
    [120, 100, '20.0%'],
    [100, 0, '--'],
    [90, 100, '-10.0%'],
    [100, 30, '233.3%'],
  ])('price %d over cost %d gives margin %s', (price, cost, text) => {
    expect(marginText(price, cost)).toBe(text);
  });

  it.each([
    [0, 5, true, '#C62828'],
    [-2, 5, true, '#C62828'],
    [5, 5, true, '#E65100'],
    [6, 5, true, '#2E7D32'],
    [0, 5, false, '#2E7D32'],
  ])('stock %d at threshold %d (tracked %s) has border %s', (stock, threshold, tracked, colour) => {
    expect(stockBorder({ stock_quantity: stock, low_stock_threshold: threshold, track_inventory: tracked })).toBe(colour);
  });

  it('reads only whole numbers as route ids', () => {
    expect(['7', 'abc', '7a', '', '-1'].map((t) => productIdFrom(t))).toEqual([7, null, null, null, null]);
  });
});

const line = (over: Partial<SaleDetailItem>): SaleDetailItem => ({
  cess_amount: 0, cess_rate: 0, cgst_amount: 0, discount: 0, gst_rate: 0, hsn_code: null, id: 1, igst_amount: 0,
  item_code: null, line_total: 0, notes: null, product_id: 7, product_name: 'Tea', quantity: 2, returned_qty: 0,
  sgst_amount: 0, taxable_amount: 0, unit: null, unit_price: 50, ...over,
});

const detail = (id: number, items: SaleDetailItem[], customer_name: string | null = null) =>
  ({ id, invoice_number: `INV-${id}`, created_at: '2026-03-14 22:10:00', customer_name, items }) as SaleDetail;

describe('sales of a product', () => {
  it('takes the first line of the product in a sale, with quantity x price where the line total is 0', () => {
    const row = saleRowFor(7, detail(1, [line({ product_id: 3 }), line({ quantity: 2 }), line({ quantity: 9 })]));
    expect(row).toEqual({ saleId: 1, invoiceNumber: 'INV-1', date: '2026-03-14', quantity: 2, unitPrice: 50, total: 100, customer: '--' });
    expect(saleRowFor(7, detail(2, [line({ line_total: 118 })], 'Meena'))).toMatchObject({ total: 118, customer: 'Meena' });
    expect(saleRowFor(7, detail(3, [line({ product_id: 3 })]))).toBeNull();
  });

  it('stops at 50 rows, skips sales that fail to load and walks the sales one at a time', async () => {
    const sales = Array.from({ length: 80 }, (_, i) => ({ id: 80 - i }) as Sale);
    const asked: number[] = [];
    let running = 0;
    const rows = await productSales(
      7,
      async () => sales,
      async (id) => {
        running += 1;
        expect(running).toBe(1);
        asked.push(id);
        await Promise.resolve();
        running -= 1;
        if (id === 79) throw 'database is locked';
        if (id === 78) return null;
        return detail(id, [line({})]);
      },
    );
    expect(rows).toHaveLength(50);
    expect(rows[0].saleId).toBe(80);
    expect(rows[1].saleId).toBe(77);
    expect(asked).toHaveLength(52);
  });

  it('is empty when the sales cannot be listed', async () => {
    expect(await productSales(7, () => Promise.reject('Not allowed'), async () => null)).toEqual([]);
  });
});
