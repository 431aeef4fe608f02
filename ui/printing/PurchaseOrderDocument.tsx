import type { Ref } from 'react';
import { Box, Divider, Stack, Table, TableBody, TableCell, TableHead, TableRow, Typography } from '@mui/material';
import type { PurchaseOrder } from '../api';
import { localDate } from '../lib/localTime';
import { amountText, money } from '../lib/money';
import { quantityText } from '../lib/quantity';
import { PURCHASE_ORDER_STYLE } from './purchaseDocuments';
import { printElement } from './printWindow';
import { rateText } from '../lib/rate';

export interface OrderBusiness {
  name: string;
  address: string;
  gstin: string;
}

interface Props {
  order: PurchaseOrder;
  business: OrderBusiness;
  currency: string;
  ref?: Ref<HTMLDivElement>;
}

/**
 * The printable part of the purchase order dialog. The print window gets its
 * markup under its own style sheet; the `header` class is what that sheet centres.
 */
export function PurchaseOrderDocument({ order, business, currency, ref }: Props) {
  const money2 = (n: number) => money(currency, n);
  return (
    <Box ref={ref} data-testid="purchase-order-document">
      <div className="header">
        <Typography variant="h6" fontWeight={700} textAlign="center" sx={{ letterSpacing: 1 }}>
          PURCHASE ORDER
        </Typography>
        <Typography textAlign="center" fontWeight={600}>
          {business.name}
        </Typography>
        {business.address && (
          <Typography variant="body2" textAlign="center" color="text.secondary">
            {business.address}
          </Typography>
        )}
        {business.gstin && (
          <Typography variant="body2" textAlign="center" color="text.secondary">
            GSTIN: {business.gstin}
          </Typography>
        )}
      </div>
      <Divider sx={{ my: 1.5 }} />
      <Stack direction="row" justifyContent="space-between" spacing={2} sx={{ fontSize: 14 }}>
        <div>
          <div>
            <b>PO Number:</b> {order.po_number}
          </div>
          <div>
            <b>Date:</b> {localDate(order.purchase_date)}
          </div>
          {order.expected_date && (
            <div>
              <b>Expected:</b> {localDate(order.expected_date)}
            </div>
          )}
        </div>
        <div style={{ textAlign: 'right' }}>
          <div>
            <b>Vendor:</b> {order.party_name || '—'}
          </div>
          <div>
            <b>Status:</b> {order.status.toUpperCase()}
          </div>
          {order.notes && (
            <div>
              <b>Notes:</b> {order.notes}
            </div>
          )}
        </div>
      </Stack>
      <Table size="small" sx={{ my: 1.5 }}>
        <TableHead>
          <TableRow>
            <TableCell>#</TableCell>
            <TableCell>Product</TableCell>
            <TableCell>HSN</TableCell>
            <TableCell align="right">Qty</TableCell>
            <TableCell align="right">Unit Price</TableCell>
            <TableCell align="right">GST%</TableCell>
            <TableCell align="right">Tax</TableCell>
            <TableCell align="right">Total</TableCell>
          </TableRow>
        </TableHead>
        <TableBody>
          {order.items.map((item, i) => (
            <TableRow key={i}>
              <TableCell>{i + 1}</TableCell>
              <TableCell>{item.product_name}</TableCell>
              <TableCell>{item.hsn_code || '—'}</TableCell>
              <TableCell align="right">{quantityText(item.quantity)}</TableCell>
              <TableCell align="right">{amountText(item.unit_price)}</TableCell>
              <TableCell align="right">{rateText(item.gst_rate)}</TableCell>
              <TableCell align="right">{amountText(item.gst_amount)}</TableCell>
              <TableCell align="right">{amountText(item.line_total)}</TableCell>
            </TableRow>
          ))}
        </TableBody>
      </Table>
      <Box sx={{ textAlign: 'right', fontFamily: "'Roboto Mono', monospace" }}>
        <div>Subtotal: {money2(order.subtotal)}</div>
        <div>Tax: {money2(order.tax_amount)}</div>
        <div style={{ fontWeight: 700, fontSize: 16 }}>Total: {money2(order.total)}</div>
      </Box>
    </Box>
  );
}

/** Prints the order's document in its own window; false when no window opens. */
export function printPurchaseOrder(source: Element, poNumber: string): boolean {
  return printElement({
    title: `Purchase Order - ${poNumber}`,
    styleSheet: PURCHASE_ORDER_STYLE,
    source,
    width: 800,
    height: 900,
    delayMs: 250,
  });
}
