import { useEffect, useRef, useState } from 'react';
import {
  Alert,
  Box,
  Button,
  Checkbox,
  Chip,
  CircularProgress,
  Dialog,
  DialogActions,
  DialogContent,
  DialogTitle,
  IconButton,
  List,
  ListItemButton,
  ListItemText,
  Paper,
  Stack,
  Table,
  TableBody,
  TableCell,
  TableContainer,
  TableHead,
  TableRow,
  TextField,
  Typography,
} from '@mui/material';
import SearchIcon from '@mui/icons-material/Search';
import { api, type Sale, type SaleDetail } from '../../api';
import { failureText } from '../../api/failureText';
import { useAppSettings } from '../../contexts/AppSettingsContext';
import { useAuth } from '../../contexts/AuthContext';
import { localDate } from '../../lib/localTime';
import { amountText, money } from '../../lib/money';
import { quantityBoxWidth, quantityText } from '../../lib/quantity';
import {
  RETURN_REASONS,
  clampReturnQty,
  completionOf,
  linesFromSale,
  linesToReturn,
  returnItems,
  returnLineFigures,
  returnTotals,
  type SalesReturnLine,
} from './returnLines';
import type { ReturnCompletion } from './salesHistory';
import { WizardSteps } from '../../widgets/WizardSteps';

export interface SalesReturnWizardProps {
  open: boolean;
  onClose: () => void;
  onComplete: (completion: ReturnCompletion) => void;
  preselectedSaleId?: number | null;
}

const STEPS = ['Select Invoice', 'Select Items', 'Reason', 'Review & Submit'];
const mono = { fontFamily: 'monospace' };

