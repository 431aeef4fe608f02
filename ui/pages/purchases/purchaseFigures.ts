// The purchasing screens' arithmetic and list rules. The back end stores the
// amounts exactly as these compute them, so they live apart and are tested.
import type { Party, Product, PurchaseItem, PurchaseOrder, PurchaseOrderItemIn } from '../../api';
import { localDate, localDay, shiftDay } from '../../lib/localTime';
import { money } from '../../lib/money';

/** x to cents, an exact half going up (towards positive infinity). */
export function round2(x: number): number {
  return Math.round(x * 100) / 100;
}

/** What a number field holds as a number: anything unreadable counts as 0. */
export function readNumber(text: string): number {
  const value = parseFloat(text);
  return Number.isFinite(value) ? value : 0;
}

/** A line of the purchase dialog (tax under `tax_amount`) or of the order form (under `gst_amount`). */
export type PurchaseLine = PurchaseItem;
export type OrderLine = PurchaseOrderItemIn;
export type TaxKey = 'tax_amount' | 'gst_amount';

export function emptyPurchaseLine(): PurchaseLine {
  return { product_id: 0, product_name: '', hsn_code: '', quantity: 1, unit_price: 0, gst_rate: 0, tax_amount: 0, line_total: 0 };
}

export function emptyOrderLine(): OrderLine {
  return { product_id: 0, product_name: '', hsn_code: '', quantity: 1, unit_price: 0, gst_rate: 0, gst_amount: 0, line_total: 0 };
}

type AnyLine = PurchaseLine | OrderLine;

/** Tax = round2(value × rate / 100), total = round2(value + tax), value = quantity × price. */
export function recomputeLine<L extends AnyLine>(line: L, taxKey: TaxKey): L {
  const value = line.quantity * line.unit_price;
  const tax = round2((value * line.gst_rate) / 100);
  return { ...line, [taxKey]: tax, line_total: round2(value + tax) };
}

/** Choosing a product copies its name, HSN code, cost price and GST rate; the quantity stays. */
export function withProduct<L extends AnyLine>(line: L, product: Product | undefined, taxKey: TaxKey): L {
  if (!product) return { ...line, product_id: 0 };
  return recomputeLine(
    {
      ...line,
      product_id: product.id,
      product_name: product.name,
      hsn_code: product.hsn_code ?? '',
      unit_price: product.cost_price,
      gst_rate: product.gst_rate,
    },
    taxKey,
  );
}

export interface LineTotals {
  subtotal: number;
  tax: number;
  total: number;
}

/**
 * Sums over the lines that are sent (those with a product), unrounded. A line
 * without a product is not stored, so counting it would store a total that
 * its own lines do not add up to.
 */
export function lineTotals(lines: AnyLine[], taxKey: TaxKey): LineTotals {
  let subtotal = 0;
  let tax = 0;
  let total = 0;
  for (const line of chosenLines(lines)) {
    subtotal += line.quantity * line.unit_price;
    tax += (line as unknown as Record<TaxKey, number>)[taxKey];
    total += line.line_total;
  }
  return { subtotal, tax, total };
}

/** The lines that are sent: those with a product chosen. */
export function chosenLines<L extends AnyLine>(lines: L[]): L[] {
  return lines.filter((line) => line.product_id > 0);
}

/** A product as the line pickers offer it: "code — name", or the name alone. */
export function productLabel(product: Pick<Product, 'name' | 'item_code'>): string {
  return product.item_code ? `${product.item_code} — ${product.name}` : product.name;
}

// ---- dates

/** The purchase list's initial range: the local date 30 days ago to today. */
export function initialRange(now: Date = new Date()): { from: string; to: string } {
  const today = localDay(now);
  return { from: shiftDay(today, -30), to: today };
}

// ---- purchase orders

export const PURCHASE_ORDER_STEPS = ['draft', 'sent', 'confirmed', 'received'] as const;

export type ChipColour = 'default' | 'info' | 'warning' | 'success' | 'error';

export function statusColour(status: string): ChipColour {
  switch (status) {
    case 'sent':
      return 'info';
    case 'confirmed':
      return 'warning';
    case 'received':
      return 'success';
    case 'cancelled':
      return 'error';
    default:
      return 'default';
  }
}

/** The status after this one in the normal flow; none after received, cancelled or anything else. */
export function nextStatus(status: string): string | null {
  const at = (PURCHASE_ORDER_STEPS as readonly string[]).indexOf(status);
  return at >= 0 && at < PURCHASE_ORDER_STEPS.length - 1 ? PURCHASE_ORDER_STEPS[at + 1] : null;
}

