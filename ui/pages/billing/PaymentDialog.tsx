import { useEffect, useRef, useState, type KeyboardEvent } from 'react';
import {
  Alert,
  Box,
  Button,
  CircularProgress,
  Dialog,
  DialogActions,
  DialogContent,
  DialogTitle,
  Divider,
  Stack,
  TextField,
  ToggleButton,
  ToggleButtonGroup,
  Typography,
} from '@mui/material';
import CreditCardIcon from '@mui/icons-material/CreditCard';
import MoreHorizIcon from '@mui/icons-material/MoreHoriz';
import PaymentsIcon from '@mui/icons-material/Payments';
import QrCode2Icon from '@mui/icons-material/QrCode2';
import { api } from '../../api';
import { refusalOf } from '../../api/refusal';
import { useAppSettings } from '../../contexts/AppSettingsContext';
import { useAuth } from '../../contexts/AuthContext';
import { useCartActions, useCartWhile } from '../../contexts/CartContext';
import { NOT_READ_YET, refusalMessage } from '../../contexts/tillBill';
import { money, wholeMoney } from '../../lib/money';
import {
  buildCreateSale,
  completionOf,
  paymentValid,
  quickTenderAmounts,
  type PaymentMethod,
  type SaleCompletion,
} from './billing';

export interface PaymentDialogProps {
  open: boolean;
  onClose: () => void;
  onComplete: (completion: SaleCompletion) => void;
}

/** A failure's own text, or the dialog's sentence when it carries none. */
export function failureText(failure: unknown): string {
  if (typeof failure === 'string' && failure !== '') return failure;
  if (failure instanceof Error && failure.message) return failure.message;
  return 'Failed to complete sale';
}

