import { useEffect, useState } from 'react';
import { Alert, Box, Button, Dialog, DialogActions, DialogContent, DialogTitle, Grid, MenuItem, TextField } from '@mui/material';
import SaveIcon from '@mui/icons-material/Save';
import SendIcon from '@mui/icons-material/Send';
import { api, type Party, type Product, type PurchaseOrder } from '../../api';
import { failureText } from '../../api/failureText';
import { useAppSettings } from '../../contexts/AppSettingsContext';
import { useAuth } from '../../contexts/AuthContext';
import { LineItemsTable } from './LineItemsTable';
import { chosenLines, emptyOrderLine, lineTotals, orderForm, type OrderLine } from './purchaseFigures';
import { formChanged } from '../../widgets/formValues';
import { useDiscardQuestion } from '../../widgets/useDiscardQuestion';
import { DateField } from '../../widgets/DateField';

interface Props {
  open: boolean;
  onClose: () => void;
  onSaved: () => void;
  editOrder: PurchaseOrder | null;
}

export function PurchaseOrderForm({ open, onClose, onSaved, editOrder }: Props) {
  const { user } = useAuth();
  const { settings } = useAppSettings();
  const currency = settings.currency_symbol ?? '';
  const [vendors, setVendors] = useState<Party[]>([]);
  const [products, setProducts] = useState<Product[]>([]);
  const [vendor, setVendor] = useState('');
  const [notes, setNotes] = useState('');
  const [expectedDate, setExpectedDate] = useState('');
  const [lines, setLines] = useState<OrderLine[]>([emptyOrderLine()]);
  const [opened, setOpened] = useState(() => orderForm(null));
  const [saving, setSaving] = useState(false);
  const [failure, setFailure] = useState<string | null>(null);

  useEffect(() => {
    if (!open) return;
    const form = orderForm(editOrder);
    setOpened(form);
    setVendor(form.vendor);
    setNotes(form.notes);
    setExpectedDate(form.expectedDate);
    setLines(form.lines);
    setFailure(null);
    setSaving(false);
    api.parties.getAll(null, 'vendor').then(setVendors, (reason: unknown) =>
      setFailure(failureText(reason, 'The vendors could not be loaded.')),
    );
    api.products.getAll().then(setProducts, (reason: unknown) =>
      setFailure(failureText(reason, 'The products could not be loaded.')),
    );
  }, [open, editOrder]);

  const kept = chosenLines(lines);

  const save = (status: 'draft' | 'sent') => {
    if (kept.length === 0 || !user) return;
    const totals = lineTotals(lines, 'gst_amount');
    const record = {
      party_id: vendor ? Number(vendor) : null,
      user_id: user.id,
      notes: notes || null,
      expected_date: expectedDate || null,
      subtotal: totals.subtotal,
      tax_amount: totals.tax,
      total: totals.total,
      status,
      items: kept,
    };
    setSaving(true);
    setFailure(null);
    const request = editOrder ? api.purchaseOrders.update(editOrder.id, record) : api.purchaseOrders.create(record);
    request
      .then(() => {
        onSaved();
        onClose();
      })
      // The form stays open with everything typed.
      .catch((reason: unknown) => setFailure(failureText(reason, 'The purchase order could not be saved.')))
      .finally(() => setSaving(false));
  };

  const leave = useDiscardQuestion(open, formChanged(opened, { vendor, notes, expectedDate, lines }), onClose);

  // A vendor that is no longer listed still shows by its order's name.
  const missingVendor = vendor !== '' && !vendors.some((v) => String(v.id) === vendor);

  return (
    <>
      <Dialog open={open} onClose={leave.onDialogClose} maxWidth="lg" fullWidth>
        <DialogTitle>{editOrder ? 'Edit Purchase Order' : 'New Purchase Order'}</DialogTitle>
        <DialogContent>
          {failure && (
            <Alert severity="error" sx={{ mb: 2 }} onClose={() => setFailure(null)}>
              {failure}
            </Alert>
          )}
          <Grid container spacing={2} sx={{ pt: 1, mb: 2 }}>
            <Grid size={{ xs: 12, sm: 4 }}>
              <TextField
                select
                label="Vendor"
                fullWidth
                value={vendor}
                onChange={(e) => setVendor(e.target.value)}
                slotProps={{ select: { displayEmpty: true }, inputLabel: { shrink: true } }}
              >
                <MenuItem value="">Select vendor...</MenuItem>
                {missingVendor && <MenuItem value={vendor}>{editOrder?.party_name || `Vendor #${vendor}`}</MenuItem>}
                {vendors.map((v) => (
                  <MenuItem key={v.id} value={String(v.id)}>
                    {v.name}
                  </MenuItem>
                ))}
              </TextField>
            </Grid>
            <Grid size={{ xs: 12, sm: 3 }}>
              <DateField label="Expected Delivery Date" fullWidth value={expectedDate} onChange={setExpectedDate} />
            </Grid>
            <Grid size={{ xs: 12, sm: 5 }}>
              <TextField label="Notes" fullWidth value={notes} onChange={(e) => setNotes(e.target.value)} />
            </Grid>
          </Grid>
          <LineItemsTable
            lines={lines}
            products={products}
            taxKey="gst_amount"
            currency={currency}
            onChange={setLines}
            onAdd={() => setLines((current) => [...current, emptyOrderLine()])}
            keepOne
          />
        </DialogContent>
        <DialogActions sx={{ px: 3, pb: 2 }}>
          <Button onClick={leave.close}>Cancel</Button>
          <Box flexGrow={1} />
          <Button
            variant="outlined"
            startIcon={<SaveIcon />}
            disabled={saving || kept.length === 0}
            onClick={() => save('draft')}
          >
            Save as Draft
          </Button>
          <Button
            variant="contained"
            startIcon={<SendIcon />}
            disabled={saving || kept.length === 0 || vendor === ''}
            onClick={() => save('sent')}
          >
            Save &amp; Send
          </Button>
        </DialogActions>
      </Dialog>
      {leave.question}
    </>
  );
}
