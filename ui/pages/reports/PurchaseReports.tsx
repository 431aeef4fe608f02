import { useMemo } from 'react';
import { Grid, TableCell, TableRow } from '@mui/material';
import type { PurchaseSummary } from '../../api';
import { amount, money } from '../../lib/businessFigures';
import { FigureListCard, TableCard, figureFont } from '../../widgets/ReportParts';
import { purchasesTotal, topVendors } from './reportFigures';

interface Props {
  purchases: PurchaseSummary[];
  from: string;
  to: string;
  totalSales: number;
  symbol: string;
}

/** The range's purchases, their vendors, and purchases against sales (every status counts). */
export function PurchaseReports({ purchases, from, to, totalSales, symbol }: Props) {
  const vendors = useMemo(() => topVendors(purchases), [purchases]);
  const totalPurchases = useMemo(() => purchasesTotal(purchases), [purchases]);
  const net = totalSales - totalPurchases;
  const right = 'right' as const;
  const cell = { ...figureFont };

  return (
    <Grid container spacing={2}>
      <Grid size={12}>
        <TableCard
          title={`Purchases (${from} to ${to})`}
          columns={[
            { label: 'Date' },
            { label: 'PO #' },
            { label: 'Vendor' },
            { label: `Subtotal (${symbol})`, align: right },
            { label: `Tax (${symbol})`, align: right },
            { label: `Total (${symbol})`, align: right },
          ]}
          empty="No purchases in this period"
          count={purchases.length}
        >
          {purchases.map((p) => (
            <TableRow key={p.id} hover>
              <TableCell sx={cell}>{p.purchase_date || '-'}</TableCell>
              <TableCell sx={cell}>{p.purchase_number || '-'}</TableCell>
              <TableCell sx={{ fontWeight: 500 }}>{p.supplier_name || '-'}</TableCell>
              <TableCell align={right} sx={cell}>{amount(p.subtotal || 0)}</TableCell>
              <TableCell align={right} sx={cell}>{amount(p.tax_amount || 0)}</TableCell>
              <TableCell align={right} sx={cell}>{amount(p.total || 0)}</TableCell>
            </TableRow>
          ))}
        </TableCard>
      </Grid>
      <Grid size={{ xs: 12, md: 7 }}>
        <TableCard
          title="Top Vendors by Purchase Value"
          columns={[{ label: '#' }, { label: 'Vendor' }, { label: `Total Purchases (${symbol})`, align: right }]}
          empty="No vendor data"
          count={vendors.length}
        >
          {vendors.map((v, i) => (
            <TableRow key={v.vendor} hover>
              <TableCell>{i + 1}</TableCell>
              <TableCell sx={{ fontWeight: 500 }}>{v.vendor}</TableCell>
              <TableCell align={right} sx={cell}>{amount(v.total)}</TableCell>
            </TableRow>
          ))}
        </TableCard>
      </Grid>
      <Grid size={{ xs: 12, md: 5 }}>
        <FigureListCard
          title="Purchase vs Sales Comparison"
          rows={[
            { label: 'Total Sales', value: money(symbol, totalSales), color: 'success.main' },
            { label: 'Total Purchases', value: money(symbol, totalPurchases), color: 'warning.main' },
            { label: 'Net Difference', value: money(symbol, net), color: net >= 0 ? 'success.main' : 'error.main', bold: true },
          ]}
        />
      </Grid>
    </Grid>
  );
}
