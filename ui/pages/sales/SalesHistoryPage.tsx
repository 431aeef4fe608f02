import { useCallback, useEffect, useRef, useState, type ReactNode } from 'react';
import {
  Box,
  Button,
  Chip,
  IconButton,
  Menu,
  MenuItem,
  Paper,
  Stack,
  Tab,
  Table,
  TableBody,
  TableCell,
  TableContainer,
  TableHead,
  TableRow,
  Tabs,
  Tooltip,
} from '@mui/material';
import AddIcon from '@mui/icons-material/Add';
import FileDownloadOutlinedIcon from '@mui/icons-material/FileDownloadOutlined';
import PrintOutlinedIcon from '@mui/icons-material/PrintOutlined';
import ReceiptLongOutlinedIcon from '@mui/icons-material/ReceiptLongOutlined';
import UndoIcon from '@mui/icons-material/Undo';
import VisibilityOutlinedIcon from '@mui/icons-material/VisibilityOutlined';
import { api, type Sale, type SalesReturnSummary } from '../../api';
import { useAppSettings } from '../../contexts/AppSettingsContext';
import type { CreditNoteData } from '../../printing/creditNote';
import { CreditNoteDialog } from '../../printing/CreditNoteDialog';
import type { ReceiptData, SalesInvoiceData } from '../../printing/documents';
import { InvoiceDialog } from '../../printing/InvoiceDialog';
import { ReceiptDialog } from '../../printing/ReceiptDialog';
import { PageTitle } from '../../widgets/PageTitle';
import { EmptyTableRow, HeadCell } from '../../widgets/TableParts';
import { downloadCsv } from '../../lib/csv';
import { localMinute } from '../../lib/localTime';
import { amountText, money } from '../../lib/money';
import { SalesReturnDetailDialog } from './SalesReturnDetailDialog';
import { SalesReturnWizard } from './SalesReturnWizard';
import {
  creditNoteFromCompletion,
  creditNoteFromReturn,
  defaultRange,
  invoiceFromSale,
  receiptFromSale,
  returnsTotal,
  saleStatusColour,
  salesCsv,
  salesCsvFileName,
  salesTotal,
  type ReturnCompletion,
} from './salesHistory';
import { DateField } from '../../widgets/DateField';

const mono = { fontFamily: 'monospace' };
const figure = { ...mono, fontWeight: 700, whiteSpace: 'nowrap' } as const;

function Action({ title, onClick, children }: { title: string; onClick: () => void; children: ReactNode }) {
  return (
    <Tooltip title={title}>
      <IconButton size="small" aria-label={title} onClick={onClick}>
        {children}
      </IconButton>
    </Tooltip>
  );
}

