import {
  memo,
  useEffect,
  useImperativeHandle,
  useRef,
  useState,
  type HTMLAttributes,
  type Key,
  type KeyboardEvent,
  type Ref,
} from 'react';
import { flushSync } from 'react-dom';
import {
  Autocomplete,
  Box,
  Card,
  Chip,
  IconButton,
  InputAdornment,
  ListSubheader,
  MenuItem,
  Stack,
  TextField,
  Typography,
  type AutocompleteRenderGroupParams,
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
import { GSTIN_LENGTH, gstinTooLong } from '../../lib/textBounds';
import { customerFromParty, customerIsInterstate } from './billing';
import { useOpening } from './entryFocus';
import { KeyCap, TILL_KEYS } from './tillKeys';

type PartyKind = 'customer' | 'vendor';

/** What the screen may ask of the picker from its keys. */
export interface PartyPickerHandle {
  /** Focuses the search, or the chosen customer's remove button. */
  focus: () => void;
}

export interface PartyPickerProps {
  filterType?: PartyKind;
  /** Called once a customer is chosen. */
  onPicked?: () => void;
  /**
   * Called when the cashier leaves the picker without choosing: Escape in the
   * search, or New Customer closed without creating. The screen gives the
   * focus back to where the next scan goes.
   */
  onLeave?: () => void;
  keyTarget?: Ref<PartyPickerHandle>;
}

// The row that offers to create the party searched for, when none matched.
const CREATE_ROW = { create: true } as const;
type Row = Party | typeof CREATE_ROW;
const isCreateRow = (row: Row): row is typeof CREATE_ROW => row === CREATE_ROW;

const LISTBOX_PROPS = { sx: { maxHeight: 200 } };
const PAPER_PROPS = { elevation: 6 };
const SEARCH_ICON = (
  <InputAdornment position="start">
    <SearchIcon fontSize="small" />
  </InputAdornment>
);
const SEARCH_KEY_CAP = (
  <InputAdornment position="end">
    <KeyCap action="customer" />
  </InputAdornment>
);
const CREATE_SX = {
  flex: 1,
  display: 'flex',
  alignItems: 'center',
  justifyContent: 'center',
  gap: 0.5,
  py: 0.5,
  border: 1,
  borderColor: 'primary.main',
  borderRadius: 1,
  color: 'primary.main',
  typography: 'button',
  textTransform: 'none',
} as const;

// Parties come ungrouped; the create row comes under the line that says nothing was found.
function renderGroup({ key, group, children }: AutocompleteRenderGroupParams) {
  if (!group) return children;
  return (
    <li key={key}>
      <ListSubheader component="div" sx={{ lineHeight: 2.5, typography: 'body2', color: 'text.secondary' }}>
        {group}
      </ListSubheader>
      <Box component="ul" sx={{ p: 0 }}>
        {children}
      </Box>
    </li>
  );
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
  if (gstinTooLong(gstin)) return gstinTooLong(gstin);
  if (gstin.length < GSTIN_LENGTH) return 'For B2B invoices';
  const check = validateGstin(gstin);
  if (check.valid) return `${check.stateName} (${check.stateCode})`;
  return check.error || 'Invalid';
}

/** Finds or creates the bill's customer; choosing one also settles IGST or CGST + SGST. */
function PartyPickerView({ filterType = 'customer', onPicked, onLeave, keyTarget }: PartyPickerProps) {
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
  const removeButton = useRef<HTMLButtonElement>(null);
  // Whether the quick-create dialog closed by choosing the customer it made.
  const createdInDialog = useRef(false);
  // One creation per opening of the dialog: a second Enter makes nothing more.
  const creating = useRef(false);
  // After the chosen customer is removed, the search that takes its place gets the focus.
  const searchNext = useRef(false);
  useImperativeHandle(keyTarget, () => ({ focus: () => (removeButton.current ?? searchField.current)?.focus() }), []);
  useEffect(() => {
    if (customer || !searchNext.current) return;
    searchNext.current = false;
    searchField.current?.focus();
  }, [customer]);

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

  // Once the dialog has gone: on to the bill after a customer was made.
  const dialogGone = () => {
    if (createdInDialog.current) onPicked?.();
    createdInDialog.current = false;
  };

  // Leaving without a choice drops what was typed, so the picker is as it was
  // (empty, as a chosen customer shows as a card), and lets go of the focus
  // at once: a scan that follows must not type into the search.
  const leave = () => {
    newest(Promise.resolve(null), () => {});
    setSearch('');
    setResults([]);
    setPopupOpen(false);
    searchField.current?.blur();
    onLeave?.();
  };

  // Escape leaves the picker whether its list is open or not.
  const searchKey = (event: KeyboardEvent<HTMLDivElement> & { defaultMuiPrevented?: boolean }) => {
    if (event.key !== 'Escape' || event.nativeEvent.isComposing) return;
    event.defaultMuiPrevented = true;
    event.preventDefault();
    leave();
  };

  // Escape or Cancel: the dialog made nobody. It closes at once and the focus
  // moves in the same event, not once its fade has ended, so no key typed
  // meanwhile lands in it (its focus trap has let go once the close is drawn).
  const closeDialog = () => {
    flushSync(() => setDialogOpen(false));
    leave();
  };

  const clear = () => {
    searchNext.current = true;
    setCustomer(null);
    setIsInterstate(false);
    setSearch('');
  };

  const openCreate = (name: string) => {
    creating.current = false;
    setForm({ ...emptyForm(filterType), name });
    setPopupOpen(false);
    setDialogOpen(true);
  };

  // Once made, the customer stays made until the dialog is opened again: an
  // Enter that comes before the closed dialog is drawn finds nothing to do.
  const create = async () => {
    if (creating.current || form.name.trim() === '') return;
    creating.current = true;
    try {
      await createAndTake();
    } catch (failure) {
      creating.current = false;
      throw failure;
    }
  };

  const createAndTake = async () => {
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

  const dialogOpening = useOpening(dialogOpen);
  const typed = search.length >= 2;
  const rows: Row[] = results.length === 0 ? [CREATE_ROW] : results;
  const createLabel = `Create "${search}"`;
  const renderRow = ({ key, ...props }: HTMLAttributes<HTMLLIElement> & { key: Key }, row: Row) => (
    <li key={key} {...props}>
      {isCreateRow(row) ? (
        <Box sx={CREATE_SX}>
          <AddIcon fontSize="small" />
          {createLabel}
        </Box>
      ) : (
        <>
          <Box sx={{ flex: 1, minWidth: 0 }}>
            <Typography variant="body2">{row.name}</Typography>
            <Typography variant="caption" color="text.secondary">
              {row.mobile}
            </Typography>
          </Box>
          {row.gstin && (
            <Typography variant="caption" sx={{ fontFamily: 'monospace', ml: 1 }}>
              {row.gstin}
            </Typography>
          )}
        </>
      )}
    </li>
  );

  // A combobox: the arrows move through the rows, Enter takes the highlighted
  // one (or the only one), leaving the field closes the list, and Escape
  // leaves the picker.
  const finder = (
    <Stack direction="row" spacing={1}>
      <Autocomplete<Row, false, false, false>
        fullWidth
        size="small"
        options={rows}
        open={popupOpen && typed}
        onOpen={() => typed && setPopupOpen(true)}
        onClose={() => setPopupOpen(false)}
        openOnFocus
        inputValue={search}
        onInputChange={(_event, text, reason) => reason === 'input' && changeSearch(text)}
        onKeyDown={searchKey}
        value={null}
        onChange={(_event, row) => row && (isCreateRow(row) ? openCreate(search) : choose(row))}
        filterOptions={(all) => all}
        getOptionLabel={(row) => (isCreateRow(row) ? createLabel : row.name)}
        getOptionKey={(row) => (isCreateRow(row) ? 'create' : row.id)}
        groupBy={(row) => (isCreateRow(row) ? `No ${word.toLowerCase()} found` : '')}
        renderGroup={renderGroup}
        renderOption={renderRow}
        autoHighlight={rows.length === 1}
        clearOnBlur={false}
        handleHomeEndKeys={false}
        forcePopupIcon={false}
        slotProps={{ listbox: LISTBOX_PROPS, paper: PAPER_PROPS }}
        renderInput={(params) => (
          <TextField
            {...params}
            inputRef={searchField}
            placeholder={`${word} name or phone...`}
            slotProps={{
              input: { ...params.InputProps, startAdornment: SEARCH_ICON, endAdornment: SEARCH_KEY_CAP },
              htmlInput: { ...params.inputProps, 'aria-keyshortcuts': TILL_KEYS.customer },
            }}
          />
        )}
      />
      <IconButton aria-label={`New ${word}`} onClick={() => openCreate(search)} color="primary">
        <AddIcon />
      </IconButton>
    </Stack>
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
          <IconButton
            ref={removeButton}
            size="small"
            aria-label="Remove customer"
            aria-keyshortcuts={TILL_KEYS.customer}
            onClick={clear}
          >
            <CloseIcon fontSize="small" />
          </IconButton>
        </Card>
      ) : (
        finder
      )}
      <FormDialog
        key={dialogOpening}
        open={dialogOpen}
        title={`New ${word}`}
        maxWidth="xs"
        submitLabel="Create & Select"
        submitDisabled={form.name.trim() === '' || gstinTooLong(form.gstin) !== ''}
        onSubmit={() => void create()}
        enterSubmits
        onClose={closeDialog}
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
            onChange={(e) => setForm({ ...form, gstin: e.target.value.toUpperCase() })}
            error={gstinTooLong(form.gstin) !== ''}
            helperText={gstinHint(form.gstin)}
            slotProps={{ htmlInput: { style: { fontFamily: 'monospace', textTransform: 'uppercase' } } }}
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
