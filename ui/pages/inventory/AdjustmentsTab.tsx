import {
  Box,
  Button,
  MenuItem,
  Paper,
  Stack,
  Table,
  TableBody,
  TableCell,
  TableContainer,
  TableHead,
  TableRow,
  TextField,
} from '@mui/material';
import AddIcon from '@mui/icons-material/Add';
import FileDownloadOutlinedIcon from '@mui/icons-material/FileDownloadOutlined';
import ReceiptLongOutlinedIcon from '@mui/icons-material/ReceiptLongOutlined';
import TrendingDownIcon from '@mui/icons-material/TrendingDown';
import TrendingUpIcon from '@mui/icons-material/TrendingUp';
import HistoryIcon from '@mui/icons-material/History';
import type { StockMovement } from '../../api';
import { SearchField } from '../../widgets/SearchField';
import { EmptyTableRow, HeadCell, RowCount } from '../../widgets/TableParts';
import { FigureCards } from '../../widgets/FigureCard';
import { localMinute } from '../../lib/localTime';
import { quantityText, signedQuantityText } from '../../lib/quantity';
import { MovementTypeChip } from '../../widgets/MovementTypeChip';
import { mono } from './parts';
import { type MonthFigures } from './stockFigures';
import { DateField } from '../../widgets/DateField';

export const MOVEMENT_TYPES = [
  { value: 'purchase', label: 'Stock In' },
  { value: 'adjustment', label: 'Adjustment' },
  { value: 'sale', label: 'Sale' },
  { value: 'return', label: 'Return' },
];

interface Props {
  month: MonthFigures;
  rows: StockMovement[];
  search: string;
  onSearch: (text: string) => void;
  type: string;
  onType: (type: string) => void;
  from: string;
  onFrom: (date: string) => void;
  to: string;
  onTo: (date: string) => void;
  onNew: () => void;
  onExport: () => void;
}

export function AdjustmentsTab(props: Props) {
  const { month, rows } = props;
  const cards = [
    { label: 'Total (This Month)', value: month.count, color: '#1565C0', icon: <HistoryIcon /> },
    { label: 'Stock Added', value: signedQuantityText(month.added), color: '#2E7D32', icon: <TrendingUpIcon /> },
    { label: 'Stock Removed', value: quantityText(-month.removed), color: '#C62828', icon: <TrendingDownIcon /> },
  ];

  return (
    <Box>
      <FigureCards cards={cards} size={{ xs: 12, sm: 4 }} spacing={1.5} />

      <Stack direction={{ xs: 'column', md: 'row' }} spacing={1.5} alignItems={{ md: 'center' }} mb={2}>
        <SearchField value={props.search} onChange={props.onSearch} placeholder="Search product..." />
        <TextField
          select
          size="small"
          label="Type"
          value={props.type}
          onChange={(e) => props.onType(e.target.value)}
          sx={{ minWidth: 150 }}
        >
          <MenuItem value="all">All Types</MenuItem>
          {MOVEMENT_TYPES.map((t) => (
            <MenuItem key={t.value} value={t.value}>
              {t.label}
            </MenuItem>
          ))}
        </TextField>
        <DateField size="small" label="From" value={props.from} onChange={props.onFrom} />
        <DateField size="small" label="To" value={props.to} onChange={props.onTo} />
        <Box flexGrow={1} />
        <Stack direction="row" spacing={1}>
          <Button variant="contained" startIcon={<AddIcon />} onClick={props.onNew} sx={{ whiteSpace: 'nowrap' }}>
            New Adjustment
          </Button>
          <Button
            variant="outlined"
            startIcon={<FileDownloadOutlinedIcon />}
            disabled={rows.length === 0}
            onClick={props.onExport}
            sx={{ whiteSpace: 'nowrap' }}
          >
            Export CSV
          </Button>
        </Stack>
      </Stack>

      <TableContainer component={Paper} variant="outlined">
        <Table size="small">
          <TableHead>
            <TableRow>
              <HeadCell>Date</HeadCell>
              <HeadCell>Product</HeadCell>
              <HeadCell>SKU</HeadCell>
              <HeadCell>Type</HeadCell>
              <HeadCell align="right">Qty Change</HeadCell>
              <HeadCell>Reason</HeadCell>
              <HeadCell>User</HeadCell>
            </TableRow>
          </TableHead>
          <TableBody>
            {rows.map((row) => (
              <TableRow key={row.id} hover>
                <TableCell sx={{ ...mono, whiteSpace: 'nowrap' }}>{localMinute(row.created_at)}</TableCell>
                <TableCell sx={{ fontWeight: 500 }}>{row.product_name}</TableCell>
                <TableCell sx={mono}>{row.sku || '—'}</TableCell>
                <TableCell>
                  <MovementTypeChip type={row.type} />
                </TableCell>
                <TableCell
                  align="right"
                  sx={{ ...mono, fontWeight: 700, color: row.quantity_change > 0 ? 'success.main' : 'error.main' }}
                >
                  {signedQuantityText(row.quantity_change)}
                </TableCell>
                <TableCell>{row.reason || '—'}</TableCell>
                <TableCell>{row.user_name}</TableCell>
              </TableRow>
            ))}
            {rows.length === 0 && (
              <EmptyTableRow colSpan={7} icon={<ReceiptLongOutlinedIcon sx={{ fontSize: 56, opacity: 0.4 }} />}>
                No adjustments found
              </EmptyTableRow>
            )}
          </TableBody>
        </Table>
      </TableContainer>
      <RowCount count={rows.length} one="record" many="records" />
    </Box>
  );
}
