import { Grid, MenuItem, TextField } from '@mui/material';
import { api, type Service, type ServiceCategory } from '../../api';
import { RecordFormDialog } from '../../widgets/RecordFormDialog';
import { useLoadedOnce } from '../../widgets/useLoadedOnce';
import { SelectField, recordChoices } from '../../widgets/SelectField';
import { useRecordForm } from '../../widgets/useRecordForm';
import {
  BLANK_SERVICE_FORM,
  SERVICE_STATUSES,
  SERVICE_UNITS,
  canSaveService,
  formFromService,
  serviceFromForm,
} from './serviceForm';

interface Props {
  open: boolean;
  service: Service | null;
  onClose: () => void;
  onSaved: () => void;
}

const capitalised = (word: string) => word.charAt(0).toUpperCase() + word.slice(1);

export function ServiceFormDialog({ open, service, onClose, onSaved }: Props) {
  const categories = useLoadedOnce<ServiceCategory>(() => api.serviceCategories.getAll());
  const record = useRecordForm({
    open,
    editing: service,
    blank: BLANK_SERVICE_FORM,
    fromRow: formFromService,
    canSave: canSaveService,
    toRecord: serviceFromForm,
    create: (record) => api.services.create(record),
    update: (id, record) => api.services.update(id, record),
    failure: 'The service could not be saved.',
    onSaved,
    onClose,
  });
  const { form, setForm, field } = record;

  // A category deleted since shows as no choice, and is sent back unchanged.
  const categoryKnown = form.categoryId === '' || categories.some((c) => String(c.id) === form.categoryId);

  return (
    <RecordFormDialog open={open} noun="Service" editing={service !== null} record={record} onClose={onClose}>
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
          <SelectField
            label="Category"
            fullWidth
            none="None"
            choices={recordChoices(categories, (c) => c.name)}
            value={categoryKnown ? form.categoryId : ''}
            onChange={(e) => setForm((f) => ({ ...f, categoryId: e.target.value }))}
          />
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
          <SelectField label="Status" fullWidth choices={SERVICE_STATUSES} {...field('status')} />
        </Grid>

        <Grid size={12}>
          <TextField label="Description" fullWidth multiline rows={2} {...field('description')} />
        </Grid>
      </Grid>
    </RecordFormDialog>
  );
}
