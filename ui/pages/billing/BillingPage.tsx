import { startTransition, useCallback, useEffect, useMemo, useRef, useState } from 'react';
import { useNavigate } from 'react-router-dom';
import { Alert, Box, Paper, Snackbar, Stack } from '@mui/material';
import { api, type HeldBill, type Product } from '../../api';
import { failureText } from '../../api/failureText';
import { useAppSettings } from '../../contexts/AppSettingsContext';
import { useAuth } from '../../contexts/AuthContext';
import { useCartActions, useCartCustomer, useCartTableId, useTillMessages } from '../../contexts/CartContext';
import { billDiscountRefusal } from '../../contexts/billDiscount';
import { NOT_READ_YET } from '../../contexts/tillBill';
import type { ReceiptData, SalesInvoiceData } from '../../printing/documents';
import { InvoiceDialog } from '../../printing/InvoiceDialog';
import { ReceiptDialog } from '../../printing/ReceiptDialog';
import { ConfirmDialog } from '../../widgets/ConfirmDialog';
import { ErrorSnackbar } from '../../widgets/ErrorSnackbar';
import { useNewestOnly } from '../../widgets/useNewestOnly';
import { COUNTER_ADDRESS, orderAddress } from '../../lib/orderAddress';
import {
  buildReceiptData,
  buildSalesInvoiceData,
  canBill,
  clearQuestion,
  customerIsInterstate,
  lineFromProduct,
  lineRefusal,
  type SaleCompletion,
} from './billing';
import { CartPanel } from './CartPanel';
import { HeldBillsDialog, HeldBillsStrip, HoldBillDialog, useHeldBillDelete } from './HeldBills';
import { buildCodeIndex, type CodeIndex } from './codeIndex';
import { closeToField, useOpening } from './entryFocus';
import { ItemCodeEntry } from './ItemCodeEntry';
import type { PartyPickerHandle } from './PartyPicker';
import { PaymentDialog } from './PaymentDialog';
import { ProductGrid } from './ProductGrid';
import { TableNotices } from './TableNotices';
import { useTillKeys } from './tillKeys';

/** What F6 says at a table, where nothing is held. */
export const TABLE_HOLD_HINT = "A table's order stays on its table: Hold is for counter bills";

