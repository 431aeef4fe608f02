import { Box, MenuItem, Stack, TextField, Typography } from '@mui/material';
import { FormDialog } from './FormDialog';
import { quantityText } from '../lib/quantity';

export interface AdjustmentValues {
  type: string;
  quantity: string;
  reason: string;
}

export interface AdjustedProduct {
  name: string;
  stock_quantity: number;
  unit: string;
  low_stock_threshold: number;
}

/** The signed change typed by the user, or null when it is empty, unreadable or zero. */
export function readQuantity(text: string): number | null {
  if (text.trim() === '') return null;
  const n = Number(text);
  return Number.isFinite(n) && n !== 0 ? n : null;
}

interface Props {
  open: boolean;
  product: AdjustedProduct | null;
  values: AdjustmentValues;
  onChange: (values: AdjustmentValues) => void;
  onCancel: () => void;
  onApply: () => void;
}

export function StockAdjustmentDialog({ open, product, values, onChange, onCancel, onApply }: Props) {
  const canApply = product !== null && readQuantity(values.quantity) !== null;
  return (
    <FormDialog
      open={open}
      title="Stock Adjustment"
      maxWidth="xs"
      submitLabel="Apply"
      submitDisabled={!canApply}
      onSubmit={onApply}
      onClose={onCancel}
    >
      <Stack spacing={2} sx={{ pt: 1 }}>
        {product ? (
          <Box sx={{ p: 1.5, borderRadius: 1, bgcolor: 'action.hover' }}>
            <Typography fontWeight={600}>{product.name}</Typography>
            <Typography variant="body2" color="text.secondary">
              Current:{' '}
              <b>
                {quantityText(product.stock_quantity)} {product.unit}
              </b>{' '}
              | Alert at: {quantityText(product.low_stock_threshold)}
            </Typography>
          </Box>
        ) : (
          <Typography variant="body2" color="text.secondary">
            Select a product from the Stock Levels tab to adjust, or use the quick-adjust buttons.
          </Typography>
        )}
        <TextField
          select
          label="Type"
          fullWidth
          value={values.type}
          onChange={(e) => onChange({ ...values, type: e.target.value })}
        >
          <MenuItem value="purchase">Stock In (Purchase)</MenuItem>
          <MenuItem value="adjustment">Adjustment (+/-)</MenuItem>
          <MenuItem value="return">Customer Return</MenuItem>
        </TextField>
        <TextField
          label="Quantity"
          type="number"
          fullWidth
          autoFocus
          value={values.quantity}
          helperText={values.type === 'adjustment' ? 'Negative to reduce' : 'Quantity to add'}
          onChange={(e) => onChange({ ...values, quantity: e.target.value })}
        />
        <TextField
          label="Reason (optional)"
          fullWidth
          value={values.reason}
          onChange={(e) => onChange({ ...values, reason: e.target.value })}
        />
      </Stack>
    </FormDialog>
  );
}
