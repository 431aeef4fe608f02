import { useEffect, useState, type ChangeEvent } from 'react';
import { Grid, MenuItem, TextField } from '@mui/material';
import { api, type Service, type ServiceCategory } from '../../api';
import { failureText } from '../../api/failureText';
import { FormDialog } from '../../shell/FormDialog';
import {
  BLANK_SERVICE_FORM,
  SERVICE_STATUSES,
  SERVICE_UNITS,
  canSaveService,
  formFromService,
  serviceFromForm,
  type ServiceFormValues,
} from './serviceForm';

interface Props {
  open: boolean;
  service: Service | null;
  onClose: () => void;
  onSaved: () => void;
}

const capitalised = (word: string) => word.charAt(0).toUpperCase() + word.slice(1);

export function ServiceFormDialog({ open, service, onClose, onSaved }: Props) {
  const [form, setForm] = useState<ServiceFormValues>(BLANK_SERVICE_FORM);
  const [categories, setCategories] = useState<ServiceCategory[]>([]);
  const [saving, setSaving] = useState(false);

  useEffect(() => {
    void api.serviceCategories.getAll().then(setCategories);
  }, []);

  useEffect(() => {
    if (open) setForm(service ? formFromService(service) : BLANK_SERVICE_FORM);
  }, [open, service]);

  const field = (key: keyof ServiceFormValues) => ({
    value: form[key],
    onChange: (e: ChangeEvent<HTMLInputElement>) => setForm((f) => ({ ...f, [key]: e.target.value })),
  });

  const save = async () => {
    if (!canSaveService(form)) return;
    setSaving(true);
    try {
      const record = serviceFromForm(form);
      if (service) await api.services.update(service.id, record);
      else await api.services.create(record);
      onSaved();
      onClose();
    } catch (reason) {
      window.alert(`Error: ${failureText(reason, 'The service could not be saved.')}`);
    } finally {
      setSaving(false);
    }
  };

  // A category deleted since shows as no choice, and is sent back unchanged.
  const categoryKnown = form.categoryId === '' || categories.some((c) => String(c.id) === form.categoryId);

  return (
    <FormDialog
      open={open}
      title={service ? 'Edit Service' : 'Add Service'}
      maxWidth="md"
      submitLabel={saving ? 'Saving...' : service ? 'Update' : 'Create'}
      submitDisabled={saving || !canSaveService(form)}
      onSubmit={() => void save()}
      onClose={onClose}
    >
      <Grid container spacing={2} sx={{ pt: 1 }}>
        <Grid size={{ xs: 12, sm: 6 }}>
          <TextField label="Service Name" required autoFocus fullWidth {...field('name')} />
        </Grid>
        <Grid size={{ xs: 12, sm: 3 }}>
          <TextField
            label="SAC Code"
            placeholder="e.g. 998714"
            fullWidth
            {...field('sacCode')}
            slotProps={{ htmlInput: { style: { fontFamily: "'Roboto Mono', monospace" } } }}
          />
        </Grid>
        <Grid size={{ xs: 12, sm: 3 }}>
          <TextField
            select
            label="Category"
            fullWidth
            value={categoryKnown ? form.categoryId : ''}
            onChange={(e) => setForm((f) => ({ ...f, categoryId: e.target.value }))}
            slotProps={{ select: { displayEmpty: true }, inputLabel: { shrink: true } }}
          >
            <MenuItem value="">None</MenuItem>
            {categories.map((c) => (
              <MenuItem key={c.id} value={String(c.id)}>
                {c.name}
              </MenuItem>
            ))}
          </TextField>
        </Grid>

        <Grid size={{ xs: 6, sm: 3 }}>
          <TextField label="Rate" type="number" required fullWidth {...field('rate')} />
        </Grid>
        <Grid size={{ xs: 6, sm: 3 }}>
          <TextField select label="Unit" fullWidth {...field('unit')}>
            {SERVICE_UNITS.map((u) => (
              <MenuItem key={u} value={u}>
                {capitalised(u)}
              </MenuItem>
            ))}
          </TextField>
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
          <TextField select label="Status" fullWidth {...field('status')}>
            {SERVICE_STATUSES.map((s) => (
              <MenuItem key={s.value} value={s.value}>
                {s.label}
              </MenuItem>
            ))}
          </TextField>
        </Grid>

        <Grid size={12}>
          <TextField label="Description" fullWidth multiline rows={2} {...field('description')} />
        </Grid>
      </Grid>
    </FormDialog>
  );
}