export function capitalised(word: string): string {
  return word.charAt(0).toUpperCase() + word.slice(1);
}

/** Which of the detail dialog's buttons an order's status offers. */
export function orderActions(status: string): { cancel: boolean; advance: string | null; convert: boolean } {
  const open = status === 'draft' || status === 'sent' || status === 'confirmed';
  return { cancel: open, advance: open ? nextStatus(status) : null, convert: status === 'confirmed' };
}

/**
 * How a received order came to be received: converted into a purchase (named,
 * with its local date), or only marked so, which added no stock. Null for an
 * order that is neither.
 */
export function receivedNote(
  order: Pick<PurchaseOrder, 'status' | 'converted_purchase_number' | 'converted_at'>,
): string | null {
  if (order.converted_purchase_number) {
    const day = localDate(order.converted_at);
    return `Converted to purchase ${order.converted_purchase_number} on ${day}. A received order cannot be changed.`;
  }
  if (order.status === 'received') return 'Marked as received; no stock was added.';
  return null;
}

/** Only drafts and sent orders may be edited from the list. */
export function canEditOrder(status: string): boolean {
  return status === 'draft' || status === 'sent';
}

export function orderCounters(orders: PurchaseOrder[]) {
  const count = (status: string) => orders.filter((o) => o.status === status).length;
  return { total: orders.length, draft: count('draft'), confirmed: count('confirmed'), received: count('received') };
}

/** The search on the loaded list: number or vendor name contains the text, ignoring case. */
export function searchOrders(orders: PurchaseOrder[], search: string): PurchaseOrder[] {
  if (!search) return orders;
  const needle = search.toLowerCase();
  return orders.filter(
    (o) => o.po_number.toLowerCase().includes(needle) || (o.party_name ?? '').toLowerCase().includes(needle),
  );
}

/** The order form's fields for an order to edit, or a blank form. */
export function orderForm(order: PurchaseOrder | null) {
  if (!order) return { vendor: '', notes: '', expectedDate: '', lines: [emptyOrderLine()] };
  return {
    vendor: order.party_id ? String(order.party_id) : '',
    notes: order.notes ?? '',
    expectedDate: order.expected_date ?? '',
    lines: order.items.length > 0 ? order.items.map((item) => ({ ...item })) : [emptyOrderLine()],
  };
}

// ---- returns

export interface ReturnLine {
  product_id: number;
  product_name: string;
  hsn_code: string;
  quantity: number;
  unit_price: number;
  gst_rate: number;
  selected: boolean;
  return_qty: number;
}

/** A typed return quantity: at most the quantity bought; a negative value stays for the back end to refuse. */
export function returnQuantity(text: string, bought: number): number {
  return Math.min(readNumber(text), bought);
}

export function returnAmount(line: ReturnLine): number {
  return line.return_qty * line.unit_price;
}

export function returnLineTax(line: ReturnLine): number {
  const rate = line.gst_rate || 0;
  return round2((returnAmount(line) * rate) / 100);
}

export function returnFigures(lines: ReturnLine[]) {
  const selected = lines.filter((l) => l.selected);
  const subtotal = selected.reduce((sum, l) => sum + returnAmount(l), 0);
  const tax = selected.reduce((sum, l) => sum + returnLineTax(l), 0);
  return { count: selected.length, subtotal, tax, total: round2(subtotal + tax) };
}

export function returnItems(lines: ReturnLine[]) {
  return lines
    .filter((l) => l.selected)
    .map((l) => ({
      product_id: l.product_id,
      product_name: l.product_name,
      hsn_code: l.hsn_code ?? '',
      quantity: l.return_qty,
      unit_price: l.unit_price,
      gst_rate: l.gst_rate || 0,
      gst_amount: returnLineTax(l),
    }));
}

/** A purchase as the wizard's first step offers it. */
export function purchaseOption(
  p: { purchase_number: string; supplier_name: string | null; total: number; purchase_date: string },
  currency: string,
): string {
  const vendor = p.supplier_name || 'Walk-in';
  return `${p.purchase_number} — ${vendor} — ${money(currency, p.total)} (${p.purchase_date.slice(0, 10)})`;
}

/** The vendor party whose name is exactly the purchase's supplier name. */
export function vendorOf(parties: Party[], name: string | null): Party | undefined {
  return parties.find((p) => p.name === name);
}
