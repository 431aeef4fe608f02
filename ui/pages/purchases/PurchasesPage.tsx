import { useCallback, useEffect, useMemo, useState } from 'react';
import { Alert, Box, Snackbar, Tab, Tabs } from '@mui/material';
import { api, type Party, type Product, type PurchaseOrder, type PurchaseReturn, type PurchaseSummary } from '../../api';
import { failureText } from '../../api/failureText';
import { useAppSettings } from '../../contexts/AppSettingsContext';
import { useAuth } from '../../contexts/AuthContext';
import { DebitNoteDialog } from '../../printing/DebitNoteDialog';
import { InvoiceDialog } from '../../printing/InvoiceDialog';
import { PurchaseInvoice } from '../../printing/PurchaseInvoice';
import type { DebitNoteData, PurchaseInvoiceData } from '../../printing/purchaseDocuments';
import { ErrorSnackbar } from '../../widgets/ErrorSnackbar';
import { PageTitle } from '../../widgets/PageTitle';
import { useDialogTarget } from '../../widgets/useDialogTarget';
import { useNewestOnly } from '../../widgets/useNewestOnly';
import { debitNoteData, purchaseInvoiceData } from './documentData';
import { BLANK_PURCHASE, NewPurchaseDialog, type UnsavedPurchase } from './NewPurchaseDialog';
import { OrdersTab, type OrderFilter } from './OrdersTab';
import { PurchaseOrderDetailDialog } from './PurchaseOrderDetailDialog';
import { PurchaseOrderForm } from './PurchaseOrderForm';
import { PurchaseReturnWizard } from './PurchaseReturnWizard';
import { PurchasesTab } from './PurchasesTab';
import { ReturnsTab } from './ReturnsTab';
import { chosenLines, emptyPurchaseLine, initialRange, lineTotals, searchOrders } from './purchaseFigures';