export function BillingPage() {
  const { settings, gstEnabled } = useAppSettings();
  const { user } = useAuth();
  // Not the whole cart: the screen is not drawn again for each new line.
  const { addItem, setPriceIncludesGst, setAutoRoundOff, setIsInterstate, getCart } = useCartActions();
  const customer = useCartCustomer();
  const tableId = useCartTableId();
  const navigate = useNavigate();
  const [heldBills, setHeldBills] = useState<HeldBill[]>([]);
  const [holdOpen, setHoldOpen] = useState(false);
  const [heldListOpen, setHeldListOpen] = useState(false);
  const [paymentOpen, setPaymentOpen] = useState(false);
  const [receipt, setReceipt] = useState<ReceiptData | null>(null);
  const [invoice, setInvoice] = useState<SalesInvoiceData | null>(null);
  const [receiptOpen, setReceiptOpen] = useState(false);
  const [invoiceOpen, setInvoiceOpen] = useState(false);
  const [heldMessage, setHeldMessage] = useState(false);
  const [hint, setHint] = useState<string | null>(null);
  const [resumeFailure, setResumeFailure] = useState<string | null>(null);
  const newestHeld = useNewestOnly();
  const codeField = useRef<HTMLInputElement>(null);
  // The code field is drawn first and the rest of the screen right after, in
  // a render that a scan interrupts: the first scan never waits for the grid,
  // the cart or the dialogs to be drawn.
  const [restShown, setRestShown] = useState(false);
  useEffect(() => startTransition(() => setRestShown(true)), []);

  // The code field takes the focus in the event that asks for it, never in a
  // timer: keys typed meanwhile would land elsewhere first.
  const focusEntry = useCallback(() => codeField.current?.focus(), []);
  // A dialog of the till closes, and the code field has the focus, in one event.
  const closeToEntry = useCallback((close: () => void) => closeToField(close, codeField.current), []);
  const [codeIndex, setCodeIndex] = useState<CodeIndex | null>(null);
  const indexCatalogue = useCallback((products: Product[]) => setCodeIndex(buildCodeIndex(products)), []);

  const loadHeld = useCallback(() => newestHeld(api.heldBills.getAll(), setHeldBills), [newestHeld]);
  // Again whenever another bill is shown, once the bill just left is written, and after each refusal.
  const { reading, failure: readFailure, refusals } = useTillMessages();
  const billRead = !reading && readFailure === null;
  useEffect(() => {
    void getCart().billSaved().then(loadHeld);
  }, [loadHeld, getCart, tableId, refusals]);
  // The list shows what the back end holds now: another till may have held or resumed a bill.
  const openHeldList = useCallback(() => {
    loadHeld();
    setHeldListOpen(true);
  }, [loadHeld]);

  useEffect(() => {
    setPriceIncludesGst(settings.price_includes_gst === 'true');
    setAutoRoundOff(settings.auto_round_off !== 'false');
    setIsInterstate(customerIsInterstate(customer, settings));
  }, [settings, customer, setPriceIncludesGst, setAutoRoundOff, setIsInterstate]);

  // One stock check and one cart change for the whole typed quantity; a line
  // the back end would refuse is refused here, with its message.
  const addProductToBill = useCallback(
    (product: Product, quantity = 1): string | void => {
      if (!canBill(product)) return;
      const refusal = lineRefusal(getCart().items, product, quantity);
      if (refusal) return refusal;
      addItem(lineFromProduct(product), quantity);
    },
    [addItem, getCart],
  );
  const addOne = useCallback(
    (product: Product) => {
      addProductToBill(product, 1);
      focusEntry();
    },
    [addProductToBill, focusEntry],
  );

  // The open table's own kept bill is the cart itself, so it is not offered here.
  const shownHeld = useMemo(
    () => heldBills.filter((bill) => bill.table_id === null || bill.table_id !== tableId),
    [heldBills, tableId],
  );


  // The handlers below read the bill as it is when they run.

  // Nothing is charged before the bill's kept state is read: the sale charges the kept bill whole.
  // The changes made so far are written first, and the sale names the revision they left.
  // A refused discount (above the bill, or not an amount) stops the charge until it is corrected.
  const checkout = useCallback(() => {
    const bill = getCart();
    if (bill.items.length === 0 || billDiscountRefusal(bill) !== null) return;
    if (!bill.billLoaded) {
      setHint(NOT_READ_YET);
      return;
    }
    void bill.billSaved().then(() => {
      if (getCart().keptNow().loaded) setPaymentOpen(true);
    });
  }, [getCart]);
  const askHold = useCallback(() => {
    const bill = getCart();
    if (bill.items.length === 0) return;
    if (bill.billLoaded) setHoldOpen(true);
    else setHint(NOT_READ_YET);
  }, [getCart]);
  // A table's order is kept for its table as it is: holding it would take it off the table.
  const holdKey = useCallback(() => {
    if (getCart().tableId !== null) setHint(TABLE_HOLD_HINT);
    else askHold();
  }, [getCart, askHold]);

  // Clear asks first, naming what goes. The bill asked about is remembered, so
  // only that bill is cleared, and the question keeps its text while it fades.
  const [clearAsked, setClearAsked] = useState<{ billKey: string; question: string } | null>(null);
  const [clearOpen, setClearOpen] = useState(false);
  const askClear = useCallback(() => {
    const bill = getCart();
    if (bill.items.length === 0) return;
    setClearAsked({ billKey: bill.billKey, question: clearQuestion(bill.items.length, bill.tableLabel) });
    setClearOpen(true);
  }, [getCart]);
  const answerClear = useCallback(
    (confirmed: boolean) =>
      closeToEntry(() => {
        setClearOpen(false);
        const bill = getCart();
        if (confirmed && bill.billKey === clearAsked?.billKey) bill.clearCart();
      }),
    [getCart, clearAsked, closeToEntry],
  );

  const customerPicker = useRef<PartyPickerHandle>(null);
  const discountField = useRef<HTMLInputElement>(null);
  useTillKeys({
    customer: () => customerPicker.current?.focus(),
    clear: askClear,
    hold: holdKey,
    heldBills: openHeldList,
    discount: () => {
      discountField.current?.focus();
      discountField.current?.select();
    },
    charge: checkout,
  });


  // One hold at a time, and only of a bill with lines: a second Enter while the
  // first is on its way, or while the dialog fades out, holds nothing more.
  const holding = useRef(false);
  // The counter's kept bill becomes a held bill in one step in the back end.
  const hold = useCallback(
    async (label: string) => {
      const bill = getCart();
      if (!user || holding.current || bill.items.length === 0) return;
      holding.current = true;
      try {
        await bill.holdCounter(label || `Bill #${Date.now()}`);
        closeToEntry(() => setHoldOpen(false));
        setHeldMessage(true);
      } catch (failure) {
        setHoldOpen(false);
        setResumeFailure(`The bill could not be held: ${failureText(failure, 'unknown error')}`);
      } finally {
        holding.current = false;
        loadHeld();
      }
    },
    [user, loadHeld, getCart, closeToEntry],
  );

  // A held bill becomes the counter's bill in one step in the back end, which
  // parks the counter's own bill first and gives a bill to one till only.
  // A table's kept bill is taken up at its table, where it stays that table's;
  // any other is taken up at the counter, and a table open now keeps its order.
  const resuming = useRef(false);
  const resume = useCallback(
    async (held: HeldBill) => {
      if (held.table_id !== null) {
        setHeldListOpen(false);
        navigate(orderAddress({ id: held.table_id, name: held.label }));
        return;
      }
      if (!user || resuming.current) return;
      resuming.current = true;
      try {
        const atTable = getCart().tableId !== null;
        const failure = await getCart().resumeHeld(held);
        if (failure !== null) {
          setResumeFailure(failure);
          return;
        }
        closeToEntry(() => setHeldListOpen(false));
        if (atTable) navigate(COUNTER_ADDRESS);
      } finally {
        resuming.current = false;
        loadHeld();
      }
    },
    [user, navigate, loadHeld, getCart, closeToEntry],
  );

  // After the writes in flight, so a table left a moment ago cannot write its bill back.
  const remove = useCallback(
    async (held: HeldBill) => {
      await getCart().billSaved();
      await api.heldBills.delete(held.id);
      loadHeld();
    },
    [loadHeld, getCart],
  );
  // Confirmed from a chip, the focus goes back to the entry; from the list, it stays in the list.
  const afterDelete = useCallback(() => {
    if (!heldListOpen) focusEntry();
  }, [heldListOpen, focusEntry]);
  const { askDelete, deleteViews } = useHeldBillDelete(remove, afterDelete);

  const completeSale = useCallback(
    (completion: SaleCompletion) => {
      const bill = getCart();
      setReceipt(buildReceiptData(bill, completion, settings, gstEnabled));
      setInvoice(buildSalesInvoiceData(bill, completion, settings, gstEnabled));
      setPaymentOpen(false);
      bill.billCharged();
      setReceiptOpen(true);
      loadHeld();
    },
    [settings, gstEnabled, loadHeld, getCart],
  );

  const heldStrip = useMemo(
    () => (
      <HeldBillsStrip
        bills={shownHeld}
        onOpenList={openHeldList}
        onResume={(bill) => void resume(bill)}
        onDelete={askDelete}
      />
    ),
    [shownHeld, resume, askDelete, openHeldList],
  );

  // Each opening draws its dialog anew (see useOpening). Not the payment's: it
  // keeps what was typed for its bill when it is opened again.
  const holdOpening = useOpening(holdOpen);
  const heldListOpening = useOpening(heldListOpen);
  const clearOpening = useOpening(clearOpen);
  const dialogs = useMemo(
    () => (
      <>
        <HoldBillDialog
          key={`hold-${holdOpening}`}
          open={holdOpen}
          defaultLabel={`Bill #${heldBills.length + 1}`}
          onClose={() => closeToEntry(() => setHoldOpen(false))}
          onHold={(label) => void hold(label)}
        />
        <HeldBillsDialog
          key={`held-${heldListOpening}`}
          open={heldListOpen}
          bills={shownHeld}
          onClose={() => closeToEntry(() => setHeldListOpen(false))}
          onResume={(bill) => void resume(bill)}
          onDelete={askDelete}
        />
        {deleteViews}
        <ConfirmDialog
          key={`clear-${clearOpening}`}
          open={clearOpen}
          title="Clear Bill"
          message={clearAsked?.question ?? ''}
          confirmLabel="Clear"
          confirmColor="error"
          confirmFocused
          restoreFocus={false}
          onConfirm={() => answerClear(true)}
          onCancel={() => answerClear(false)}
        />
        <PaymentDialog open={paymentOpen} onClose={() => setPaymentOpen(false)} onComplete={completeSale} />
        <ReceiptDialog
          afterSale
          open={receiptOpen}
          onClose={() => closeToEntry(() => setReceiptOpen(false))}
          data={receipt}
          onPrintInvoice={() => {
            setReceiptOpen(false);
            setInvoiceOpen(true);
          }}
        />
        <InvoiceDialog
          open={invoiceOpen}
          onClose={() => closeToEntry(() => setInvoiceOpen(false))}
          type="sales"
          salesData={invoice}
        />
        <Snackbar
          open={hint !== null}
          autoHideDuration={4000}
          onClose={() => setHint(null)}
          anchorOrigin={{ vertical: 'bottom', horizontal: 'center' }}
        >
          <Alert severity="info" variant="filled" onClose={() => setHint(null)}>
            {hint}
          </Alert>
        </Snackbar>
        <ErrorSnackbar message={resumeFailure} onClose={() => setResumeFailure(null)} />
        <Snackbar
          open={heldMessage}
          autoHideDuration={4000}
          onClose={() => setHeldMessage(false)}
          anchorOrigin={{ vertical: 'bottom', horizontal: 'center' }}
        >
          <Alert severity="success" variant="filled" onClose={() => setHeldMessage(false)}>
            Bill held successfully
          </Alert>
        </Snackbar>
      </>
    ),
    [
      holdOpen,
      holdOpening,
      heldListOpening,
      clearOpening,
      clearOpen,
      clearAsked,
      answerClear,
      heldListOpen,
      paymentOpen,
      receiptOpen,
      invoiceOpen,
      heldMessage,
      hint,
      resumeFailure,
      receipt,
      invoice,
      heldBills.length,
      shownHeld,
      hold,
      resume,
      askDelete,
      deleteViews,
      completeSale,
      closeToEntry,
    ],
  );

  // The row is a layout and paint boundary (`contain: strict`), and so are the
  // code field, the product grid and the cart inside it: a scan lays out this
  // row at most and repaints what changed. The columns are not boundaries of
  // their own: a scan changes both, and WebKit lays out the whole window when
  // two boundaries that do not contain one another need layout at once.
  return (
    <Box sx={{ display: 'flex', gap: 2, height: 'calc(100vh - 112px)', minHeight: 480, contain: 'strict' }}>
      <Stack spacing={1.5} sx={{ flex: 1, minWidth: 0 }}>
        <Paper variant="outlined" sx={{ p: 1.5 }}>
          <ItemCodeEntry onProductSelect={addProductToBill} codeRef={codeField} codeIndex={codeIndex} />
        </Paper>
        <TableNotices />
        {heldStrip}
        {restShown && <ProductGrid onProductSelect={addOne} onWholeCatalogue={indexCatalogue} />}
      </Stack>
      <Paper variant="outlined" sx={{ width: { xs: 340, lg: 400 }, flexShrink: 0, p: 2, display: 'flex' }}>
        {restShown && (
          <CartPanel
            onCheckout={checkout}
            chargeReady={billRead}
            onHoldBill={tableId === null ? askHold : undefined}
            onClearBill={askClear}
            onDone={focusEntry}
            customerRef={customerPicker}
            discountRef={discountField}
          />
        )}
      </Paper>

      {restShown && dialogs}
    </Box>
  );
}

export default BillingPage;