export function PaymentDialog({ open, onClose, onComplete }: PaymentDialogProps) {
  const { settings, gstEnabled } = useAppSettings();
  const { user } = useAuth();
  // Closed, it is not drawn again for each scan.
  const cart = useCartWhile(open);
  const { getCart } = useCartActions();
  const currency = settings.currency_symbol ?? '';
  const [method, setMethod] = useState<PaymentMethod>('cash');
  const [tendered, setTendered] = useState('');
  const [submitting, setSubmitting] = useState(false);
  const [error, setError] = useState<string | null>(null);
  // The sale was refused: the dialog says why and offers nothing more to pay.
  const [refused, setRefused] = useState<string | null>(null);
  const [shownOpen, setShownOpen] = useState(open);
  if (open !== shownOpen) {
    setShownOpen(open);
    if (open) setRefused(null);
  }
  // What was chosen and typed belongs to one bill: another bill's payment starts afresh.
  const [typedFor, setTypedFor] = useState<string | null>(null);
  if (open && typedFor !== cart.billKey) {
    setTypedFor(cart.billKey);
    setMethod('cash');
    setTendered('');
    setError(null);
  }
  const completeButton = useRef<HTMLButtonElement>(null);
  const tenderedField = useRef<HTMLInputElement>(null);
  // Counts the choices of a method without fields; each sends the focus on to "Complete Sale".
  const [methodChosen, setMethodChosen] = useState(0);

  // After the render that enables the button, so a choice made from an unpayable
  // cash amount still lands there. Cash has its own field, which takes the focus.
  useEffect(() => {
    if (methodChosen > 0) completeButton.current?.focus();
  }, [methodChosen]);

  const chooseMethod = (next: PaymentMethod | null) => {
    const chosen = next ?? method;
    setMethod(chosen);
    if (chosen !== 'cash') setMethodChosen((n) => n + 1);
  };

  const total = cart.grandTotal;
  const lines = cart.itemCount;
  const valid = paymentValid(method, tendered, total);
  const tenderedValue = Number(tendered);
  const showChange = method === 'cash' && tendered.trim() !== '' && tenderedValue >= total;

  const complete = async () => {
    if (!user || lines === 0) return;
    setSubmitting(true);
    setError(null);
    // A change still on its way is written first: the sale names the revision that write left.
    await getCart().billSaved();
    const kept = getCart().keptNow();
    const bill = { ...getCart(), tableRevision: kept.tableRevision, counterRevision: kept.counterRevision };
    try {
      if (!kept.loaded) {
        setRefused(NOT_READ_YET);
        return;
      }
      const created = await api.sales.create(buildCreateSale(bill, user.id, method, gstEnabled));
      onComplete(completionOf(created, method, tendered, bill.grandTotal));
    } catch (failure) {
      const refusal = refusalOf(failure);
      if (!refusal) {
        setError(failureText(failure));
        return;
      }
      // The bill changed or ended at another till: nothing was charged, and the bill is read again.
      const why = { reason: refusal.reason, invoiceNumber: refusal.invoiceNumber };
      setRefused(`${refusalMessage(why, bill.tableLabel)}. Nothing was charged here.`);
      bill.saleRefused(why);
    } finally {
      setSubmitting(false);
    }
  };

  // Enter completes a valid payment, unless it is pressing a button of the dialog.
  const enterKey = (event: KeyboardEvent) => {
    if (event.key !== 'Enter' || (event.target as HTMLElement).closest('button')) return;
    event.preventDefault();
    if (!submitting && refused === null && valid && lines > 0) void complete();
  };

  return (
    <Dialog
      open={open}
      onClose={submitting ? undefined : onClose}
      onKeyDown={enterKey}
      maxWidth="xs"
      fullWidth
      // Opened again while still fading out, the dialog keeps its fields, whose
      // autoFocus acted only when first drawn: the amount takes the focus anew.
      slotProps={{ transition: { onEntering: () => tenderedField.current?.focus() } }}
    >
      <DialogTitle>Payment</DialogTitle>
      {refused !== null ? (
        <>
          <DialogContent>
            <Alert severity="error" data-testid="sale-refused">
              {refused}
            </Alert>
          </DialogContent>
          <DialogActions sx={{ px: 3, pb: 2 }}>
            <Button autoFocus onClick={onClose}>
              Close
            </Button>
          </DialogActions>
        </>
      ) : (
        <>
      <DialogContent>
        {error && (
          <Alert severity="error" sx={{ mb: 2 }}>
            {error}
          </Alert>
        )}
        <Box textAlign="center" sx={{ mb: 2 }}>
          <Typography variant="h3" fontWeight={700} color="primary" sx={{ fontFamily: 'monospace' }}>
            {money(currency, total)}
          </Typography>
          <Typography variant="body2" color="text.secondary">
            {lines} {lines === 1 ? 'item' : 'items'}
          </Typography>
        </Box>
        <Divider sx={{ mb: 2 }} />
        <Typography variant="subtitle2" gutterBottom>
          Payment Method
        </Typography>
        <ToggleButtonGroup
          exclusive
          fullWidth
          color="primary"
          value={method}
          onChange={(_e, next: PaymentMethod | null) => chooseMethod(next)}
          sx={{ mb: 2, '& .MuiToggleButton-root': { gap: 0.75 } }}
        >
          <ToggleButton value="cash">
            <PaymentsIcon fontSize="small" /> Cash
          </ToggleButton>
          <ToggleButton value="card">
            <CreditCardIcon fontSize="small" /> Card
          </ToggleButton>
          <ToggleButton value="upi">
            <QrCode2Icon fontSize="small" /> UPI
          </ToggleButton>
          <ToggleButton value="other">
            <MoreHorizIcon fontSize="small" /> Other
          </ToggleButton>
        </ToggleButtonGroup>
        {method === 'cash' && (
          <Stack spacing={1.5}>
            <TextField
              label="Amount Tendered"
              type="number"
              fullWidth
              autoFocus
              inputRef={tenderedField}
              placeholder={total.toFixed(2)}
              value={tendered}
              onChange={(e) => setTendered(e.target.value)}
              // Selected, so an amount kept from before is replaced by typing.
              onFocus={(e) => e.target.select()}
              slotProps={{ htmlInput: { min: 0 } }}
            />
            {showChange && (
              <Box
                data-testid="change-box"
                sx={{
                  bgcolor: 'success.main',
                  color: '#ffffff',
                  borderRadius: 1,
                  p: 1.5,
                  display: 'flex',
                  justifyContent: 'space-between',
                }}
              >
                <Typography fontWeight={600}>Change</Typography>
                <Typography fontWeight={700} sx={{ fontFamily: 'monospace' }}>
                  {money(currency, Math.max(0, tenderedValue - total))}
                </Typography>
              </Box>
            )}
            <Stack direction="row" spacing={1}>
              {quickTenderAmounts(total).map((amount) => (
                <Button key={amount} variant="outlined" size="small" onClick={() => setTendered(String(amount))}>
                  {wholeMoney(currency, amount)}
                </Button>
              ))}
            </Stack>
          </Stack>
        )}
      </DialogContent>
      <DialogActions sx={{ px: 3, pb: 2 }}>
        <Button onClick={onClose} disabled={submitting}>
          Cancel
        </Button>
        <Button
          ref={completeButton}
          variant="contained"
          color="secondary"
          size="large"
          sx={{ minWidth: 150 }}
          disabled={submitting || !valid || lines === 0}
          onClick={() => void complete()}
        >
          {submitting ? <CircularProgress size={24} color="inherit" /> : 'Complete Sale'}
        </Button>
      </DialogActions>
        </>
      )}
    </Dialog>
  );
}
