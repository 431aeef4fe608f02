import { useEffect, useState } from 'react';
import { Alert, Grid, InputAdornment, TextField } from '@mui/material';
import { api, type Party } from '../../api';
import { failureText } from '../../api/failureText';
import { useAppSettings } from '../../contexts/AppSettingsContext';
import { FormDialog } from '../../widgets/FormDialog';
import { formChanged } from '../../widgets/formValues';
import { panTooLong } from '../../lib/textBounds';
import { SelectField } from '../../widgets/SelectField';
import {
  BLANK_PARTY_FORM,
  PARTY_TYPES,
  canSaveParty,
  enterGstin,
  formFromParty,
  parseAmount,
  partyFromForm,
  type PartyFormValues,
} from './partyForm';

export interface PartyFormDialogProps {
  open: boolean;
  /** The party to change, or null to add one. */
  party: Party | null;
  onClose: () => void;
  onSaved: () => void;
}

const mono = { fontFamily: 'monospace' };

// Texts a user passes through on the way to a number; no error for those yet.
const STARTING_AMOUNT = new Set(['-', '+', '.', '-.', '+.']);

export function PartyFormDialog({ open, party, onClose, onSaved }: PartyFormDialogProps) {
  const { settings } = useAppSettings();
  const currency = settings.currency_symbol ?? '';
  const [form, setForm] = useState<PartyFormValues>(BLANK_PARTY_FORM);
  const [opened, setOpened] = useState<PartyFormValues>(BLANK_PARTY_FORM);
  const [gstinNote, setGstinNote] = useState('');
  const [gstinInvalid, setGstinInvalid] = useState(false);
  const [saving, setSaving] = useState(false);
  const [failure, setFailure] = useState<string | null>(null);

  useEffect(() => {
    if (!open) return;
    const values = party ? formFromParty(party) : BLANK_PARTY_FORM;
    setOpened(values);
    setForm(values);
    setGstinNote('');
    setGstinInvalid(false);
    setFailure(null);
    setSaving(false);
  }, [open, party]);

  const set = (key: keyof PartyFormValues) => (e: React.ChangeEvent<HTMLInputElement>) =>
    setForm((f) => ({ ...f, [key]: e.target.value }));

  const changeGstin = (e: React.ChangeEvent<HTMLInputElement>) => {
    const entry = enterGstin(form, e.target.value);
    setForm(entry.form);
    setGstinNote(entry.note);
    setGstinInvalid(entry.invalid);
  };

  const balanceBad = parseAmount(form.opening_balance) === null && !STARTING_AMOUNT.has(form.opening_balance.trim());
  const canSave = canSaveParty(form) && !saving;

  const save = () => {
    if (!canSaveParty(form)) return;
    const data = partyFromForm(form);
    setSaving(true);
    setFailure(null);
    const request = party ? api.parties.update(party.id, data) : api.parties.create(data);
    request
      .then(() => {
        onClose();
        onSaved();
      })
      .catch((reason: unknown) => {
        // The dialog stays open with everything that was entered.
        setFailure(failureText(reason, 'The party could not be saved.'));
      })
      .finally(() => setSaving(false));
  };

  return (
    <FormDialog
      open={open}
      title={party ? 'Edit Party' : 'Add Party'}
      maxWidth="sm"
      submitLabel={party ? 'Update' : 'Create'}
      submitDisabled={!canSave}
      onSubmit={save}
      onClose={onClose}
      dirty={formChanged(opened, form)}
    >
      {failure && (
        <Alert severity="error" sx={{ mb: 2 }} onClose={() => setFailure(null)}>
          {failure}
        </Alert>
      )}
      <Grid container spacing={2} sx={{ pt: 1 }}>
        <Grid size={{ xs: 12, sm: 6 }}>
          <TextField label="Name" required autoFocus fullWidth value={form.name} onChange={set('name')} />
        </Grid>
        <Grid size={{ xs: 12, sm: 6 }}>
          <TextField
            label="Mobile Number"
            placeholder="9876543210"
            fullWidth
            value={form.mobile}
            onChange={set('mobile')}
            slotProps={{ htmlInput: { inputMode: 'tel' } }}
          />
        </Grid>
        <Grid size={{ xs: 12, sm: 6 }}>
          <TextField label="Email" type="email" fullWidth value={form.email} onChange={set('email')} />
        </Grid>
        <Grid size={{ xs: 12, sm: 6 }}>
          <SelectField label="Type" fullWidth choices={PARTY_TYPES} value={form.type} onChange={set('type')} />
        </Grid>
        <Grid size={{ xs: 12, sm: 6 }}>
          <TextField
            label="GSTIN (optional)"
            fullWidth
            value={form.gstin}
            onChange={changeGstin}
            error={gstinInvalid}
            helperText={gstinNote || 'For B2B invoices'}
            slotProps={{
              htmlInput: { style: { ...mono, textTransform: 'uppercase' } },
              formHelperText: { sx: !gstinInvalid && gstinNote ? { color: 'success.main' } : undefined },
            }}
          />
        </Grid>
        <Grid size={{ xs: 12, sm: 6 }}>
          <TextField
            label="PAN"
            fullWidth
            value={form.pan}
            onChange={set('pan')}
            error={panTooLong(form.pan) !== ''}
            helperText={panTooLong(form.pan) || undefined}
            slotProps={{ htmlInput: { style: { ...mono, textTransform: 'uppercase' } } }}
          />
        </Grid>
        <Grid size={12}>
          <TextField
            label="Billing Address"
            fullWidth
            multiline
            rows={2}
            value={form.billing_address}
            onChange={set('billing_address')}
          />
        </Grid>
        <Grid size={12}>
          <TextField
            label="Shipping Address"
            fullWidth
            multiline
            rows={2}
            value={form.shipping_address}
            onChange={set('shipping_address')}
          />
        </Grid>
        <Grid size={{ xs: 12, sm: 6 }}>
          <TextField
            label="Opening Balance"
            placeholder="0.00"
            fullWidth
            value={form.opening_balance}
            onChange={set('opening_balance')}
            error={balanceBad}
            helperText={balanceBad ? 'Enter an amount, such as 1500 or -250' : 'Negative when you owe the party'}
            slotProps={{
              input: { startAdornment: <InputAdornment position="start">{currency}</InputAdornment> },
              htmlInput: { inputMode: 'decimal', style: mono },
            }}
          />
        </Grid>
        <Grid size={{ xs: 12, sm: 6 }}>
          <TextField label="Notes" fullWidth value={form.notes} onChange={set('notes')} />
        </Grid>
      </Grid>
    </FormDialog>
  );
}

export default PartyFormDialog;
