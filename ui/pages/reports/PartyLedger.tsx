import { useEffect, useMemo, useState } from 'react';
import {
  Autocomplete,
  Box,
  Card,
  CardContent,
  Chip,
  Stack,
  TableCell,
  TableRow,
  TextField,
  Typography,
  type ChipProps,
} from '@mui/material';
import PersonSearchOutlinedIcon from '@mui/icons-material/PersonSearchOutlined';
import { api, type Party, type PurchaseReturn, type PurchaseSummary, type Sale, type SalesReturnSummary } from '../../api';
import { amount, listOf, money } from '../../lib/businessFigures';
import { ReportTable, figureFont } from '../../widgets/ReportParts';
import { EmptyTableRow } from '../../widgets/TableParts';
import { ledgerDate, ledgerEntries, withBalances, type LedgerEntry, type LedgerType } from './reportFigures';

const TYPE_COLOR: Record<LedgerType, ChipProps['color']> = {
  Sale: 'success',
  Purchase: 'primary',
  'Sales Return': 'warning',
  'Purchase Return': 'warning',
};

const none = <T,>(): T[] => [];

/**
 * Gathers the party's documents one call after another; each call may fail
 * on its own and the ledger is built from the others. A sales return is the
 * party's when the sale it returns was made out to the party's name: sales of
 * the range are known already, older ones are looked up one by one.
 */
async function loadLedger(party: Party, from: string, to: string): Promise<LedgerEntry[]> {
  const sales = listOf<Sale>(await api.sales.getAll(from, to, null, null).catch(none));
  const purchases = listOf<PurchaseSummary>(await api.purchases.getAll(from, to).catch(none));
  const salesReturns = listOf<SalesReturnSummary>(await api.salesReturns.getAll().catch(none));
  const customers = new Map<number, string | null>(sales.map((s) => [s.id, s.customer_name]));
  const unknown = [...new Set(salesReturns.map((r) => r.sale_id))].filter((id) => !customers.has(id));
  await Promise.all(
    unknown.map((id) =>
      api.sales.getById(id).then(
        (sale) => customers.set(id, sale?.customer_name ?? null),
        () => undefined,
      ),
    ),
  );
  const purchaseReturns = listOf<PurchaseReturn>(await api.purchaseReturns.getAll().catch(none));
  return ledgerEntries(party, { sales, purchases, salesReturns, purchaseReturns, returnedSaleCustomers: customers });
}

interface Props {
  parties: Party[];
  party: Party | null;
  onParty: (party: Party | null) => void;
  from: string;
  to: string;
  symbol: string;
}

export function PartyLedger({ parties, party, onParty, from, to, symbol }: Props) {
  const [entries, setEntries] = useState<LedgerEntry[]>([]);

  useEffect(() => {
    setEntries([]);
    if (!party) return;
    let live = true;
    void loadLedger(party, from, to).then((rows) => {
      if (live) setEntries(rows);
    });
    return () => {
      live = false;
    };
  }, [party, from, to]);

  const opening = party?.opening_balance || 0;
  const rows = useMemo(() => withBalances(opening, entries), [opening, entries]);
  const right = 'right' as const;
  const cell = { ...figureFont };

  return (
    <Stack spacing={2}>
      <Autocomplete
        options={parties}
        value={party}
        onChange={(_, value) => onParty(value)}
        getOptionLabel={(p) => `${p.name} (${p.type})`}
        isOptionEqualToValue={(a, b) => a.id === b.id}
        renderInput={(params) => <TextField {...params} label="Select Party" />}
        sx={{ maxWidth: 400 }}
      />

      {!party ? (
        <Card>
          <CardContent>
            <Stack alignItems="center" spacing={1} sx={{ py: 6, color: 'text.secondary' }}>
              <PersonSearchOutlinedIcon sx={{ fontSize: 56, opacity: 0.5 }} />
              <Typography>Select a party to view their ledger</Typography>
            </Stack>
          </CardContent>
        </Card>
      ) : (
        <Card>
          <CardContent>
            <Stack direction="row" alignItems="center" spacing={2} mb={2}>
              <Box minWidth={0}>
                <Stack direction="row" alignItems="center" spacing={1}>
                  <Typography variant="h6" noWrap>
                    {party.name}
                  </Typography>
                  <Chip size="small" variant="outlined" label={party.type} />
                </Stack>
                {party.mobile && (
                  <Typography variant="body2" color="text.secondary">
                    {party.mobile}
                  </Typography>
                )}
              </Box>
              <Box flexGrow={1} />
              <Box textAlign="right">
                <Typography variant="caption" color="text.secondary">
                  Opening Balance
                </Typography>
                <Typography variant="h6" sx={figureFont}>
                  {money(symbol, opening)}
                </Typography>
              </Box>
            </Stack>
            <ReportTable
              columns={[
                { label: 'Date' },
                { label: 'Type' },
                { label: 'Reference' },
                { label: `Debit (${symbol})`, align: right },
                { label: `Credit (${symbol})`, align: right },
                { label: `Balance (${symbol})`, align: right },
              ]}
              empty=""
              count={1}
            >
              <TableRow>
                <TableCell>-</TableCell>
                <TableCell sx={{ fontWeight: 600 }}>Opening Balance</TableCell>
                <TableCell>-</TableCell>
                <TableCell align={right}>-</TableCell>
                <TableCell align={right}>-</TableCell>
                <TableCell align={right} sx={{ ...cell, fontWeight: 600 }}>
                  {amount(opening)}
                </TableCell>
              </TableRow>
              {rows.map((row, i) => (
                <TableRow key={`${i}-${row.ref}`} hover>
                  <TableCell sx={cell}>{ledgerDate(row.date)}</TableCell>
                  <TableCell>
                    <Chip size="small" variant="outlined" color={TYPE_COLOR[row.type]} label={row.type} />
                  </TableCell>
                  <TableCell sx={cell}>{row.ref}</TableCell>
                  <TableCell align={right} sx={{ ...cell, color: row.debit > 0 ? 'success.main' : undefined }}>
                    {row.debit > 0 ? amount(row.debit) : '-'}
                  </TableCell>
                  <TableCell align={right} sx={{ ...cell, color: row.credit > 0 ? 'error.main' : undefined }}>
                    {row.credit > 0 ? amount(row.credit) : '-'}
                  </TableCell>
                  <TableCell align={right} sx={{ ...cell, fontWeight: 600 }}>
                    {amount(row.balance)}
                  </TableCell>
                </TableRow>
              ))}
              {rows.length === 0 && (
                <EmptyTableRow colSpan={6}>No transactions found for this party in the selected period</EmptyTableRow>
              )}
            </ReportTable>
          </CardContent>
        </Card>
      )}
    </Stack>
  );
}