export function PurchasesPage() {
  const { settings } = useAppSettings();
  const { user } = useAuth();
  const currency = settings.currency_symbol ?? '';

  const [tab, setTab] = useState(0);
  const [range, setRange] = useState(initialRange);
  const [purchases, setPurchases] = useState<PurchaseSummary[]>([]);
  const [vendors, setVendors] = useState<Party[]>([]);
  const [products, setProducts] = useState<Product[]>([]);
  const [orders, setOrders] = useState<PurchaseOrder[]>([]);
  const [orderFilter, setOrderFilter] = useState<OrderFilter>('all');
  const [orderSearch, setOrderSearch] = useState('');
  const [returns, setReturns] = useState<PurchaseReturn[]>([]);

  const [purchaseOpen, setPurchaseOpen] = useState(false);
  const [unsaved, setUnsaved] = useState<UnsavedPurchase>(BLANK_PURCHASE);
  const [saving, setSaving] = useState(false);
  const [saveFailure, setSaveFailure] = useState<string | null>(null);

  const orderForm = useDialogTarget<PurchaseOrder>();
  const orderDetail = useDialogTarget<PurchaseOrder>();
  const [wizardOpen, setWizardOpen] = useState(false);
  const [debitNote, setDebitNote] = useState<DebitNoteData | null>(null);
  const [invoice, setInvoice] = useState<PurchaseInvoiceData | null>(null);
  const [failure, setFailure] = useState<string | null>(null);
  const [booked, setBooked] = useState<string | null>(null);

  const newestPurchases = useNewestOnly();
  const newestOrders = useNewestOnly();
  // A failed load keeps the list as it was and says why.
  const report = useCallback(
    (fallback: string) => (reason: unknown) => setFailure(failureText(reason, fallback)),
    [],
  );
  // For the newest-only loads: a failure is reported and delivers nothing.
  const guarded = useCallback(
    <T,>(answer: Promise<T>, fallback: string): Promise<T | null> =>
      answer.catch((reason: unknown) => {
        report(fallback)(reason);
        return null;
      }),
    [report],
  );

  const loadPurchases = useCallback(() => {
    newestPurchases(guarded(api.purchases.getAll(range.from, range.to), 'The purchases could not be loaded.'), (rows) => {
      if (rows) setPurchases(rows);
    });
    api.parties
      .getAll(null, 'vendor')
      .then((parties) => {
        setVendors(parties);
        return api.products.getAll().then(setProducts);
      })
      .catch(report('The vendors and products could not be loaded.'));
  }, [newestPurchases, guarded, report, range]);

  const loadOrders = useCallback(() => {
    const status = orderFilter === 'all' ? null : orderFilter;
    newestOrders(guarded(api.purchaseOrders.getAll(status), 'The purchase orders could not be loaded.'), (rows) => {
      if (rows) setOrders(rows);
    });
  }, [newestOrders, guarded, orderFilter]);

  const loadReturns = useCallback(() => {
    api.purchaseReturns.getAll().then(setReturns, report('The purchase returns could not be loaded.'));
  }, [report]);

  useEffect(loadPurchases, [loadPurchases]);
  useEffect(loadOrders, [loadOrders]);
  useEffect(loadReturns, [loadReturns]);

  const shownOrders = useMemo(() => searchOrders(orders, orderSearch), [orders, orderSearch]);

  const newPurchase = () => {
    setUnsaved((current) => ({ ...current, lines: [...current.lines, emptyPurchaseLine()] }));
    setSaveFailure(null);
    setPurchaseOpen(true);
  };

  const savePurchase = () => {
    if (!user || unsaved.lines.length === 0) return;
    const totals = lineTotals(unsaved.lines, 'tax_amount');
    setSaving(true);
    setSaveFailure(null);
    api.purchases
      .create({
        supplier_id: unsaved.vendor ? Number(unsaved.vendor) : null,
        user_id: user.id,
        subtotal: totals.subtotal,
        tax_amount: totals.tax,
        total: totals.total,
        notes: unsaved.notes || null,
        items: chosenLines(unsaved.lines),
      })
      .then(() => {
        setPurchaseOpen(false);
        setUnsaved(BLANK_PURCHASE);
        loadPurchases();
      })
      // The dialog stays open with everything entered.
      .catch((reason: unknown) => setSaveFailure(failureText(reason, 'The purchase could not be saved.')))
      .finally(() => setSaving(false));
  };

  const viewInvoice = (row: PurchaseSummary) => {
    api.purchases.getById(row.id).then((detail) => {
      if (detail) setInvoice(purchaseInvoiceData(row, detail, vendors, settings));
    }, report('The purchase could not be loaded.'));
  };

  const updateStatus = (id: number, status: string) =>
    api.purchaseOrders.updateStatus(id, status).then(() => {
      loadOrders();
      orderDetail.close();
    });

  // The command answers the new purchase's id; its number is read back for the message.
  // The purchase is booked by then, so a failed read only leaves the number out.
  const convert = async (id: number) => {
    if (!user) return;
    const purchaseId = await api.purchaseOrders.convertToPurchase(id, user.id);
    loadOrders();
    loadPurchases();
    orderDetail.close();
    const made = await api.purchases.getById(purchaseId).catch(() => null);
    setBooked(made ? `Purchase ${made.purchase_number} recorded` : 'Purchase recorded');
  };

  return (
    <Box>
      <PageTitle>Purchases</PageTitle>
      <Tabs value={tab} onChange={(_, value: number) => setTab(value)} sx={{ mb: 2, borderBottom: 1, borderColor: 'divider' }}>
        <Tab label={`Purchases (${purchases.length})`} />
        <Tab label={`Purchase Orders (${orders.length})`} />
        <Tab label={`Returns (${returns.length})`} />
      </Tabs>

      {tab === 0 && (
        <PurchasesTab
          purchases={purchases}
          currency={currency}
          from={range.from}
          to={range.to}
          onFrom={(from) => setRange((r) => ({ ...r, from }))}
          onTo={(to) => setRange((r) => ({ ...r, to }))}
          onNew={newPurchase}
          onView={viewInvoice}
        />
      )}
      {tab === 1 && (
        <OrdersTab
          orders={orders}
          shown={shownOrders}
          currency={currency}
          filter={orderFilter}
          onFilter={setOrderFilter}
          search={orderSearch}
          onSearch={setOrderSearch}
          onNew={() => orderForm.show(null)}
          onView={orderDetail.show}
          onEdit={orderForm.show}
        />
      )}
      {tab === 2 && (
        <ReturnsTab
          returns={returns}
          currency={currency}
          onNew={() => setWizardOpen(true)}
          onPrint={(ret) => setDebitNote(debitNoteData(ret, settings))}
        />
      )}

      <NewPurchaseDialog
        open={purchaseOpen}
        purchase={unsaved}
        vendors={vendors}
        products={products}
        currency={currency}
        saving={saving}
        failure={saveFailure}
        onChange={setUnsaved}
        onDismissFailure={() => setSaveFailure(null)}
        onSave={savePurchase}
        onClose={() => setPurchaseOpen(false)}
      />
      <PurchaseOrderForm open={orderForm.open} onClose={orderForm.close} onSaved={loadOrders} editOrder={orderForm.target} />
      <PurchaseOrderDetailDialog
        open={orderDetail.open}
        onClose={orderDetail.close}
        order={orderDetail.target}
        onUpdateStatus={updateStatus}
        onConvertToPurchase={convert}
      />
      <PurchaseReturnWizard
        open={wizardOpen}
        onClose={() => setWizardOpen(false)}
        onSaved={() => {
          loadReturns();
          loadPurchases();
        }}
      />
      <DebitNoteDialog open={debitNote !== null} onClose={() => setDebitNote(null)} data={debitNote} />
      <InvoiceDialog
        open={invoice !== null}
        onClose={() => setInvoice(null)}
        type="purchase"
        purchaseInvoice={invoice ? (paperSize) => <PurchaseInvoice data={invoice} paperSize={paperSize} /> : null}
      />
      <ErrorSnackbar message={failure} onClose={() => setFailure(null)} />
      <Snackbar open={booked !== null} autoHideDuration={6000} onClose={() => setBooked(null)}>
        <Alert severity="success" variant="filled" onClose={() => setBooked(null)}>
          {booked}
        </Alert>
      </Snackbar>
    </Box>
  );
}

export default PurchasesPage;
