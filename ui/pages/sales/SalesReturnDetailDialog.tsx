import {
  Box,
  Button,
  Chip,
  Dialog,
  DialogActions,
  DialogContent,
  DialogTitle,
  Grid,
  Paper,
  Stack,
  Table,
  TableBody,
  TableCell,
  TableContainer,
  TableHead,
  TableRow,
  Typography,
} from '@mui/material';
import PrintIcon from '@mui/icons-material/Print';
import type { ReactNode } from 'react';
import type { SalesReturnSummary } from '../../api';
import { useAppSettings } from '../../contexts/AppSettingsContext';
import { creditLineAmount } from '../../printing/creditNote';
import { localMinute } from '../../lib/localTime';
import { amountText, money } from '../../lib/money';
import { quantityText } from '../../lib/quantity';

export interface SalesReturnDetailDialogProps {
  open: boolean;
  onClose: () => void;
  returnData: SalesReturnSummary | null;
  onPrintCreditNote: (row: SalesReturnSummary) => void;
}

const mono = { fontFamily: 'monospace', fontWeight: 700 };

function Captioned({ caption, children }: { caption: string; children: ReactNode }) {
  return (
    <Box>
      <Typography variant="caption" color="text.secondary" display="block">
        {caption}
      </Typography>
      <Box sx={{ typography: 'body2' }}>{children}</Box>
    </Box>
  );
}

export function SalesReturnDetailDialog({ open, onClose, returnData, onPrintCreditNote }: SalesReturnDetailDialogProps) {
  const { settings } = useAppSettings();
  if (!returnData) return null;
  const currency = settings.currency_symbol ?? '';
  const r = returnData;
  const items = r.items ?? [];
  const print = () => onPrintCreditNote(r);
  const fields: [string, ReactNode][] = [
    ['Return Number', <Box sx={mono}>{r.return_number}</Box>],
    ['Against Invoice', <Box sx={mono}>{r.invoice_number}</Box>],
    ['Date', localMinute(r.created_at)],
    ['Customer', r.customer_name || 'Walk-in'],
  ];
  if (r.customer_gstin) fields.push(['Customer GSTIN', <Box sx={{ fontFamily: 'monospace' }}>{r.customer_gstin}</Box>]);
  fields.push(
    ['Reason', r.reason || '-'],
    ['Created By', r.user_name || '-'],
    ['Status', <Chip size="small" color="success" label={r.status || 'completed'} />],
  );

  return (
    <Dialog open={open} onClose={onClose} maxWidth="md" fullWidth>
      <DialogTitle sx={{ display: 'flex', alignItems: 'center', justifyContent: 'space-between', gap: 1 }}>
        Sales Return Detail
        <Button size="small" startIcon={<PrintIcon />} onClick={print}>
          Print Credit Note
        </Button>
      </DialogTitle>
      <DialogContent>
        <Paper variant="outlined" sx={{ p: 2, mb: 2 }}>
          <Grid container spacing={2}>
            {fields.map(([caption, value]) => (
              <Grid key={caption} size={{ xs: 6, sm: 3 }}>
                <Captioned caption={caption}>{value}</Captioned>
              </Grid>
            ))}
          </Grid>
        </Paper>
        <Typography variant="subtitle2" gutterBottom>
          Returned Items
        </Typography>
        <TableContainer component={Paper} variant="outlined">
          <Table size="small">
            <TableHead sx={{ '& th': { whiteSpace: 'nowrap' } }}>
              <TableRow>
                <TableCell>Item</TableCell>
                <TableCell>HSN</TableCell>
                <TableCell align="right">Qty</TableCell>
                <TableCell align="right">Rate ({currency})</TableCell>
                <TableCell align="right">Tax ({currency})</TableCell>
                <TableCell align="right">Amount ({currency})</TableCell>
              </TableRow>
            </TableHead>
            <TableBody>
              {items.map((item, i) => (
                <TableRow key={i}>
                  <TableCell>{item.product_name}</TableCell>
                  <TableCell>-</TableCell>
                  <TableCell align="right">{quantityText(item.quantity)}</TableCell>
                  <TableCell align="right" sx={{ fontFamily: 'monospace' }}>
                    {amountText(item.unit_price)}
                  </TableCell>
                  <TableCell align="right" sx={{ fontFamily: 'monospace' }}>
                    {amountText(item.tax_amount ?? 0)}
                  </TableCell>
                  <TableCell align="right" sx={{ fontFamily: 'monospace' }}>
                    {amountText(creditLineAmount(item) + (item.tax_amount ?? 0))}
                  </TableCell>
                </TableRow>
              ))}
              {items.length === 0 && (
                <TableRow>
                  <TableCell colSpan={6} align="center" sx={{ py: 3, color: 'text.secondary' }}>
                    Item details not available
                  </TableCell>
                </TableRow>
              )}
            </TableBody>
          </Table>
        </TableContainer>
        <Stack alignItems="flex-end" spacing={0.25} mt={2}>
          <Typography variant="body2">
            Subtotal: {money(currency, r.subtotal)}
          </Typography>
          <Typography variant="body2">
            Tax: {money(currency, r.tax_amount)}
          </Typography>
          <Typography variant="h6" color="error.main" fontWeight={700}>
            Refund Total: {money(currency, r.total)}
          </Typography>
        </Stack>
      </DialogContent>
      <DialogActions sx={{ px: 3, pb: 2 }}>
        <Button onClick={onClose}>Close</Button>
        <Button variant="contained" startIcon={<PrintIcon />} onClick={print}>
          Print Credit Note
        </Button>
      </DialogActions>
    </Dialog>
  );
}

export default SalesReturnDetailDialog;
