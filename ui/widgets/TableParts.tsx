import type { ReactNode } from 'react';
import type { SxProps, Theme } from '@mui/material/styles';
import Paper from '@mui/material/Paper';
import Stack from '@mui/material/Stack';
import Table from '@mui/material/Table';
import TableBody from '@mui/material/TableBody';
import TableCell, { type TableCellProps } from '@mui/material/TableCell';
import TableContainer from '@mui/material/TableContainer';
import TableHead from '@mui/material/TableHead';
import TableRow from '@mui/material/TableRow';
import Typography from '@mui/material/Typography';

/** The one row of a table with nothing to list: a quiet line, or a large icon above it. */
export function EmptyTableRow({ colSpan, icon, children }: { colSpan: number; icon?: ReactNode; children: ReactNode }) {
  return (
    <TableRow>
      {icon ? (
        <TableCell colSpan={colSpan}>
          <Stack alignItems="center" spacing={1} sx={{ py: 6, color: 'text.secondary' }}>
            {icon}
            <Typography>{children}</Typography>
          </Stack>
        </TableCell>
      ) : (
        <TableCell colSpan={colSpan} align="center" sx={{ py: 6, color: 'text.secondary' }}>
          {children}
        </TableCell>
      )}
    </TableRow>
  );
}

/** How many rows a table shows, under it: "1 product", "12 products". */
export function RowCount({ count, one, many }: { count: number; one: string; many: string }) {
  return (
    <Typography variant="caption" color="text.secondary" display="block" mt={1}>
      {count} {count === 1 ? one : many}
    </Typography>
  );
}

/** Small bold upper-case header cell on a light grey band. */
export function HeadCell({ children, align }: { children?: ReactNode; align?: TableCellProps['align'] }) {
  return (
    <TableCell
      align={align}
      sx={{
        fontSize: 12,
        fontWeight: 700,
        textTransform: 'uppercase',
        letterSpacing: 0.4,
        color: 'text.secondary',
        bgcolor: (theme) => (theme.palette.mode === 'dark' ? 'grey.900' : 'grey.100'),
        whiteSpace: 'nowrap',
      }}
    >
      {children}
    </TableCell>
  );
}

/** A header cell: its text alone, or with its alignment and style. */
export type Column = ReactNode | { label: ReactNode; align?: TableCellProps['align']; sx?: SxProps<Theme> };

function isColumnSpec(column: Column): column is Exclude<Column, ReactNode> {
  return typeof column === 'object' && column !== null && 'label' in column;
}

/**
 * The outlined small table of a list screen: one header row of columns (on a
 * grey band of HeadCells when banded), then the rows.
 */
export function OutlinedTable({
  columns,
  banded = false,
  sx,
  children,
}: {
  columns: readonly Column[];
  banded?: boolean;
  sx?: SxProps<Theme>;
  children: ReactNode;
}) {
  return (
    <TableContainer component={Paper} variant="outlined">
      <Table size="small" sx={sx}>
        <TableHead>
          <TableRow>
            {columns.map((column, i) => {
              const { label, align, sx: cellSx } = isColumnSpec(column) ? column : { label: column, align: undefined, sx: undefined };
              return banded ? (
                <HeadCell key={i} align={align}>
                  {label}
                </HeadCell>
              ) : (
                <TableCell key={i} align={align} sx={cellSx}>
                  {label}
                </TableCell>
              );
            })}
          </TableRow>
        </TableHead>
        <TableBody>{children}</TableBody>
      </Table>
    </TableContainer>
  );
}
