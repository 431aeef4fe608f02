import {
  Box,
  Chip,
  IconButton,
  TableCell,
  TableRow,
  Tooltip,
} from '@mui/material';
import AddShoppingCartIcon from '@mui/icons-material/AddShoppingCart';
import RemoveShoppingCartOutlinedIcon from '@mui/icons-material/RemoveShoppingCartOutlined';
import RequestQuoteOutlinedIcon from '@mui/icons-material/RequestQuoteOutlined';
import TaskAltIcon from '@mui/icons-material/TaskAlt';
import WarningAmberIcon from '@mui/icons-material/WarningAmber';
import type { StockLevel } from '../../api';
import { stockStatus } from '../../lib/stockStatus';
import { EmptyTableRow, OutlinedTable } from '../../widgets/TableParts';
import { FigureCards } from '../../widgets/FigureCard';
import { quantityText } from '../../lib/quantity';
import { amountText, money } from '../../lib/money';
import { LevelActionButtons, mono } from './parts';
import { reorderCost, shortage, type LevelFigures } from './stockFigures';

interface Props {
  figures: LevelFigures;
  rows: StockLevel[];
  currency: string;
  onAdjust: (level: StockLevel) => void;
}

export function LowStockTab({ figures, rows, currency, onAdjust }: Props) {
  const reorderValue = rows.reduce((sum, level) => sum + reorderCost(level), 0);
  const cards = [
    { label: 'Low Stock Items', value: figures.low, color: '#E65100', icon: <WarningAmberIcon /> },
    { label: 'Out of Stock', value: figures.out, color: '#C62828', icon: <RemoveShoppingCartOutlinedIcon /> },
    {
      label: 'Est. Reorder Value',
      value: money(currency, reorderValue),
      color: '#6A1B9A',
      icon: <RequestQuoteOutlinedIcon />,
    },
  ];

  return (
    <Box>
      <FigureCards cards={cards} size={{ xs: 12, sm: 4 }} spacing={1.5} />
      <OutlinedTable
        banded
        columns={[
          'Product',
          'SKU',
          'Category',
          { label: 'Current Qty', align: 'right' },
          { label: 'Reorder Level', align: 'right' },
          { label: 'Shortage', align: 'center' },
          { label: `Unit Cost (${currency})`, align: 'right' },
          { label: `Reorder Cost (${currency})`, align: 'right' },
          { label: 'Actions', align: 'right' },
        ]}
      >
        {rows.map((level) => {
          const out = stockStatus(level) === 'out';
          const color = out ? 'error' : 'warning';
          return (
            <TableRow
              key={level.id}
              sx={{ bgcolor: out ? 'rgba(198, 40, 40, 0.04)' : 'rgba(230, 81, 0, 0.04)' }}
            >
              <TableCell sx={{ fontWeight: 500 }}>{level.name}</TableCell>
              <TableCell sx={mono}>{level.sku || '—'}</TableCell>
              <TableCell>
                {level.category_name ? <Chip size="small" variant="outlined" label={level.category_name} /> : '—'}
              </TableCell>
              <TableCell align="right" sx={{ ...mono, fontWeight: 700, color: `${color}.main`, whiteSpace: 'nowrap' }}>
                {quantityText(level.stock_quantity)} {level.unit}
              </TableCell>
              <TableCell align="right" sx={mono}>
                {quantityText(level.low_stock_threshold)}
              </TableCell>
              <TableCell align="center">
                <Chip size="small" color={color} label={quantityText(-shortage(level))} sx={{ fontWeight: 700 }} />
              </TableCell>
              <TableCell align="right" sx={mono}>
                {amountText(level.cost_price)}
              </TableCell>
              <TableCell align="right" sx={{ ...mono, fontWeight: 600 }}>
                {amountText(reorderCost(level))}
              </TableCell>
              <TableCell align="right" sx={{ whiteSpace: 'nowrap' }}>
                <LevelActionButtons level={level} onAdjust={onAdjust} />
                <Tooltip title="Create Purchase Order (coming soon)">
                  <span>
                    <IconButton size="small" disabled>
                      <AddShoppingCartIcon fontSize="small" />
                    </IconButton>
                  </span>
                </Tooltip>
              </TableCell>
            </TableRow>
          );
        })}
        {rows.length === 0 && (
          <EmptyTableRow colSpan={9} icon={<TaskAltIcon sx={{ fontSize: 56, color: 'success.main', opacity: 0.6 }} />}>
            All items are well stocked
          </EmptyTableRow>
        )}
      </OutlinedTable>
    </Box>
  );
}