export function SalesHistoryPage() {
  const { settings, gstEnabled } = useAppSettings();
  const currency = settings.currency_symbol ?? '';
  const [tab, setTab] = useState(0);
  const [range, setRange] = useState(() => defaultRange(new Date()));
  const [sales, setSales] = useState<Sale[]>([]);
  const [returns, setReturns] = useState<SalesReturnSummary[]>([]);
  const [receipt, setReceipt] = useState<ReceiptData | null>(null);
  const [invoice, setInvoice] = useState<SalesInvoiceData | null>(null);
  const [creditNote, setCreditNote] = useState<CreditNoteData | null>(null);
  const [wizard, setWizard] = useState<{ open: boolean; saleId: number | null }>({ open: false, saleId: null });
  const [detail, setDetail] = useState<SalesReturnSummary | null>(null);
  const [exportAnchor, setExportAnchor] = useState<HTMLElement | null>(null);

  // The returns follow once the sales have loaded; they are never bounded by
  // the dates. Only the newest load delivers, so a late answer for older
  // dates never overwrites the lists.
  const loads = useRef(0);
  const load = useCallback(() => {
    const mine = ++loads.current;
    void api.sales.getAll(range.from || null, range.to || null, null, 500).then((list) => {
      if (mine !== loads.current) return;
      setSales(list);
      return api.salesReturns.getAll().then((returned) => {
        if (mine === loads.current) setReturns(returned);
      });
    });
  }, [range]);

  useEffect(load, [load]);

  const printReceipt = (sale: Sale) => {
    void api.sales.getById(sale.id).then((found) => {
      if (found) setReceipt(receiptFromSale(found, settings));
    });
  };

  const viewInvoice = (sale: Sale) => {
    void api.sales.getById(sale.id).then((found) => {
      if (found) setInvoice(invoiceFromSale(found, settings, gstEnabled));
    });
  };

  const printCreditNote = (row: SalesReturnSummary) => setCreditNote(creditNoteFromReturn(row, settings));

  const returnDone = (done: ReturnCompletion) => {
    setWizard({ open: false, saleId: null });
    load();
    setCreditNote(creditNoteFromCompletion(done, settings));
  };

  const exportCsv = () => {
    setExportAnchor(null);
    const { from, to } = range;
    void api.export.salesData(from, to).then((rows) => downloadCsv(salesCsvFileName(from, to), salesCsv(rows)));
  };

  const refund = (total: number) => amountText(-total);

  return (
    <Box>
      <Stack direction="row" alignItems="center" mb={2}>
        <PageTitle gutterBottom={false}>Sales &amp; Returns</PageTitle>
        <Box flexGrow={1} />
        <Button
          variant="outlined"
          startIcon={<FileDownloadOutlinedIcon />}
          onClick={(e) => setExportAnchor(e.currentTarget)}
        >
          Export
        </Button>
        <Menu anchorEl={exportAnchor} open={exportAnchor !== null} onClose={() => setExportAnchor(null)}>
          <MenuItem onClick={exportCsv}>Export as CSV (Excel)</MenuItem>
        </Menu>
      </Stack>

      <Stack direction="row" spacing={1.5} alignItems="center" flexWrap="wrap" useFlexGap mb={2}>
        <DateField size="small" label="From" value={range.from} onChange={(from) => setRange((r) => ({ ...r, from }))} />
        <DateField size="small" label="To" value={range.to} onChange={(to) => setRange((r) => ({ ...r, to }))} />
        <Chip variant="outlined" label={`${sales.length} invoices`} />
        <Chip color="primary" label={`Total: ${money(currency, salesTotal(sales))}`} sx={{ fontWeight: 600 }} />
        {returns.length > 0 && (
          <Chip color="warning" label={`Returns: ${money(currency, returnsTotal(returns))}`} sx={{ fontWeight: 600 }} />
        )}
      </Stack>

      <Tabs value={tab} onChange={(_, v: number) => setTab(v)} sx={{ mb: 2, borderBottom: 1, borderColor: 'divider' }}>
        <Tab label={`Sales (${sales.length})`} />
        <Tab label={`Sales Returns (${returns.length})`} />
        <Tab label={`Credit Notes (${returns.length})`} />
      </Tabs>

      {tab === 0 && (
        <TableContainer component={Paper} variant="outlined">
          <Table size="small">
            <TableHead>
              <TableRow>
                <HeadCell>Invoice #</HeadCell>
                <HeadCell>Date</HeadCell>
                <HeadCell>Customer</HeadCell>
                <HeadCell align="right">Total ({currency})</HeadCell>
                <HeadCell>Payment</HeadCell>
                <HeadCell>Status</HeadCell>
                <HeadCell align="right">Actions</HeadCell>
              </TableRow>
            </TableHead>
            <TableBody>
              {sales.map((sale) => (
                <TableRow key={sale.id} hover data-testid="sale-row">
                  <TableCell sx={{ ...mono, fontWeight: 700 }}>{sale.invoice_number}</TableCell>
                  <TableCell sx={{ whiteSpace: 'nowrap' }}>{localMinute(sale.created_at)}</TableCell>
                  <TableCell>{sale.customer_name || 'Walk-in'}</TableCell>
                  <TableCell align="right" sx={figure}>
                    {amountText(sale.total)}
                  </TableCell>
                  <TableCell>
                    <Chip size="small" variant="outlined" label={sale.payment_method.toUpperCase()} />
                  </TableCell>
                  <TableCell>
                    <Chip size="small" variant="outlined" color={saleStatusColour(sale.status)} label={sale.status} />
                  </TableCell>
                  <TableCell align="right" sx={{ whiteSpace: 'nowrap' }}>
                    <Action title="Print Receipt" onClick={() => printReceipt(sale)}>
                      <PrintOutlinedIcon fontSize="small" />
                    </Action>
                    <Action title="View Invoice" onClick={() => viewInvoice(sale)}>
                      <ReceiptLongOutlinedIcon fontSize="small" />
                    </Action>
                    {sale.status === 'completed' && (
                      <Action title="Sales Return" onClick={() => setWizard({ open: true, saleId: sale.id })}>
                        <UndoIcon fontSize="small" color="warning" />
                      </Action>
                    )}
                  </TableCell>
                </TableRow>
              ))}
              {sales.length === 0 && <EmptyTableRow colSpan={7}>No sales found</EmptyTableRow>}
            </TableBody>
          </Table>
        </TableContainer>
      )}

      {tab === 1 && (
        <Box>
          <Stack direction="row" justifyContent="flex-end" mb={1.5}>
            <Button
              variant="contained"
              color="warning"
              startIcon={<AddIcon />}
              onClick={() => setWizard({ open: true, saleId: null })}
            >
              New Sales Return
            </Button>
          </Stack>
          <TableContainer component={Paper} variant="outlined">
            <Table size="small" sx={{ '& .MuiTableCell-root': { px: 1 }, '& th': { whiteSpace: 'normal' } }}>
              <TableHead>
                <TableRow>
                  <HeadCell>Return #</HeadCell>
                  <HeadCell>Against Invoice #</HeadCell>
                  <HeadCell>Date</HeadCell>
                  <HeadCell>Customer</HeadCell>
                  <HeadCell align="right">Refund Amount ({currency})</HeadCell>
                  <HeadCell>Reason</HeadCell>
                  <HeadCell>Status</HeadCell>
                  <HeadCell>Created By</HeadCell>
                  <HeadCell align="right">Actions</HeadCell>
                </TableRow>
              </TableHead>
              <TableBody>
                {returns.map((r) => (
                  <TableRow key={r.id} hover data-testid="return-row">
                    <TableCell sx={{ ...mono, fontWeight: 700, whiteSpace: 'nowrap' }}>{r.return_number}</TableCell>
                    <TableCell sx={{ ...mono, whiteSpace: 'nowrap' }}>{r.invoice_number}</TableCell>
                    <TableCell sx={{ whiteSpace: 'nowrap' }}>{localMinute(r.created_at)}</TableCell>
                    <TableCell>{r.customer_name || 'Walk-in'}</TableCell>
                    <TableCell align="right" sx={{ ...figure, color: 'error.main' }}>
                      {refund(r.total)}
                    </TableCell>
                    <TableCell>{r.reason || '-'}</TableCell>
                    <TableCell>
                      <Chip size="small" variant="outlined" color="success" label={r.status || 'completed'} />
                    </TableCell>
                    <TableCell>{r.user_name || '-'}</TableCell>
                    <TableCell align="right" sx={{ whiteSpace: 'nowrap' }}>
                      <Action title="View Detail" onClick={() => setDetail(r)}>
                        <VisibilityOutlinedIcon fontSize="small" />
                      </Action>
                      <Action title="Print Credit Note" onClick={() => printCreditNote(r)}>
                        <PrintOutlinedIcon fontSize="small" />
                      </Action>
                    </TableCell>
                  </TableRow>
                ))}
                {returns.length === 0 && <EmptyTableRow colSpan={9}>No sales returns</EmptyTableRow>}
              </TableBody>
            </Table>
          </TableContainer>
        </Box>
      )}

      {tab === 2 && (
        <TableContainer component={Paper} variant="outlined">
          <Table size="small">
            <TableHead>
              <TableRow>
                <HeadCell>Credit Note #</HeadCell>
                <HeadCell>Invoice #</HeadCell>
                <HeadCell>Date</HeadCell>
                <HeadCell align="right">Amount ({currency})</HeadCell>
                <HeadCell>Reason</HeadCell>
                <HeadCell>By</HeadCell>
                <HeadCell align="right">Print</HeadCell>
              </TableRow>
            </TableHead>
            <TableBody>
              {returns.map((r) => (
                <TableRow key={r.id} hover data-testid="credit-note-row">
                  <TableCell sx={{ ...mono, fontWeight: 700, whiteSpace: 'nowrap' }}>{r.return_number}</TableCell>
                  <TableCell sx={{ ...mono, whiteSpace: 'nowrap' }}>{r.invoice_number}</TableCell>
                  <TableCell sx={{ whiteSpace: 'nowrap' }}>{localMinute(r.created_at)}</TableCell>
                  <TableCell align="right" sx={{ ...figure, color: 'error.main' }}>
                    {refund(r.total)}
                  </TableCell>
                  <TableCell>{r.reason || '-'}</TableCell>
                  <TableCell>{r.user_name || '-'}</TableCell>
                  <TableCell align="right">
                    <Action title="Print Credit Note" onClick={() => printCreditNote(r)}>
                      <PrintOutlinedIcon fontSize="small" />
                    </Action>
                  </TableCell>
                </TableRow>
              ))}
              {returns.length === 0 && <EmptyTableRow colSpan={7}>No credit notes</EmptyTableRow>}
            </TableBody>
          </Table>
        </TableContainer>
      )}

      <ReceiptDialog open={receipt !== null} onClose={() => setReceipt(null)} data={receipt} />
      <InvoiceDialog open={invoice !== null} onClose={() => setInvoice(null)} type="sales" salesData={invoice} />
      <CreditNoteDialog open={creditNote !== null} onClose={() => setCreditNote(null)} data={creditNote} />
      <SalesReturnWizard
        open={wizard.open}
        preselectedSaleId={wizard.saleId}
        onClose={() => setWizard({ open: false, saleId: null })}
        onComplete={returnDone}
      />
      <SalesReturnDetailDialog
        open={detail !== null}
        onClose={() => setDetail(null)}
        returnData={detail}
        onPrintCreditNote={(row) => {
          setDetail(null);
          printCreditNote(row);
        }}
      />
    </Box>
  );
}

export default SalesHistoryPage;
