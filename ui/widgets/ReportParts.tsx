import type { ReactNode } from 'react';
import {
  Box,
  Card,
  CardContent,
  Paper,
  Stack,
  Table,
  TableBody,
  TableContainer,
  TableHead,
  TableRow,
  Typography,
} from '@mui/material';
import { EmptyTableRow, HeadCell } from './TableParts';

/** The figures' typeface. */
export const figureFont = { fontFamily: "'Roboto Mono', monospace" };

/** A headline figure: a tinted square with the icon, the label, the value large and bold. */
export function StatCard({ label, value, color, icon }: { label: string; value: ReactNode; color: string; icon: ReactNode }) {
  return (
    <Card sx={{ height: '100%' }}>
      <CardContent sx={{ display: 'flex', alignItems: 'center', gap: 2, '&:last-child': { pb: 2 } }}>
        <Box
          sx={{
            width: 48,
            height: 48,
            flexShrink: 0,
            borderRadius: 2,
            bgcolor: `${color}15`,
            color,
            display: 'flex',
            alignItems: 'center',
            justifyContent: 'center',
          }}
        >
          {icon}
        </Box>
        <Box minWidth={0}>
          <Typography variant="body2" color="text.secondary" noWrap>
            {label}
          </Typography>
          <Typography variant="h5" fontWeight={700} sx={figureFont} noWrap data-label={label}>
            {value}
          </Typography>
        </Box>
      </CardContent>
    </Card>
  );
}

/** A titled card of label/amount lines. */
export function FigureListCard({ title, rows }: { title: string; rows: { label: string; value: ReactNode; color?: string; bold?: boolean }[] }) {
  return (
    <Card sx={{ height: '100%' }}>
      <CardContent>
        <Typography variant="subtitle1" fontWeight={600} gutterBottom>
          {title}
        </Typography>
        <Stack spacing={1.25}>
          {rows.map((row) => (
            <Stack key={row.label} direction="row" justifyContent="space-between" alignItems="baseline">
              <Typography color="text.secondary">{row.label}</Typography>
              <Typography sx={{ ...figureFont, color: row.color }} fontWeight={row.bold ? 700 : 600}>
                {row.value}
              </Typography>
            </Stack>
          ))}
        </Stack>
      </CardContent>
    </Card>
  );
}

export interface Column {
  label: string;
  align?: 'left' | 'right' | 'center';
}

/** A table with the house header band; `empty` is the line shown when there are no rows. */
export function ReportTable({ columns, empty, count, children }: { columns: Column[]; empty: string; count: number; children: ReactNode }) {
  return (
    <TableContainer component={Paper} variant="outlined">
      <Table size="small">
        <TableHead>
          <TableRow>
            {columns.map((c) => (
              <HeadCell key={c.label} align={c.align}>
                {c.label}
              </HeadCell>
            ))}
          </TableRow>
        </TableHead>
        <TableBody>{count === 0 ? <EmptyTableRow colSpan={columns.length}>{empty}</EmptyTableRow> : children}</TableBody>
      </Table>
    </TableContainer>
  );
}

/** A titled card holding one table. */
export function TableCard({
  title,
  action,
  ...table
}: {
  title: ReactNode;
  action?: ReactNode;
  columns: Column[];
  empty: string;
  count: number;
  children: ReactNode;
}) {
  return (
    <Card sx={{ height: '100%' }}>
      <CardContent>
        <Typography variant="subtitle1" fontWeight={600} gutterBottom>
          {title}
        </Typography>
        <ReportTable {...table} />
        {action}
      </CardContent>
    </Card>
  );
}
