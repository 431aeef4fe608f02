import {
  Box,
  Button,
  Chip,
  IconButton,
  Stack,
  TableCell,
  TableRow,
  Tooltip,
} from '@mui/material';
import AddIcon from '@mui/icons-material/Add';
import AssignmentOutlinedIcon from '@mui/icons-material/AssignmentOutlined';
import CheckCircleOutlineIcon from '@mui/icons-material/CheckCircleOutline';
import EditOutlinedIcon from '@mui/icons-material/EditOutlined';
import EditNoteIcon from '@mui/icons-material/EditNote';
import Inventory2OutlinedIcon from '@mui/icons-material/Inventory2Outlined';
import VisibilityOutlinedIcon from '@mui/icons-material/VisibilityOutlined';
import ThumbUpAltOutlinedIcon from '@mui/icons-material/ThumbUpAltOutlined';
import type { PurchaseOrder } from '../../api';
import { localDate } from '../../lib/localTime';
import { EmptyTableRow, OutlinedTable } from '../../widgets/TableParts';
import { FigureCards } from '../../widgets/FigureCard';
import { InstantSearchField } from '../../widgets/SearchField';
import { canEditOrder, orderCounters, statusColour } from './purchaseFigures';
import { AmountCells, figure } from './figureCells';

export const ORDER_FILTERS = ['all', 'draft', 'sent', 'confirmed', 'received', 'cancelled'] as const;
export type OrderFilter = (typeof ORDER_FILTERS)[number];

interface Props {
  orders: PurchaseOrder[];
  shown: PurchaseOrder[];
  currency: string;
  filter: OrderFilter;
  onFilter: (filter: OrderFilter) => void;
  search: string;
  onSearch: (text: string) => void;
  onNew: () => void;
  onView: (order: PurchaseOrder) => void;
  onEdit: (order: PurchaseOrder) => void;
}

export function OrdersTab({ orders, shown, currency, filter, onFilter, search, onSearch, onNew, onView, onEdit }: Props) {
  const counts = orderCounters(orders);
  const cards = [
    { label: 'Total POs', value: counts.total, color: '#1565C0', icon: <AssignmentOutlinedIcon /> },
    { label: 'Draft', value: counts.draft, color: '#757575', icon: <EditNoteIcon /> },
    { label: 'Confirmed', value: counts.confirmed, color: '#E65100', icon: <ThumbUpAltOutlinedIcon /> },
    { label: 'Received', value: counts.received, color: '#2E7D32', icon: <CheckCircleOutlineIcon /> },
  ];
  return (
    <Box>
      <FigureCards cards={cards} size={{ xs: 6, sm: 3 }} spacing={2} />
      <Stack direction={{ xs: 'column', md: 'row' }} spacing={2} alignItems={{ md: 'center' }} mb={2}>
        <Stack direction="row" spacing={1} flexWrap="wrap" useFlexGap>
          {ORDER_FILTERS.map((f) => (
            <Chip
              key={f}
              label={f === 'all' ? 'All' : f.charAt(0).toUpperCase() + f.slice(1)}
              color={filter === f ? 'primary' : 'default'}
              variant={filter === f ? 'filled' : 'outlined'}
              onClick={() => onFilter(f)}
            />
          ))}
        </Stack>
        <InstantSearchField value={search} onChange={onSearch} placeholder="Search PO# or vendor..." width={240} />
        <Box flexGrow={1} />
        <Button variant="contained" startIcon={<AddIcon />} onClick={onNew}>
          New Purchase Order
        </Button>
      </Stack>
      <OutlinedTable
        sx={{ '& .MuiTableCell-root': { px: 1 } }}
        columns={[
          'PO #',
          'Date',
          'Vendor',
          { label: 'Items', align: 'right' },
          { label: 'Subtotal', align: 'right' },
          { label: 'Tax', align: 'right' },
          { label: `Total (${currency})`, align: 'right' },
          'Status',
          'Expected',
          { label: 'Actions', align: 'center' },
        ]}
      >
        {shown.map((o) => (
          <TableRow key={o.id} hover>
            <TableCell sx={{ ...figure, fontWeight: 700 }}>{o.po_number}</TableCell>
            <TableCell sx={{ whiteSpace: 'nowrap' }}>{localDate(o.purchase_date)}</TableCell>
            <TableCell>{o.party_name || '—'}</TableCell>
            <TableCell align="right">{o.items.length}</TableCell>
            <AmountCells subtotal={o.subtotal} tax={o.tax_amount} total={o.total} />
            <TableCell>
              <Chip size="small" label={o.status.toUpperCase()} color={statusColour(o.status)} />
            </TableCell>
            <TableCell sx={{ whiteSpace: 'nowrap' }}>{o.expected_date ? o.expected_date.slice(0, 10) : '—'}</TableCell>
            <TableCell align="center" sx={{ whiteSpace: 'nowrap' }}>
              <Tooltip title="View Detail">
                <IconButton size="small" aria-label={`View detail of ${o.po_number}`} onClick={() => onView(o)}>
                  <VisibilityOutlinedIcon fontSize="small" />
                </IconButton>
              </Tooltip>
              {canEditOrder(o.status) && (
                <Tooltip title="Edit">
                  <IconButton size="small" color="primary" aria-label={`Edit ${o.po_number}`} onClick={() => onEdit(o)}>
                    <EditOutlinedIcon fontSize="small" />
                  </IconButton>
                </Tooltip>
              )}
            </TableCell>
          </TableRow>
        ))}
        {shown.length === 0 && (
          <EmptyTableRow colSpan={10} icon={<Inventory2OutlinedIcon sx={{ fontSize: 48, color: 'action.disabled' }} />}>
            No purchase orders found
          </EmptyTableRow>
        )}
      </OutlinedTable>
    </Box>
  );
}
