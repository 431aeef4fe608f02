import {
  Box,
  Card,
  Chip,
  Grid,
  Stack,
  TableCell,
  TableRow,
  ToggleButton,
  ToggleButtonGroup,
  Typography,
} from '@mui/material';
import AccountBalanceWalletOutlinedIcon from '@mui/icons-material/AccountBalanceWalletOutlined';
import CheckCircleOutlineIcon from '@mui/icons-material/CheckCircleOutline';
import Inventory2OutlinedIcon from '@mui/icons-material/Inventory2Outlined';
import RemoveShoppingCartOutlinedIcon from '@mui/icons-material/RemoveShoppingCartOutlined';
import SellOutlinedIcon from '@mui/icons-material/SellOutlined';
import TableRowsOutlinedIcon from '@mui/icons-material/TableRowsOutlined';
import ViewModuleOutlinedIcon from '@mui/icons-material/ViewModuleOutlined';
import WarningAmberIcon from '@mui/icons-material/WarningAmber';
import type { StockLevel } from '../../api';
import { SearchField } from '../../widgets/SearchField';
import { STATUS_HEX, stockStatus } from '../../lib/stockStatus';
import { FigureCards } from '../../widgets/FigureCard';
import { quantityText } from '../../lib/quantity';
import { amountText, wholeMoney } from '../../lib/money';
import { OutlinedTable } from '../../widgets/TableParts';
import { LevelActionButtons, StatusChip, StockBar, mono, type LevelActions } from './parts';
import type { LevelFigures, LevelFilter } from './stockFigures';

export type LevelView = 'cards' | 'table';

interface Props extends Required<LevelActions> {
  figures: LevelFigures;
  rows: StockLevel[];
  currency: string;
  filter: LevelFilter;
  onFilter: (filter: LevelFilter) => void;
  search: string;
  onSearch: (text: string) => void;
  view: LevelView;
  onView: (view: LevelView) => void;
}

function LevelCard({ level, currency, ...actions }: { level: StockLevel; currency: string } & Required<LevelActions>) {
  const color = STATUS_HEX[stockStatus(level)];
  return (
    <Card variant="outlined" sx={{ borderLeft: `4px solid ${color}`, height: '100%' }}>
      <Box sx={{ p: 1.5 }}>
        <Stack direction="row" spacing={1} alignItems="center" justifyContent="space-between">
          <Typography variant="subtitle2" fontWeight={700} noWrap title={level.name}>
            {level.name}
          </Typography>
          <StatusChip level={level} />
        </Stack>
        <Box my={1}>
          <StockBar level={level} />
        </Box>
        <Stack direction="row" alignItems="baseline" justifyContent="space-between">
          <Typography component="span">
            <Typography component="span" variant="h6" fontWeight={700} sx={{ ...mono, color }}>
              {quantityText(level.stock_quantity)}
            </Typography>{' '}
            <Typography component="span" variant="caption" color="text.secondary">
              {level.unit}
            </Typography>
          </Typography>
          <Typography variant="body2" color="text.secondary" sx={mono}>
            {wholeMoney(currency, level.stock_quantity * level.cost_price)}
          </Typography>
        </Stack>
        <Typography variant="caption" color="text.secondary" noWrap component="div" minHeight={20}>
          {level.sku ?? ''}
          {level.category_name ? `${level.sku ? ' ' : ''}· ${level.category_name}` : ''}
        </Typography>
        <Stack direction="row" justifyContent="flex-end" mt={0.5}>
          <LevelActionButtons level={level} {...actions} />
        </Stack>
      </Box>
    </Card>
  );
}

