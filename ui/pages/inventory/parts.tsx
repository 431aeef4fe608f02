import { Chip, IconButton, LinearProgress, TableCell, Tooltip, type ChipProps } from '@mui/material';
import EditOutlinedIcon from '@mui/icons-material/EditOutlined';
import PrintOutlinedIcon from '@mui/icons-material/PrintOutlined';
import TuneIcon from '@mui/icons-material/Tune';
import type { ReactNode } from 'react';
import type { StockLevel } from '../../api';
import { STATUS_COLOR, stockStatus } from '../products/stockStatus';
import { stockBarFill } from './stockFigures';

export const mono = { fontFamily: 'monospace' };

/** Small bold upper-case header cell on a light grey band. */
export function HeadCell({ children, align }: { children?: ReactNode; align?: 'left' | 'right' | 'center' }) {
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

export function StatusChip({ level }: { level: StockLevel }) {
  const status = stockStatus(level);
  const label = { out: 'OUT', low: 'LOW', ok: 'OK' }[status];
  return (
    <Chip
      size="small"
      label={label}
      color={STATUS_COLOR[status]}
      variant={status === 'ok' ? 'outlined' : 'filled'}
      sx={{ fontWeight: 700, fontSize: 11, height: 20 }}
    />
  );
}

export function StockBar({ level }: { level: StockLevel }) {
  return (
    <LinearProgress
      variant="determinate"
      value={stockBarFill(level)}
      color={STATUS_COLOR[stockStatus(level)]}
      sx={{ height: 6, borderRadius: 3 }}
    />
  );
}

const TYPE_COLOR: Record<string, ChipProps['color']> = {
  sale: 'error',
  purchase: 'success',
  adjustment: 'warning',
  return: 'info',
};

export function MovementTypeChip({ type }: { type: string }) {
  return (
    <Chip
      size="small"
      variant="outlined"
      color={TYPE_COLOR[type] ?? 'default'}
      label={type.charAt(0).toUpperCase() + type.slice(1)}
    />
  );
}

export interface LevelActions {
  onEdit?: (level: StockLevel) => void;
  onAdjust: (level: StockLevel) => void;
  onPrint?: (level: StockLevel) => void;
}

export function LevelActionButtons({ level, onEdit, onAdjust, onPrint }: LevelActions & { level: StockLevel }) {
  return (
    <>
      {onEdit && (
        <Tooltip title="Edit">
          <IconButton size="small" onClick={() => onEdit(level)}>
            <EditOutlinedIcon fontSize="small" />
          </IconButton>
        </Tooltip>
      )}
      <Tooltip title="Adjust Stock">
        <IconButton size="small" color="primary" onClick={() => onAdjust(level)}>
          <TuneIcon fontSize="small" />
        </IconButton>
      </Tooltip>
      {onPrint && (
        <Tooltip title="Print Barcode">
          <IconButton size="small" onClick={() => onPrint(level)}>
            <PrintOutlinedIcon fontSize="small" />
          </IconButton>
        </Tooltip>
      )}
    </>
  );
}