export function SalesReturnWizard({ open, onClose, onComplete, preselectedSaleId }: SalesReturnWizardProps) {
  const { settings } = useAppSettings();
  const { user } = useAuth();
  const currency = settings.currency_symbol ?? '';
  const [step, setStep] = useState(0);
  const [search, setSearch] = useState('');
  const [sales, setSales] = useState<Sale[]>([]);
  const [sale, setSale] = useState<SaleDetail | null>(null);
  const [lines, setLines] = useState<SalesReturnLine[]>([]);
  const [reason, setReason] = useState('');
  const [notes, setNotes] = useState('');
  const [error, setError] = useState<string | null>(null);
  const [loading, setLoading] = useState(false);
  // Answers that arrive after the wizard was reset or reopened are dropped.
  const generation = useRef(0);

  const reset = () => {
    generation.current += 1;
    setStep(0);
    setSearch('');
    setSales([]);
    setSale(null);
    setLines([]);
    setReason('');
    setNotes('');
    setError(null);
    setLoading(false);
  };

  const choose = (detail: SaleDetail | null) => {
    if (!detail) return;
    setSale(detail);
    setLines(linesFromSale(detail));
    setStep(1);
  };

  useEffect(() => {
    if (!open) {
      reset();
      return;
    }
    const mine = ++generation.current;
    if (preselectedSaleId != null) {
      void api.sales.getById(preselectedSaleId).then((detail) => {
        if (mine === generation.current) choose(detail);
      });
    } else {
      void api.sales.getAll(null, null, 'completed', 100).then((list) => {
        if (mine === generation.current) setSales(list);
      });
    }
  }, [open, preselectedSaleId]);

  const runSearch = async () => {
    const text = search.trim().toLowerCase();
    if (!text) return;
    const mine = generation.current;
    setLoading(true);
    let found: Sale[] = [];
    try {
      const recent = await api.sales.getAll(null, null, 'completed', 50);
      found = recent.filter(
        (s) => s.invoice_number.toLowerCase().includes(text) || (s.customer_name ?? '').toLowerCase().includes(text),
      );
    } catch {
      found = [];
    }
    if (mine !== generation.current) return;
    setSales(found);
    setLoading(false);
  };

  const pick = (id: number) => {
    const mine = generation.current;
    void api.sales.getById(id).then((detail) => {
      if (mine === generation.current) choose(detail);
    });
  };

  const cancel = () => {
    reset();
    onClose();
  };

  const updateLine = (id: number, change: (line: SalesReturnLine) => SalesReturnLine) =>
    setLines((all) => all.map((l) => (l.id === id ? change(l) : l)));

  const toReturn = linesToReturn(lines);
  const canNext = (step === 0 && sale !== null) || (step === 1 && toReturn.length > 0) || (step === 2 && reason !== '');

  const process = async () => {
    if (!user || !sale || toReturn.length === 0) return;
    setLoading(true);
    setError(null);
    try {
      const created = await api.salesReturns.create(sale.id, user.id, reason || null, returnItems(lines));
      onComplete(completionOf(created, sale, lines, reason, notes));
      reset();
    } catch (failure) {
      setError(failureText(failure, 'Failed to process return'));
      setLoading(false);
    }
  };

  const amount = (n: number) => money(currency, n);
  const totals = returnTotals(lines);
  const interstate = Boolean(sale?.is_interstate);

  return (
    // Wide enough for the items' eight columns, so each amount shows whole on a 1280-wide screen.
    <Dialog open={open} onClose={cancel} maxWidth="lg" fullWidth>
      <DialogTitle>New Sales Return</DialogTitle>
      <DialogContent>
        {error && (
          <Alert severity="error" sx={{ mb: 2 }}>
            {error}
          </Alert>
        )}
        <WizardSteps steps={STEPS} active={step} />

        {step === 0 && (
          <Box>
            <Stack direction="row" spacing={1} mb={2}>
              <TextField
                size="small"
                fullWidth
                placeholder="Search by invoice number or customer name"
                value={search}
                onChange={(e) => setSearch(e.target.value)}
                onKeyDown={(e) => {
                  if (e.key === 'Enter') void runSearch();
                }}
                slotProps={{ htmlInput: { 'aria-label': 'Search by invoice number or customer name' } }}
              />
              <IconButton aria-label="Search" color="primary" disabled={loading} onClick={() => void runSearch()}>
                <SearchIcon />
              </IconButton>
            </Stack>
            {loading ? (
              <Box textAlign="center" py={4}>
                <CircularProgress size={32} />
              </Box>
            ) : (
              <TableContainer component={Paper} variant="outlined" sx={{ maxHeight: 350 }}>
                <Table size="small" stickyHeader>
                  <TableHead sx={{ '& th': { whiteSpace: 'nowrap' } }}>
                    <TableRow>
                      <TableCell>Invoice #</TableCell>
                      <TableCell>Date</TableCell>
                      <TableCell>Customer</TableCell>
                      <TableCell align="right">Total ({currency})</TableCell>
                      <TableCell>Status</TableCell>
                      <TableCell align="center">Select</TableCell>
                    </TableRow>
                  </TableHead>
                  <TableBody>
                    {sales.map((s) => {
                      const chosen = sale?.id === s.id;
                      return (
                        <TableRow key={s.id} hover selected={chosen} sx={{ cursor: 'pointer' }} onClick={() => pick(s.id)}>
                          <TableCell sx={{ ...mono, fontWeight: 700 }}>{s.invoice_number}</TableCell>
                          <TableCell>{localDate(s.created_at)}</TableCell>
                          <TableCell>{s.customer_name || 'Walk-in'}</TableCell>
                          <TableCell align="right" sx={mono}>
                            {amountText(s.total)}
                          </TableCell>
                          <TableCell>
                            <Chip size="small" variant="outlined" color="success" label={s.status} />
                          </TableCell>
                          <TableCell align="center">
                            <Button
                              size="small"
                              variant={chosen ? 'contained' : 'outlined'}
                              onClick={(e) => {
                                e.stopPropagation();
                                pick(s.id);
                              }}
                            >
                              Select
                            </Button>
                          </TableCell>
                        </TableRow>
                      );
                    })}
                    {sales.length === 0 && (
                      <TableRow>
                        <TableCell colSpan={6} align="center" sx={{ py: 5, color: 'text.secondary' }}>
                          Search for a completed sale to return items from
                        </TableCell>
                      </TableRow>
                    )}
                  </TableBody>
                </Table>
              </TableContainer>
            )}
          </Box>
        )}

        {step === 1 && sale && (
          <Box>
            <Alert severity="info" sx={{ mb: 2 }}>
              Select items to return from Invoice <b>{sale.invoice_number}</b>. Stock will be restored automatically.
            </Alert>
            <TableContainer component={Paper} variant="outlined">
              <Table size="small">
                <TableHead sx={{ '& th': { whiteSpace: 'nowrap' } }}>
                  <TableRow>
                    <TableCell padding="checkbox" />
                    <TableCell>Item</TableCell>
                    <TableCell>HSN</TableCell>
                    <TableCell align="right">Sold Qty</TableCell>
                    <TableCell align="center">Already Returned</TableCell>
                    <TableCell align="center">Return Qty</TableCell>
                    <TableCell align="right">Rate ({currency})</TableCell>
                    <TableCell align="right">Amount ({currency})</TableCell>
                  </TableRow>
                </TableHead>
                <TableBody>
                  {lines.map((line) => {
                    const none = line.returnable_qty <= 0;
                    return (
                      <TableRow key={line.id} data-testid="return-line" sx={{ opacity: none ? 0.5 : 1 }}>
                        <TableCell padding="checkbox">
                          <Checkbox
                            checked={line.selected}
                            disabled={none}
                            slotProps={{ input: { 'aria-label': `Return ${line.product_name}` } }}
                            onChange={(e) => updateLine(line.id, (l) => ({ ...l, selected: e.target.checked }))}
                          />
                        </TableCell>
                        <TableCell>{line.product_name}</TableCell>
                        <TableCell sx={mono}>{line.hsn_code || '-'}</TableCell>
                        <TableCell align="right">{quantityText(line.quantity)}</TableCell>
                        <TableCell align="center">
                          {line.already_returned > 0 ? (
                            <Chip
                              size="small"
                              variant="outlined"
                              color="warning"
                              label={quantityText(line.already_returned)}
                            />
                          ) : (
                            '0'
                          )}
                        </TableCell>
                        <TableCell align="center">
                          <TextField
                            type="number"
                            size="small"
                            value={line.return_qty}
                            disabled={none || !line.selected}
                            onChange={(e) =>
                              updateLine(line.id, (l) => ({ ...l, return_qty: clampReturnQty(e.target.value, l.returnable_qty) }))
                            }
                            slotProps={{
                              htmlInput: {
                                style: { width: quantityBoxWidth(line.returnable_qty) },
                                min: 0,
                                max: line.returnable_qty,
                                step: 'any',
                                'aria-label': `Return quantity of ${line.product_name}`,
                              },
                            }}
                          />
                        </TableCell>
                        <TableCell align="right" sx={mono}>
                          {amountText(line.unit_price)}
                        </TableCell>
                        <TableCell align="right" sx={mono}>
                          {line.selected && line.return_qty > 0 ? amountText(line.return_qty * line.unit_price) : '-'}
                        </TableCell>
                      </TableRow>
                    );
                  })}
                </TableBody>
              </Table>
            </TableContainer>
          </Box>
        )}

        {step === 2 && (
          <Stack spacing={2}>
            <Typography variant="subtitle2">Reason for Return</Typography>
            <Paper variant="outlined">
              <List dense disablePadding aria-label="Reason for Return">
                {RETURN_REASONS.map((r) => (
                  <ListItemButton key={r} selected={reason === r} onClick={() => setReason(r)}>
                    <ListItemText primary={r} />
                  </ListItemButton>
                ))}
              </List>
            </Paper>
            <TextField
              label="Additional Notes (optional)"
              multiline
              rows={3}
              fullWidth
              value={notes}
              onChange={(e) => setNotes(e.target.value)}
            />
          </Stack>
        )}

        {step === 3 && sale && (
          <Box>
            <Paper variant="outlined" sx={{ p: 2, mb: 2, bgcolor: 'action.hover' }}>
              <Typography variant="subtitle2" gutterBottom>
                Return Summary
              </Typography>
              <Typography variant="body2">
                <b>Against Invoice:</b> {sale.invoice_number}
              </Typography>
              <Typography variant="body2">
                <b>Customer:</b> {sale.customer_name || 'Walk-in'}
              </Typography>
              <Typography variant="body2">
                <b>Reason:</b> {reason}
              </Typography>
              {notes && (
                <Typography variant="body2">
                  <b>Notes:</b> {notes}
                </Typography>
              )}
            </Paper>
            <TableContainer component={Paper} variant="outlined">
              <Table size="small">
                <TableHead sx={{ '& th': { whiteSpace: 'nowrap' } }}>
                  <TableRow>
                    <TableCell>Item</TableCell>
                    <TableCell>HSN</TableCell>
                    <TableCell align="right">Return Qty</TableCell>
                    <TableCell align="right">Rate ({currency})</TableCell>
                    <TableCell align="right">Taxable ({currency})</TableCell>
                    <TableCell align="right">GST ({currency})</TableCell>
                    <TableCell align="right">Total ({currency})</TableCell>
                  </TableRow>
                </TableHead>
                <TableBody>
                  {toReturn.map((line) => {
                    const f = returnLineFigures(line);
                    return (
                      <TableRow key={line.id} data-testid="review-line">
                        <TableCell>{line.product_name}</TableCell>
                        <TableCell sx={mono}>{line.hsn_code || '-'}</TableCell>
                        <TableCell align="right">{quantityText(line.return_qty)}</TableCell>
                        <TableCell align="right" sx={mono}>
                          {amountText(line.unit_price)}
                        </TableCell>
                        <TableCell align="right" sx={mono}>
                          {amountText(f.taxable)}
                        </TableCell>
                        <TableCell align="right" sx={mono}>
                          {amountText(f.gst)}
                        </TableCell>
                        <TableCell align="right" sx={{ ...mono, fontWeight: 600 }}>
                          {amountText(f.total)}
                        </TableCell>
                      </TableRow>
                    );
                  })}
                </TableBody>
              </Table>
            </TableContainer>
            <Stack alignItems="flex-end" spacing={0.25} mt={2} data-testid="review-totals">
              <Typography variant="body2">Subtotal: {amount(totals.subtotal)}</Typography>
              {interstate ? (
                <Typography variant="body2">IGST: {amount(totals.igst)}</Typography>
              ) : (
                <>
                  <Typography variant="body2">CGST: {amount(totals.cgst)}</Typography>
                  <Typography variant="body2">SGST: {amount(totals.sgst)}</Typography>
                </>
              )}
              {totals.cess > 0 && <Typography variant="body2">Cess: {amount(totals.cess)}</Typography>}
              <Typography variant="h6" color="error.main" fontWeight={700}>
                Refund: {amount(totals.total)}
              </Typography>
            </Stack>
          </Box>
        )}
      </DialogContent>
      <DialogActions sx={{ px: 3, pb: 2 }}>
        <Button onClick={cancel}>Cancel</Button>
        <Box flexGrow={1} />
        {step > 0 && (
          <Button onClick={() => setStep((s) => s - 1)} disabled={loading}>
            Back
          </Button>
        )}
        {step < 3 ? (
          <Button variant="contained" disabled={!canNext} onClick={() => setStep((s) => s + 1)}>
            Next
          </Button>
        ) : (
          <Button
            variant="contained"
            color="warning"
            disabled={loading || toReturn.length === 0}
            onClick={() => void process()}
            sx={{ minWidth: 150 }}
          >
            {loading ? <CircularProgress size={22} color="inherit" /> : 'Process Return'}
          </Button>
        )}
      </DialogActions>
    </Dialog>
  );
}

export default SalesReturnWizard;
