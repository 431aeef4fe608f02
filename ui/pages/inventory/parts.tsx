import { Chip, IconButton, LinearProgress, Tooltip } from '@mui/material';
import EditOutlinedIcon from '@mui/icons-material/EditOutlined';
import PrintOutlinedIcon from '@mui/icons-material/PrintOutlined';
import TuneIcon from '@mui/icons-material/Tune';
import type { StockLevel } from '../../api';
import { STATUS_COLOR, stockStatus } from '../../lib/stockStatus';
import { stockBarFill } from './stockFigures';

export const mono = { fontFamily: 'monospace' };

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
