import {
  Box,
  Button,
  Chip,
  Paper,
  Stack,
  Table,
  TableBody,
  TableCell,
  TableContainer,
  TableHead,
  TableRow,
} from '@mui/material';
import AddIcon from '@mui/icons-material/Add';
import ReceiptLongIcon from '@mui/icons-material/ReceiptLong';
import ShoppingBagOutlinedIcon from '@mui/icons-material/ShoppingBagOutlined';
import type { PurchaseSummary } from '../../api';
import { EmptyTableRow } from '../../widgets/TableParts';
import { AmountCells, figure } from './figureCells';
import { DateField } from '../../widgets/DateField';

interface Props {
  purchases: PurchaseSummary[];
  currency: string;
  from: string;
  to: string;
  onFrom: (value: string) => void;
  onTo: (value: string) => void;
  onNew: () => void;
  onView: (purchase: PurchaseSummary) => void;
}

export function PurchasesTab({ purchases, currency, from, to, onFrom, onTo, onNew, onView }: Props) {
  return (
    <Box>
      <Stack direction="row" spacing={2} alignItems="center" mb={2}>
        <DateField label="From" size="small" value={from} onChange={onFrom} />
        <DateField label="To" size="small" value={to} onChange={onTo} />
        <Box flexGrow={1} />
        <Button variant="contained" startIcon={<AddIcon />} onClick={onNew}>
          New Purchase
        </Button>
      </Stack>
      <TableContainer component={Paper} variant="outlined">
        <Table size="small">
          <TableHead>
            <TableRow>
              <TableCell>Purchase #</TableCell>
              <TableCell>Date</TableCell>
              <TableCell>Vendor</TableCell>
              <TableCell align="right">Subtotal</TableCell>
              <TableCell align="right">Tax</TableCell>
              <TableCell align="right">Total ({currency})</TableCell>
              <TableCell>Status</TableCell>
              <TableCell align="center">Actions</TableCell>
            </TableRow>
          </TableHead>
          <TableBody>
            {purchases.map((p) => (
              <TableRow key={p.id} hover>
                <TableCell sx={{ ...figure, fontWeight: 700 }}>{p.purchase_number}</TableCell>
                <TableCell sx={{ whiteSpace: 'nowrap' }}>{p.purchase_date.slice(0, 10)}</TableCell>
                <TableCell>{p.supplier_name || '—'}</TableCell>
                <AmountCells subtotal={p.subtotal} tax={p.tax_amount} total={p.total} />
                <TableCell>
                  <Chip size="small" color="success" label={p.status} />
                </TableCell>
                <TableCell align="center">
                  <Button
                    size="small"
                    startIcon={<ReceiptLongIcon />}
                    aria-label={`View invoice ${p.purchase_number}`}
                    onClick={() => onView(p)}
                  >
                    View Invoice
                  </Button>
                </TableCell>
              </TableRow>
            ))}
            {purchases.length === 0 && (
              <EmptyTableRow colSpan={8} icon={<ShoppingBagOutlinedIcon sx={{ fontSize: 48, color: 'action.disabled' }} />}>
                No purchases found
              </EmptyTableRow>
            )}
          </TableBody>
        </Table>
      </TableContainer>
    </Box>
  );
}
