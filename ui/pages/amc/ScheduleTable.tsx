import { Table, TableBody, TableCell, TableHead, TableRow } from '@mui/material';
import type { ScheduleRow } from './escalation';
import { formatMoney, formatPeriod } from './amcFigures';

const figure = { fontFamily: "'Roboto Mono', monospace" };

/** The yearly breakdown: one line per contract year, then the total the caller names. */
export function ScheduleTable({ rows, total }: { rows: ScheduleRow[]; total: number }) {
  return (
    <Table size="small">
      <TableHead>
        <TableRow>
          <TableCell>Year</TableCell>
          <TableCell>Period</TableCell>
          <TableCell align="right">Amount (₹)</TableCell>
          <TableCell align="right">Cumulative (₹)</TableCell>
        </TableRow>
      </TableHead>
      <TableBody>
        {rows.map((r) => (
          <TableRow key={r.year}>
            <TableCell>{r.year}</TableCell>
            <TableCell sx={{ whiteSpace: 'nowrap' }}>{formatPeriod(r.startDate, r.endDate)}</TableCell>
            <TableCell align="right" sx={figure}>
              {formatMoney(r.amount)}
            </TableCell>
            <TableCell align="right" sx={figure}>
              {formatMoney(r.cumulative)}
            </TableCell>
          </TableRow>
        ))}
        <TableRow>
          <TableCell colSpan={3} sx={{ fontWeight: 700 }}>
            Total Contract Value
          </TableCell>
          <TableCell align="right" sx={{ ...figure, fontWeight: 700 }}>
            {formatMoney(total)}
          </TableCell>
        </TableRow>
      </TableBody>
    </Table>
  );
}
