import { memo, useRef, useState } from 'react';
import {
  Box,
  Button,
  Card,
  Chip,
  IconButton,
  InputAdornment,
  List,
  ListItemButton,
  MenuItem,
  Paper,
  Stack,
  TextField,
  Typography,
} from '@mui/material';
import AddIcon from '@mui/icons-material/Add';
import CloseIcon from '@mui/icons-material/Close';
import PersonIcon from '@mui/icons-material/Person';
import SearchIcon from '@mui/icons-material/Search';
import { api, type Party } from '../../api';
import { useAppSettings } from '../../contexts/AppSettingsContext';
import { useCartActions, useCartCustomer } from '../../contexts/CartContext';
import { FormDialog } from '../../widgets/FormDialog';
import { useNewestOnly } from '../../widgets/useNewestOnly';
import { validateGstin } from '../../tax';
import { customerFromParty, customerIsInterstate } from './billing';

type PartyKind = 'customer' | 'vendor';

export interface PartyPickerProps {
  filterType?: PartyKind;
  /** Called once a customer is chosen. */
  onPicked?: () => void;
}

interface QuickForm {
  name: string;
  mobile: string;
  email: string;
  gstin: string;
  billing_address: string;
  type: string;
}

const emptyForm = (type: string): QuickForm => ({ name: '', mobile: '', email: '', gstin: '', billing_address: '', type });

function gstinHint(gstin: string): string {
  if (gstin.length < 15) return 'For B2B invoices';
  const check = validateGstin(gstin);
  if (check.valid) return `${check.stateName} (${check.stateCode})`;
  return check.error || 'Invalid';
}

