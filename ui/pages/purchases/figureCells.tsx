import { TableCell } from '@mui/material';

/** Monospaced, unbroken numbers so the columns line up. */
export const figure = { fontFamily: "'Roboto Mono', monospace", whiteSpace: 'nowrap' } as const;

/** The subtotal, tax and bold total cells of a purchase-side row. */
export function AmountCells({ subtotal, tax, total }: { subtotal: number; tax: number; total: number }) {
  return (
    <>
      <TableCell align="right" sx={figure}>
        {subtotal.toFixed(2)}
      </TableCell>
      <TableCell align="right" sx={figure}>
        {tax.toFixed(2)}
      </TableCell>
      <TableCell align="right" sx={{ ...figure, fontWeight: 700 }}>
        {total.toFixed(2)}
      </TableCell>
    </>
  );
}
