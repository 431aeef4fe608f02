import { useEffect, useState } from 'react';
import {
  Alert,
  Box,
  Button,
  Checkbox,
  Dialog,
  DialogActions,
  DialogContent,
  DialogTitle,
  MenuItem,
  Table,
  TableBody,
  TableCell,
  TableHead,
  TableRow,
  TextField,
  Typography,
} from '@mui/material';
import { api, type PurchaseDetail, type PurchaseSummary } from '../../api';
import { failureText } from '../../api/failureText';
import { useAppSettings } from '../../contexts/AppSettingsContext';
import { useAuth } from '../../contexts/AuthContext';
import { amountText, money } from '../../lib/money';
import { quantityBoxWidth, quantityText } from '../../lib/quantity';
import { NumberField } from './NumberField';
import {
  purchaseOption,
  returnAmount,
  returnFigures,
  returnItems,
  returnQuantity,
  type ReturnLine,
} from './purchaseFigures';
import { WizardSteps } from '../../widgets/WizardSteps';

const STEPS = ['Select Purchase', 'Select Items', 'Reason & Confirm'];
const mono = { fontFamily: "'Roboto Mono', monospace" };

interface Props {
  open: boolean;
  onClose: () => void;
  onSaved: () => void;
}

export function PurchaseReturnWizard({ open, onClose, onSaved }: Props) {
  const { user } = useAuth();
  const { settings } = useAppSettings();
  const currency = settings.currency_symbol ?? '';
  const [step, setStep] = useState(0);
  const [purchases, setPurchases] = useState<PurchaseSummary[]>([]);
  const [chosen, setChosen] = useState('');
  const [purchase, setPurchase] = useState<PurchaseDetail | null>(null);
  const [lines, setLines] = useState<ReturnLine[]>([]);
  const [reason, setReason] = useState('');
  const [busy, setBusy] = useState(false);
  const [failure, setFailure] = useState<string | null>(null);

  useEffect(() => {
    if (!open) return;
    setStep(0);
    setChosen('');
    setPurchase(null);
    setLines([]);
    setReason('');
    setFailure(null);
    setBusy(false);
    api.purchases
      .getAll()
      .then(setPurchases, (r: unknown) => setFailure(failureText(r, 'The purchases could not be loaded.')));
  }, [open]);

  const figures = returnFigures(lines);
  
  const loadPurchase = () => {
    setFailure(null);
    api.purchases.getById(Number(chosen)).then(
      (detail) => {
        if (!detail) {
          setFailure('The purchase could not be found.');
          return;
        }
        setPurchase(detail);
        setLines(
          (detail.items ?? []).map((item) => ({
            product_id: item.product_id,
            product_name: item.product_name,
            hsn_code: item.hsn_code ?? '',
            quantity: item.quantity,
            unit_price: item.unit_price,
            gst_rate: item.gst_rate,
            selected: false,
            return_qty: item.quantity,
          })),
        );
        setStep(1);
      },
      (r: unknown) => setFailure(failureText(r, 'The purchase could not be loaded.')),
    );
  };

  const setLine = (index: number, change: Partial<ReturnLine>) =>
    setLines((current) => current.map((line, i) => (i === index ? { ...line, ...change } : line)));

  const submit = () => {
    if (!user || !purchase) return;
    const items = returnItems(lines);
    if (items.length === 0) return;
    setBusy(true);
    setFailure(null);
    api.purchaseReturns
      .create(purchase.id, user.id, reason || null, items)
      .then(() => {
        onSaved();
        onClose();
      })
      // A refusal (an over-return) stays on this step with everything entered.
      .catch((r: unknown) => setFailure(failureText(r, 'The return could not be recorded.')))
      .finally(() => setBusy(false));
  };

  return (
    <Dialog open={open} onClose={onClose} maxWidth="md" fullWidth>
      <DialogTitle>New Purchase Return (Debit Note)</DialogTitle>
      <DialogContent>
        <WizardSteps steps={STEPS} active={step} sx={{ mb: 3, mt: 1 }} />
        {failure && (
          <Alert severity="error" sx={{ mb: 2 }} onClose={() => setFailure(null)}>
            {failure}
          </Alert>
        )}

        {step === 0 && (
          <TextField
            select
            label="Select Purchase"
            fullWidth
            value={chosen}
            onChange={(e) => setChosen(e.target.value)}
            slotProps={{ select: { displayEmpty: true }, inputLabel: { shrink: true } }}
          >
            <MenuItem value="">Choose a purchase...</MenuItem>
            {purchases.map((p) => (
              <MenuItem key={p.id} value={String(p.id)}>
                {purchaseOption(p, currency)}
              </MenuItem>
            ))}
          </TextField>
        )}

        {step === 1 && purchase && (
          <>
            <Alert severity="info" sx={{ mb: 2 }}>
              Select items to return from purchase {purchase.purchase_number}. Stock will be adjusted automatically.
            </Alert>
            <Table size="small">
              <TableHead>
                <TableRow>
                  <TableCell padding="checkbox" />
                  <TableCell>Item</TableCell>
                  <TableCell>Purchased Qty</TableCell>
                  <TableCell>Return Qty</TableCell>
                  <TableCell align="right">Rate ({currency})</TableCell>
                  <TableCell align="right">Amount ({currency})</TableCell>
                </TableRow>
              </TableHead>
              <TableBody>
                {lines.map((line, i) => (
                  <TableRow key={i} hover selected={line.selected}>
                    <TableCell padding="checkbox">
                      <Checkbox
                        checked={line.selected}
                        onChange={(e) => setLine(i, { selected: e.target.checked })}
                        slotProps={{ input: { 'aria-label': `Return ${line.product_name}` } }}
                      />
                    </TableCell>
                    <TableCell>{line.product_name}</TableCell>
                    <TableCell>{quantityText(line.quantity)}</TableCell>
                    <TableCell>
                      <NumberField
                        size="small"
                        disabled={!line.selected}
                        value={line.return_qty}
                        onValue={(text) => setLine(i, { return_qty: returnQuantity(text, line.quantity) })}
                        slotProps={{
                          htmlInput: {
                            style: { width: quantityBoxWidth(line.quantity) },
                            min: 0,
                            max: line.quantity,
                            step: 1,
                            'aria-label': `Return quantity of ${line.product_name}`,
                          },
                        }}
                      />
                    </TableCell>
                    <TableCell align="right" sx={mono}>
                      {amountText(line.unit_price)}
                    </TableCell>
                    <TableCell align="right" sx={mono}>
                      {line.selected ? amountText(returnAmount(line)) : '—'}
                    </TableCell>
                  </TableRow>
                ))}
              </TableBody>
            </Table>
          </>
        )}

        {step === 2 && (
          <>
            <Alert severity="warning" sx={{ mb: 2 }}>
              Returning {figures.count} item(s) totalling {money(currency, figures.total)}
            </Alert>
            <Box data-testid="return-figures" sx={{ mb: 2 }}>
              <Typography>
                Subtotal: <b>{money(currency, figures.subtotal)}</b>
              </Typography>
              <Typography>
                Tax: <b>{money(currency, figures.tax)}</b>
              </Typography>
              <Typography variant="h6" fontWeight={700}>
                Return Total: {money(currency, figures.total)}
              </Typography>
            </Box>
            <TextField
              label="Reason for return"
              fullWidth
              multiline
              rows={2}
              value={reason}
              onChange={(e) => setReason(e.target.value)}
            />
          </>
        )}
      </DialogContent>
      <DialogActions sx={{ px: 3, pb: 2 }}>
        <Button onClick={onClose}>Cancel</Button>
        <Box flexGrow={1} />
        {step > 0 && <Button onClick={() => setStep(step - 1)}>Back</Button>}
        {step === 0 && (
          <Button variant="contained" disabled={chosen === ''} onClick={loadPurchase}>
            Next: Select Items
          </Button>
        )}
        {step === 1 && (
          <Button variant="contained" disabled={figures.count === 0} onClick={() => setStep(2)}>
            Next: Add Reason
          </Button>
        )}
        {step === 2 && (
          <Button variant="contained" color="warning" disabled={busy} onClick={submit}>
            Process Return
          </Button>
        )}
      </DialogActions>
    </Dialog>
  );
}
