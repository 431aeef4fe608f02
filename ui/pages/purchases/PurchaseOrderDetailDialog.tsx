import { useEffect, useRef, useState } from 'react';
import {
  Alert,
  Box,
  Button,
  Chip,
  Dialog,
  DialogActions,
  DialogContent,
  DialogTitle,
  Step,
  StepLabel,
  Stepper,
} from '@mui/material';
import ArrowForwardIcon from '@mui/icons-material/ArrowForward';
import BlockIcon from '@mui/icons-material/Block';
import PrintIcon from '@mui/icons-material/Print';
import ShoppingCartCheckoutIcon from '@mui/icons-material/ShoppingCartCheckout';
import type { PurchaseOrder } from '../../api';
import { failureText } from '../../api/failureText';
import { useAppSettings } from '../../contexts/AppSettingsContext';
import { money } from '../../lib/money';
import { PurchaseOrderDocument, printPurchaseOrder } from '../../printing/PurchaseOrderDocument';
import { ConfirmDialog } from '../../widgets/ConfirmDialog';
import { PURCHASE_ORDER_STEPS, capitalised, orderActions, receivedNote, statusColour } from './purchaseFigures';

export const RECEIVED_WITHOUT_STOCK =
  'Mark as received without adding stock? To add the goods to stock, use Convert to Purchase.';

/** The question before an order is booked as a purchase: which order, whose, how much, and what it does. */
export function conversionQuestion(order: Pick<PurchaseOrder, 'po_number' | 'party_name' | 'total'>, currency: string) {
  const vendor = order.party_name ? ` from ${order.party_name}` : '';
  return (
    `Convert ${order.po_number}${vendor} for ${money(currency, order.total)} into a purchase? ` +
    'Its goods are added to stock at the order prices and a purchase is recorded.'
  );
}

interface Props {
  open: boolean;
  onClose: () => void;
  order: PurchaseOrder | null;
  /** Settles when the change is stored; a refusal rejects with its text. */
  onUpdateStatus: (id: number, status: string) => Promise<void>;
  onConvertToPurchase: (id: number) => Promise<void>;
}

export function PurchaseOrderDetailDialog({ open, onClose, order, onUpdateStatus, onConvertToPurchase }: Props) {
  const { settings } = useAppSettings();
  const printable = useRef<HTMLDivElement>(null);
  const [busy, setBusy] = useState(false);
  const [failure, setFailure] = useState<string | null>(null);
  // Received books no stock and ends conversion, so it is asked first.
  const [askReceived, setAskReceived] = useState(false);
  // Converting books stock and cost in one step, so it is asked first too.
  const [askConvert, setAskConvert] = useState(false);

  useEffect(() => {
    if (open) setFailure(null);
    setAskReceived(false);
    setAskConvert(false);
  }, [open, order]);

  if (!order) return null;
  const actions = orderActions(order.status);
  const received = receivedNote(order);
  const step = (PURCHASE_ORDER_STEPS as readonly string[]).indexOf(order.status);

  const run = (action: Promise<void>) => {
    setBusy(true);
    setFailure(null);
    action
      .catch((reason: unknown) => setFailure(failureText(reason, 'The purchase order could not be changed.')))
      .finally(() => setBusy(false));
  };

  return (
    <Dialog open={open} onClose={onClose} maxWidth="md" fullWidth>
      <DialogTitle sx={{ display: 'flex', alignItems: 'center', gap: 1.5 }}>
        Purchase Order — {order.po_number}
        <Chip size="small" label={order.status.toUpperCase()} color={statusColour(order.status)} />
      </DialogTitle>
      <DialogContent>
        {failure && (
          <Alert severity="error" sx={{ mb: 2 }} onClose={() => setFailure(null)}>
            {failure}
          </Alert>
        )}
        {received && (
          <Alert severity={order.converted_purchase_number ? 'success' : 'info'} sx={{ mb: 2 }}>
            {received}
          </Alert>
        )}
        {order.status !== 'cancelled' && (
          <Stepper activeStep={step} alternativeLabel sx={{ mb: 3 }}>
            {PURCHASE_ORDER_STEPS.map((s, i) => (
              <Step key={s} completed={i < step}>
                <StepLabel>{capitalised(s)}</StepLabel>
              </Step>
            ))}
          </Stepper>
        )}
        <Box sx={{ border: 1, borderColor: 'divider', borderRadius: 1, p: 2 }}>
          <PurchaseOrderDocument
            ref={printable}
            order={order}
            business={{
              name: settings.business_name ?? '',
              address: settings.business_address ?? '',
              gstin: settings.business_gstin ?? '',
            }}
            currency={settings.currency_symbol ?? ''}
          />
        </Box>
      </DialogContent>
      <DialogActions sx={{ px: 3, pb: 2, flexWrap: 'wrap', gap: 1 }}>
        {actions.cancel && (
          <Button
            color="error"
            startIcon={<BlockIcon />}
            disabled={busy}
            onClick={() => run(onUpdateStatus(order.id, 'cancelled'))}
          >
            Cancel PO
          </Button>
        )}
        <Box flexGrow={1} />
        <Button onClick={onClose}>Close</Button>
        <Button
          startIcon={<PrintIcon />}
          onClick={() => printable.current && printPurchaseOrder(printable.current, order.po_number)}
        >
          Print PO
        </Button>
        {actions.advance && (
          <Button
            variant="outlined"
            endIcon={<ArrowForwardIcon />}
            disabled={busy}
            onClick={() =>
              actions.advance === 'received' ? setAskReceived(true) : run(onUpdateStatus(order.id, actions.advance!))
            }
          >
            Mark as {capitalised(actions.advance)}
          </Button>
        )}
        {actions.convert && (
          <Button
            variant="contained"
            color="success"
            startIcon={<ShoppingCartCheckoutIcon />}
            disabled={busy}
            onClick={() => setAskConvert(true)}
          >
            Convert to Purchase
          </Button>
        )}
      </DialogActions>
      <ConfirmDialog
        open={askReceived}
        title="Mark as Received"
        message={RECEIVED_WITHOUT_STOCK}
        confirmLabel="Mark as Received"
        confirmColor="warning"
        onCancel={() => setAskReceived(false)}
        onConfirm={() => {
          setAskReceived(false);
          run(onUpdateStatus(order.id, 'received'));
        }}
      />
      <ConfirmDialog
        open={askConvert}
        title="Convert to Purchase"
        message={conversionQuestion(order, settings.currency_symbol ?? '')}
        confirmLabel="Convert to Purchase"
        confirmColor="success"
        onCancel={() => setAskConvert(false)}
        onConfirm={() => {
          setAskConvert(false);
          run(onConvertToPurchase(order.id));
        }}
      />
    </Dialog>
  );
}