export function StockLevelsTab({
  figures,
  rows,
  currency,
  filter,
  onFilter,
  search,
  onSearch,
  view,
  onView,
  ...actions
}: Props) {
  const cards = [
    { label: 'Total Items', value: figures.total, color: '#1565C0', icon: <Inventory2OutlinedIcon /> },
    { label: 'Healthy', value: figures.healthy, color: '#2E7D32', icon: <CheckCircleOutlineIcon /> },
    { label: 'Low Stock', value: figures.low, color: '#E65100', icon: <WarningAmberIcon /> },
    { label: 'Out of Stock', value: figures.out, color: '#C62828', icon: <RemoveShoppingCartOutlinedIcon /> },
    {
      label: 'Cost Value',
      value: wholeMoney(currency, figures.costValue),
      color: '#6A1B9A',
      icon: <AccountBalanceWalletOutlinedIcon />,
    },
    {
      label: 'Retail Value',
      value: wholeMoney(currency, figures.retailValue),
      color: '#00695C',
      icon: <SellOutlinedIcon />,
    },
  ];

  return (
    <Box>
      <FigureCards cards={cards} size={{ xs: 6, sm: 4, md: 2 }} spacing={1.5} />

      <Stack direction={{ xs: 'column', sm: 'row' }} spacing={2} alignItems={{ sm: 'center' }} mb={2}>
        <ToggleButtonGroup
          size="small"
          exclusive
          value={filter}
          onChange={(_, value: LevelFilter | null) => value && onFilter(value)}
        >
          <ToggleButton value="all">All ({figures.total})</ToggleButton>
          <ToggleButton value="low">Low ({figures.low})</ToggleButton>
          <ToggleButton value="out">Out ({figures.out})</ToggleButton>
        </ToggleButtonGroup>
        <SearchField value={search} onChange={onSearch} placeholder="Search..." />
        <Box flexGrow={1} />
        <ToggleButtonGroup size="small" exclusive value={view} onChange={(_, v: LevelView | null) => v && onView(v)}>
          <ToggleButton value="cards" aria-label="Card view">
            <ViewModuleOutlinedIcon fontSize="small" />
          </ToggleButton>
          <ToggleButton value="table" aria-label="Table view">
            <TableRowsOutlinedIcon fontSize="small" />
          </ToggleButton>
        </ToggleButtonGroup>
      </Stack>

      {view === 'cards' ? (
        rows.length === 0 ? (
          <Stack alignItems="center" spacing={1} sx={{ py: 8, color: 'text.secondary' }}>
            <Inventory2OutlinedIcon sx={{ fontSize: 64, opacity: 0.4 }} />
            <Typography>No items found</Typography>
          </Stack>
        ) : (
          <Grid container spacing={1.5}>
            {rows.map((level) => (
              <Grid key={level.id} size={{ xs: 6, sm: 4, md: 3, lg: 2 }}>
                <LevelCard level={level} currency={currency} {...actions} />
              </Grid>
            ))}
          </Grid>
        )
      ) : (
        <OutlinedTable
          banded
          columns={[
            'Product',
            'SKU',
            'Category',
            'Stock',
            { label: 'Qty', align: 'right' },
            { label: 'Cost', align: 'right' },
            { label: 'Value', align: 'right' },
            { label: 'Actions', align: 'right' },
          ]}
        >
          {rows.map((level) => (
            <TableRow key={level.id} hover>
              <TableCell sx={{ fontWeight: 500 }}>{level.name}</TableCell>
              <TableCell sx={mono}>{level.sku || '—'}</TableCell>
              <TableCell>
                {level.category_name ? <Chip size="small" variant="outlined" label={level.category_name} /> : '—'}
              </TableCell>
              <TableCell sx={{ minWidth: 90 }}>
                <Stack spacing={0.5} alignItems="flex-start">
                  <Box width="100%">
                    <StockBar level={level} />
                  </Box>
                  <StatusChip level={level} />
                </Stack>
              </TableCell>
              <TableCell
                align="right"
                sx={{ ...mono, fontWeight: 700, color: STATUS_HEX[stockStatus(level)], whiteSpace: 'nowrap' }}
              >
                {quantityText(level.stock_quantity)} {level.unit}
              </TableCell>
              <TableCell align="right" sx={mono}>
                {amountText(level.cost_price)}
              </TableCell>
              <TableCell align="right" sx={mono}>
                {amountText(level.stock_quantity * level.cost_price)}
              </TableCell>
              <TableCell align="right" sx={{ whiteSpace: 'nowrap' }}>
                <LevelActionButtons level={level} {...actions} />
              </TableCell>
            </TableRow>
          ))}
        </OutlinedTable>
      )}
    </Box>
  );
}