/** Finds or creates the bill's customer; choosing one also settles IGST or CGST + SGST. */
function PartyPickerView({ filterType = 'customer', onPicked }: PartyPickerProps) {
  const { settings } = useAppSettings();
  const customer = useCartCustomer();
  const { setCustomer, setIsInterstate } = useCartActions();
  const word = filterType === 'customer' ? 'Customer' : 'Vendor';
  const [search, setSearch] = useState('');
  const [results, setResults] = useState<Party[]>([]);
  const [popupOpen, setPopupOpen] = useState(false);
  const [dialogOpen, setDialogOpen] = useState(false);
  const [form, setForm] = useState<QuickForm>(emptyForm(filterType));
  const newest = useNewestOnly();

  const changeSearch = (text: string) => {
    setSearch(text);
    if (text.length < 2) {
      // Also drops the answer of a search still on its way.
      newest(Promise.resolve(null), () => {});
      setResults([]);
      setPopupOpen(false);
      return;
    }
    newest(api.parties.getAll(text, filterType), (rows) => {
      setResults(rows ?? []);
      setPopupOpen(true);
    });
  };

  const searchField = useRef<HTMLInputElement>(null);
  // Whether the quick-create dialog closed by choosing the customer it made.
  const createdInDialog = useRef(false);

  const take = (party: Party) => {
    const chosen = customerFromParty(party);
    setCustomer(chosen);
    setIsInterstate(customerIsInterstate(chosen, settings));
    setSearch('');
    setResults([]);
    setPopupOpen(false);
  };

  const choose = (party: Party) => {
    take(party);
    onPicked?.();
  };

  // Once the dialog has gone: on to the bill after a customer was made, else
  // back to the search, never to "+", where Enter would open the dialog again.
  const dialogGone = () => {
    if (createdInDialog.current) onPicked?.();
    else searchField.current?.focus();
    createdInDialog.current = false;
  };

  const clear = () => {
    setCustomer(null);
    setIsInterstate(false);
    setSearch('');
  };

  const openCreate = (name: string) => {
    setForm({ ...emptyForm(filterType), name });
    setPopupOpen(false);
    setDialogOpen(true);
  };

  const create = async () => {
    const gstin = form.gstin;
    const id = await api.parties.create({
      name: form.name,
      mobile: form.mobile,
      email: form.email,
      gstin,
      pan: '',
      type: form.type,
      billing_address: form.billing_address,
      shipping_address: '',
      state_code: gstin ? gstin.slice(0, 2) : '',
      opening_balance: 0,
      notes: '',
    });
    const rows = await api.parties.getAll(form.name, filterType);
    const made = rows.find((row) => row.id === id) ?? rows[0];
    if (made) {
      take(made);
      createdInDialog.current = true;
    }
    setDialogOpen(false);
    setForm(emptyForm(filterType));
  };

  const typed = search.length >= 2;
  const finder = (
    <Box sx={{ position: 'relative' }}>
      <Stack direction="row" spacing={1}>
        <TextField
          size="small"
          fullWidth
          inputRef={searchField}
          placeholder={`${word} name or phone...`}
          value={search}
          onChange={(e) => changeSearch(e.target.value)}
          onFocus={() => typed && setPopupOpen(true)}
          slotProps={{
            input: {
              startAdornment: (
                <InputAdornment position="start">
                  <SearchIcon fontSize="small" />
                </InputAdornment>
              ),
            },
          }}
        />
        <IconButton aria-label={`New ${word}`} onClick={() => openCreate(search)} color="primary">
          <AddIcon />
        </IconButton>
      </Stack>
      {popupOpen && typed && (
        <Paper
          elevation={6}
          sx={{ position: 'absolute', top: '100%', left: 0, right: 0, zIndex: 10, maxHeight: 200, overflow: 'auto', mt: 0.5 }}
        >
          {results.length === 0 ? (
            <Box sx={{ p: 1.5 }}>
              <Typography variant="body2" color="text.secondary" gutterBottom>
                No {word.toLowerCase()} found
              </Typography>
              <Button fullWidth size="small" variant="outlined" startIcon={<AddIcon />} onClick={() => openCreate(search)}>
                Create "{search}"
              </Button>
            </Box>
          ) : (
            <List dense disablePadding>
              {results.map((party) => (
                <ListItemButton key={party.id} onClick={() => choose(party)}>
                  <Box sx={{ flex: 1, minWidth: 0 }}>
                    <Typography variant="body2" noWrap>
                      {party.name}
                    </Typography>
                    <Typography variant="caption" color="text.secondary">
                      {party.mobile}
                    </Typography>
                  </Box>
                  {party.gstin && (
                    <Typography variant="caption" sx={{ fontFamily: 'monospace', ml: 1 }}>
                      {party.gstin}
                    </Typography>
                  )}
                </ListItemButton>
              ))}
            </List>
          )}
        </Paper>
      )}
    </Box>
  );

  // The dialog stays mounted when its customer is chosen, so it can fade out and place the focus.
  return (
    <>
      {customer ? (
        <Card variant="outlined" sx={{ p: 1, display: 'flex', alignItems: 'center', gap: 1 }}>
          <PersonIcon color="primary" />
          <Box sx={{ flex: 1, minWidth: 0 }}>
            <Typography fontWeight={700} noWrap>
              {customer.name}
            </Typography>
            {customer.phone && (
              <Typography variant="caption" color="text.secondary">
                {customer.phone}
              </Typography>
            )}
          </Box>
          {customer.gstin && <Chip size="small" label={`GSTIN: ${customer.gstin}`} sx={{ fontFamily: 'monospace' }} />}
          <IconButton size="small" aria-label="Remove customer" onClick={clear}>
            <CloseIcon fontSize="small" />
          </IconButton>
        </Card>
      ) : (
        finder
      )}
      <FormDialog
        open={dialogOpen}
        title={`New ${word}`}
        maxWidth="xs"
        submitLabel="Create & Select"
        submitDisabled={form.name.trim() === ''}
        onSubmit={() => void create()}
        onClose={() => setDialogOpen(false)}
        onExited={dialogGone}
      >
        <Stack spacing={2} sx={{ pt: 1 }}>
          <TextField
            label="Name"
            required
            autoFocus
            size="small"
            value={form.name}
            onChange={(e) => setForm({ ...form, name: e.target.value })}
          />
          <TextField
            label="Mobile Number"
            size="small"
            value={form.mobile}
            onChange={(e) => setForm({ ...form, mobile: e.target.value })}
          />
          <TextField
            label="Email"
            size="small"
            value={form.email}
            onChange={(e) => setForm({ ...form, email: e.target.value })}
          />
          <TextField
            label="GSTIN (optional)"
            size="small"
            value={form.gstin}
            onChange={(e) => setForm({ ...form, gstin: e.target.value.toUpperCase().slice(0, 15) })}
            helperText={gstinHint(form.gstin)}
            slotProps={{ htmlInput: { maxLength: 15, style: { fontFamily: 'monospace', textTransform: 'uppercase' } } }}
          />
          <TextField
            label="Address"
            size="small"
            multiline
            rows={2}
            value={form.billing_address}
            onChange={(e) => setForm({ ...form, billing_address: e.target.value })}
          />
          <TextField
            select
            label="Type"
            size="small"
            value={form.type}
            onChange={(e) => setForm({ ...form, type: e.target.value })}
          >
            <MenuItem value="customer">Customer</MenuItem>
            <MenuItem value="vendor">Vendor</MenuItem>
            <MenuItem value="both">Both</MenuItem>
          </TextField>
        </Stack>
      </FormDialog>
    </>
  );
}

// Re-renders when the customer changes, not on every line of the bill.
export const PartyPicker = memo(PartyPickerView);
