import {
  Box,
  Button,
  Chip,
  Stack,
  TableCell,
  TableRow,
} from '@mui/material';
import AssignmentReturnOutlinedIcon from '@mui/icons-material/AssignmentReturnOutlined';
import PrintIcon from '@mui/icons-material/Print';
import UndoIcon from '@mui/icons-material/Undo';
import type { PurchaseReturn } from '../../api';
import { localMinute } from '../../lib/localTime';
import { EmptyTableRow, OutlinedTable } from '../../widgets/TableParts';
import { amountText } from '../../lib/money';
import { figure } from './figureCells';

interface Props {
  returns: PurchaseReturn[];
  currency: string;
  onNew: () => void;
  onPrint: (ret: PurchaseReturn) => void;
}

export function ReturnsTab({ returns, currency, onNew, onPrint }: Props) {
  return (
    <Box>
      <Stack direction="row" mb={2}>
        <Box flexGrow={1} />
        <Button variant="contained" color="warning" startIcon={<UndoIcon />} onClick={onNew}>
          New Purchase Return
        </Button>
      </Stack>
      <OutlinedTable
        columns={[
          'Return #',
          'Against Purchase #',
          'Date',
          'Vendor',
          { label: `Amount (${currency})`, align: 'right', sx: { whiteSpace: 'nowrap' } },
          'Reason',
          'Status',
          { label: 'Print', align: 'center' },
        ]}
      >
        {returns.map((r) => {
          const status = r.status || 'completed';
          return (
            <TableRow key={r.id} hover>
              <TableCell sx={{ ...figure, fontWeight: 700 }}>{r.return_number}</TableCell>
              <TableCell sx={figure}>{r.purchase_number}</TableCell>
              <TableCell sx={{ whiteSpace: 'nowrap' }}>{localMinute(r.created_at)}</TableCell>
              <TableCell>{r.party_name || '—'}</TableCell>
              <TableCell align="right" sx={{ ...figure, color: 'error.main', fontWeight: 600 }}>
                {amountText(-r.total)}
              </TableCell>
              <TableCell>{r.reason || '—'}</TableCell>
              <TableCell>
                <Chip size="small" label={status} color={status === 'completed' ? 'success' : 'warning'} />
              </TableCell>
              <TableCell align="center" sx={{ whiteSpace: 'nowrap' }}>
                <Button
                  size="small"
                  startIcon={<PrintIcon />}
                  aria-label={`Print Debit Note ${r.return_number}`}
                  onClick={() => onPrint(r)}
                >
                  Print Debit Note
                </Button>
              </TableCell>
            </TableRow>
          );
        })}
        {returns.length === 0 && (
          <EmptyTableRow
            colSpan={8}
            icon={<AssignmentReturnOutlinedIcon sx={{ fontSize: 48, color: 'action.disabled' }} />}
          >
            No purchase returns
          </EmptyTableRow>
        )}
      </OutlinedTable>
    </Box>
  );
}
