import { Chip, type ChipProps } from '@mui/material';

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
