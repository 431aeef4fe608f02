import { FormControlLabel, Grid, MenuItem, Switch, TextField } from '@mui/material';
import { api, type Category, type Product } from '../api';
import { RecordFormDialog } from './RecordFormDialog';
import { useLoadedOnce } from './useLoadedOnce';
import { useRecordForm } from './useRecordForm';
import {
  BLANK_PRODUCT_FORM,
  UNITS,
  canSaveProduct,
  formFromProduct,
  productFromForm,
} from './productForm';

interface Props {
  open: boolean;
  product: Product | null;
  onClose: () => void;
  onSaved: () => void;
}

export function ProductFormDialog({ open, product, onClose, onSaved }: Props) {
  const categories = useLoadedOnce<Category>(() => api.categories.getAll());
  const record = useRecordForm({
    open,
    editing: product,
    blank: BLANK_PRODUCT_FORM,
    fromRow: formFromProduct,
    canSave: canSaveProduct,
    toRecord: productFromForm,
    create: (record) => api.products.create(record),
    update: (id, record) => api.products.update(id, record),
    failure: 'The product could not be saved.',
    onSaved,
    onClose,
  });
  const { form, setForm, field } = record;

  // A unit outside the usual list (from older data) stays selectable.
  const units: string[] = UNITS.includes(form.unit as (typeof UNITS)[number]) ? [...UNITS] : [...UNITS, form.unit];
  const categoryKnown = form.categoryId === '' || categories.some((c) => String(c.id) === form.categoryId);
  const mono = { input: { sx: { fontFamily: 'monospace' } } };

  return (
    <RecordFormDialog open={open} noun="Product" editing={product !== null} record={record} onClose={onClose}>
      <Grid container spacing={2} sx={{ pt: 1 }}>
        <Grid size={{ xs: 12, sm: 3 }}>
          <TextField
            label="Item Code"
            placeholder="e.g. B001"
            autoFocus
            fullWidth
            value={form.itemCode}
            // Shown and stored in capitals, the way the till looks codes up.
            onChange={(e) => setForm((f) => ({ ...f, itemCode: e.target.value.toUpperCase() }))}
            slotProps={{ htmlInput: { style: { fontFamily: 'monospace' } } }}
          />
        </Grid>
        <Grid size={{ xs: 12, sm: 6 }}>
          <TextField label="Product Name" required fullWidth {...field('name')} />
        </Grid>
        <Grid size={{ xs: 12, sm: 3 }}>
          <TextField label="HSN Code" placeholder="e.g. 2202" fullWidth {...field('hsnCode')} slotProps={mono} />
        </Grid>

        <Grid size={{ xs: 12, sm: 4 }}>
          <TextField label="SKU" fullWidth {...field('sku')} />
        </Grid>
        <Grid size={{ xs: 12, sm: 4 }}>
          <TextField label="Barcode" fullWidth {...field('barcode')} />
        </Grid>
        <Grid size={{ xs: 12, sm: 4 }}>
          <TextField
            select
            label="Category"
            fullWidth
            {...field('categoryId')}
            slotProps={{ select: { displayEmpty: true }, inputLabel: { shrink: true } }}
          >
            <MenuItem value="">None</MenuItem>
            {categories.map((c) => (
              <MenuItem key={c.id} value={String(c.id)}>
                {c.name}
              </MenuItem>
            ))}
            {!categoryKnown && (
              <MenuItem value={form.categoryId}>{product?.category_name ?? form.categoryId}</MenuItem>
            )}
          </TextField>
        </Grid>

        <Grid size={{ xs: 6, sm: 3 }}>
          <TextField label="Price" type="number" required fullWidth {...field('price')} />
        </Grid>
        <Grid size={{ xs: 6, sm: 3 }}>
          <TextField label="Cost Price" type="number" fullWidth {...field('costPrice')} />
        </Grid>
        <Grid size={{ xs: 6, sm: 3 }}>
          <TextField
            label="GST Rate (%)"
            type="number"
            fullWidth
            helperText="e.g. 5, 12, 18, 28"
            {...field('gstRate')}
          />
        </Grid>
        <Grid size={{ xs: 6, sm: 3 }}>
          <TextField label="Cess Rate (%)" type="number" fullWidth {...field('cessRate')} />
        </Grid>

        <Grid size={{ xs: 6, sm: 3 }}>
          <TextField select label="Unit" fullWidth {...field('unit')}>
            {units.map((u) => (
              <MenuItem key={u} value={u}>
                {u}
              </MenuItem>
            ))}
          </TextField>
        </Grid>
        <Grid size={{ xs: 6, sm: 3 }}>
          <TextField label="Stock Qty" type="number" fullWidth {...field('stockQuantity')} />
        </Grid>
        <Grid size={{ xs: 6, sm: 3 }}>
          <TextField label="Low Stock Alert" type="number" fullWidth {...field('lowStockThreshold')} />
        </Grid>
        <Grid size={{ xs: 6, sm: 3 }} sx={{ display: 'flex', alignItems: 'center' }}>
          <FormControlLabel
            label="Track Stock"
            control={
              <Switch
                checked={form.trackInventory}
                onChange={(e) => setForm((f) => ({ ...f, trackInventory: e.target.checked }))}
              />
            }
          />
        </Grid>
      </Grid>
    </RecordFormDialog>
  );
}
