import { Alert, Grid, MenuItem, TextField } from '@mui/material';
import SaveIcon from '@mui/icons-material/Save';
import type { Party, Product } from '../../api';
import { FormDialog } from '../../widgets/FormDialog';
import { LineItemsTable } from './LineItemsTable';
import { chosenLines, emptyPurchaseLine, type PurchaseLine } from './purchaseFigures';

/** The purchase being entered; the page keeps it, so Cancel loses nothing. */
export interface UnsavedPurchase {
  vendor: string;
  notes: string;
  lines: PurchaseLine[];
}

export const BLANK_PURCHASE: UnsavedPurchase = { vendor: '', notes: '', lines: [] };

interface Props {
  open: boolean;
  purchase: UnsavedPurchase;
  vendors: Party[];
  products: Product[];
  currency: string;
  saving: boolean;
  failure: string | null;
  onChange: (purchase: UnsavedPurchase) => void;
  onDismissFailure: () => void;
  onSave: () => void;
  onClose: () => void;
}

export function NewPurchaseDialog(props: Props) {
  const { purchase, onChange } = props;
  return (
    <FormDialog
      open={props.open}
      title="New Purchase"
      maxWidth="lg"
      submitLabel={props.saving ? 'Saving...' : 'Save Purchase'}
      submitIcon={<SaveIcon />}
      submitDisabled={props.saving || chosenLines(purchase.lines).length === 0}
      onSubmit={props.onSave}
      onClose={props.onClose}
    >
      {props.failure && (
        <Alert severity="error" sx={{ mb: 2 }} onClose={props.onDismissFailure}>
          {props.failure}
        </Alert>
      )}
      <Grid container spacing={2} sx={{ pt: 1, mb: 2 }}>
        <Grid size={{ xs: 12, sm: 5 }}>
          <TextField
            select
            label="Vendor"
            fullWidth
            value={purchase.vendor}
            onChange={(e) => onChange({ ...purchase, vendor: e.target.value })}
            slotProps={{ select: { displayEmpty: true }, inputLabel: { shrink: true } }}
          >
            <MenuItem value="">Walk-in</MenuItem>
            {props.vendors.map((v) => (
              <MenuItem key={v.id} value={String(v.id)}>
                {v.name}
              </MenuItem>
            ))}
          </TextField>
        </Grid>
        <Grid size={{ xs: 12, sm: 7 }}>
          <TextField
            label="Notes"
            fullWidth
            value={purchase.notes}
            onChange={(e) => onChange({ ...purchase, notes: e.target.value })}
          />
        </Grid>
      </Grid>
      <LineItemsTable
        lines={purchase.lines}
        products={props.products}
        taxKey="tax_amount"
        currency={props.currency}
        onChange={(lines) => onChange({ ...purchase, lines })}
        onAdd={() => onChange({ ...purchase, lines: [...purchase.lines, emptyPurchaseLine()] })}
      />
    </FormDialog>
  );
}
