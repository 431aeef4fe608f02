import { useMemo, type ChangeEvent } from 'react';
import {
  Autocomplete,
  Box,
  FormControlLabel,
  Grid,
  InputAdornment,
  Switch,
  TextField,
  Typography,
} from '@mui/material';
import { api, type AmcContract, type Party, type Service } from '../../api';
import { FormDialog } from '../../widgets/FormDialog';
import { SelectField, recordChoices } from '../../widgets/SelectField';
import { useRecordForm } from '../../widgets/useRecordForm';
import { localDay } from '../../lib/localTime';
import {
  BLANK_AMC_FORM,
  END_BEFORE_START,
  canSaveContract,
  contractFromForm,
  formFromContract,
  previewRows,
  rateFromText,
  withDate,
  withEscalation,
  withParty,
  withYears,
} from './amcForm';
import { ScheduleTable } from './ScheduleTable';
import { DateField } from '../../widgets/DateField';

interface Props {
  open: boolean;
  contract: AmcContract | null;
  parties: Party[];
  services: Service[];
  onClose: () => void;
  onSaved: () => void;
}

export function AmcFormDialog({ open, contract, parties, services, onClose, onSaved }: Props) {
  const { form, setForm, saving, save, canSave, dirty } = useRecordForm({
    open,
    editing: contract,
    blank: BLANK_AMC_FORM,
    fromRow: formFromContract,
    canSave: canSaveContract,
    refusal: (f) => (f.endDate > f.startDate ? null : END_BEFORE_START),
    toRecord: (f) => contractFromForm(f, localDay()),
    create: (record) => api.amc.create(record),
    update: (id, record) => api.amc.update(id, record),
    failure: 'The contract could not be saved.',
    onSaved,
    onClose,
  });

  const text = (key: 'productServiceName' | 'contactNumber' | 'amount' | 'notes') => ({
    value: form[key],
    onChange: (e: ChangeEvent<HTMLInputElement>) => {
      const value = e.target.value;
      setForm((f) => ({ ...f, [key]: value }));
    },
  });

  // With escalation on, the two dates set the contract's years.
  const date = (key: 'startDate' | 'endDate') => ({
    value: form[key],
    onChange: (value: string) => setForm((f) => withDate(f, key, value)),
  });

  const preview = useMemo(() => previewRows(form), [form]);
  // A party deleted since shows an empty picker; its id is still sent.
  const party = parties.find((p) => String(p.id) === form.partyId) ?? null;


  return (
    <FormDialog
      open={open}
      title={contract ? 'Edit AMC' : 'Add AMC'}
      maxWidth="md"
      submitLabel={saving ? 'Saving...' : contract ? 'Update' : 'Create'}
      submitDisabled={saving || !canSave}
      onSubmit={() => void save()}
      onClose={onClose}
      dirty={dirty}
    >
      <Grid container spacing={2} sx={{ pt: 1 }}>
        <Grid size={{ xs: 12, sm: 6 }}>
          <Autocomplete
            options={parties}
            value={party}
            getOptionLabel={(p) => p.name}
            isOptionEqualToValue={(a, b) => a.id === b.id}
            onChange={(_, chosen) => setForm((f) => withParty(f, chosen))}
            renderInput={(params) => <TextField {...params} label="Party *" />}
          />
        </Grid>
        <Grid size={{ xs: 12, sm: 6 }}>
          <TextField label="Product / Service Name" required fullWidth {...text('productServiceName')} />
        </Grid>

        <Grid size={{ xs: 12, sm: 4 }}>
          <SelectField
            label="Service (optional)"
            fullWidth
            none="None"
            choices={recordChoices(services, (s) => s.name)}
            value={form.serviceId}
            onChange={(e) => setForm((f) => ({ ...f, serviceId: e.target.value }))}
          />
        </Grid>
        <Grid size={{ xs: 12, sm: 4 }}>
          <TextField label="Contact Number" fullWidth {...text('contactNumber')} />
        </Grid>
        <Grid size={{ xs: 12, sm: 4 }}>
          <TextField label="Amount" type="number" required fullWidth {...text('amount')} />
        </Grid>

        <Grid size={12}>
          <FormControlLabel
            label="Enable Annual Escalation"
            control={
              <Switch checked={form.escalation} onChange={(e) => setForm((f) => withEscalation(f, e.target.checked))} />
            }
          />
        </Grid>

        {form.escalation && (
          <>
            <Grid size={{ xs: 12, sm: 4 }}>
              <TextField
                label="Escalation Rate"
                type="number"
                fullWidth
                value={form.rate}
                onChange={(e) => {
                  const rate = rateFromText(e.target.value);
                  setForm((f) => ({ ...f, rate }));
                }}
                slotProps={{
                  htmlInput: { min: 0, max: 100, step: 0.5 },
                  input: { endAdornment: <InputAdornment position="end">%</InputAdornment> },
                }}
              />
            </Grid>
            <Grid size={{ xs: 12, sm: 4 }}>
              <TextField
                label="Contract Duration"
                type="number"
                fullWidth
                value={form.years}
                onChange={(e) => {
                  const value = e.target.value;
                  setForm((f) => withYears(f, value));
                }}
                slotProps={{
                  htmlInput: { min: 1, max: 20 },
                  input: { endAdornment: <InputAdornment position="end">years</InputAdornment> },
                }}
              />
            </Grid>
            <Grid size={{ xs: 12, sm: 4 }} />
          </>
        )}

        <Grid size={{ xs: 12, sm: 4 }}>
          <DateField label="Start Date" required fullWidth {...date('startDate')} />
        </Grid>
        <Grid size={{ xs: 12, sm: 4 }}>
          <DateField label="End Date" required fullWidth {...date('endDate')} />
        </Grid>
        <Grid size={{ xs: 12, sm: 4 }}>
          <DateField
            label="Renewal Date"
            fullWidth
            value={form.renewalDate}
            onChange={(renewalDate) => setForm((f) => ({ ...f, renewalDate }))}
          />
        </Grid>

        {form.escalation && preview.length > 0 && (
          <Grid size={12}>
            <Typography variant="subtitle2" fontWeight={600} gutterBottom>
              Yearly Breakdown Preview
            </Typography>
            <Box sx={{ maxHeight: 250, overflow: 'auto', border: 1, borderColor: 'divider', borderRadius: 1 }}>
              {/* The preview's total is its last running sum, not the once-rounded value. */}
              <ScheduleTable rows={preview} total={preview[preview.length - 1]?.cumulative ?? 0} />
            </Box>
          </Grid>
        )}

        <Grid size={12}>
          <TextField label="Notes" fullWidth multiline rows={2} {...text('notes')} />
        </Grid>
      </Grid>
    </FormDialog>
  );
}
