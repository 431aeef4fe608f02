import { useMemo } from 'react';
import { Stack, TableCell, TableRow, Typography } from '@mui/material';
import type { Product } from '../../api';
import { amount, categoryRows, money } from '../../lib/businessFigures';
import { TableCard, figureFont } from '../../widgets/ReportParts';
import { quantityText } from '../../lib/quantity';

/** The whole product list, whatever the range: stock valued at cost and at retail. */
export function InventoryReports({ products, symbol }: { products: Product[]; symbol: string }) {
  const categories = useMemo(() => categoryRows(products), [products]);
  const totalCost = categories.reduce((sum, c) => sum + c.costValue, 0);
  const totalRetail = categories.reduce((sum, c) => sum + c.retailValue, 0);
  const right = 'right' as const;
  const cell = { ...figureFont };

  return (
    <Stack spacing={2}>
      <TableCard
        title="Stock Valuation"
        columns={[
          { label: 'Product' },
          { label: 'Qty', align: right },
          { label: `Cost Price (${symbol})`, align: right },
          { label: `Total Value (${symbol})`, align: right },
          { label: `Selling Price (${symbol})`, align: right },
          { label: `Retail Value (${symbol})`, align: right },
        ]}
        empty="No products"
        count={products.length}
      >
        {products.map((p) => (
          <TableRow key={p.id} hover>
            <TableCell sx={{ fontWeight: 500 }}>{p.name}</TableCell>
            <TableCell align={right} sx={cell}>{quantityText(p.stock_quantity)}</TableCell>
            <TableCell align={right} sx={cell}>{amount(p.cost_price)}</TableCell>
            <TableCell align={right} sx={cell}>{amount(p.cost_price * p.stock_quantity)}</TableCell>
            <TableCell align={right} sx={cell}>{amount(p.price)}</TableCell>
            <TableCell align={right} sx={cell}>{amount(p.price * p.stock_quantity)}</TableCell>
          </TableRow>
        ))}
      </TableCard>
      <TableCard
        title="Category-wise Summary"
        columns={[
          { label: 'Category' },
          { label: 'Total Qty', align: right },
          { label: `Cost Value (${symbol})`, align: right },
          { label: `Retail Value (${symbol})`, align: right },
        ]}
        empty="No products"
        count={categories.length}
        action={
          <Stack alignItems="flex-end" mt={1.5} spacing={0.5}>
            <Typography sx={figureFont} fontWeight={600}>
              Total at Cost: {money(symbol, totalCost)}
            </Typography>
            <Typography sx={figureFont} fontWeight={600}>
              Total at Retail: {money(symbol, totalRetail)}
            </Typography>
          </Stack>
        }
      >
        {categories.map((c) => (
          <TableRow key={c.category} hover>
            <TableCell sx={{ fontWeight: 500 }}>{c.category}</TableCell>
            <TableCell align={right} sx={cell}>{quantityText(c.quantity)}</TableCell>
            <TableCell align={right} sx={cell}>{amount(c.costValue)}</TableCell>
            <TableCell align={right} sx={cell}>{amount(c.retailValue)}</TableCell>
          </TableRow>
        ))}
      </TableCard>
    </Stack>
  );
}
