import { TableCell } from '@mui/material';
import { amountText } from '../../lib/money';

/** Monospaced, unbroken numbers so the columns line up. */
export const figure = { fontFamily: "'Roboto Mono', monospace", whiteSpace: 'nowrap' } as const;

/** The subtotal, tax and bold total cells of a purchase-side row. */
export function AmountCells({ subtotal, tax, total }: { subtotal: number; tax: number; total: number }) {
  return (
    <>
      <TableCell align="right" sx={figure}>
        {amountText(subtotal)}
      </TableCell>
      <TableCell align="right" sx={figure}>
        {amountText(tax)}
      </TableCell>
      <TableCell align="right" sx={{ ...figure, fontWeight: 700 }}>
        {amountText(total)}
      </TableCell>
    </>
  );
}
