import { useEffect, useState, type ReactNode } from 'react';
import { useNavigate, useParams } from 'react-router-dom';
import {
  Box,
  Button,
  Card,
  CardContent,
  Divider,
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
  Typography,
} from '@mui/material';
import ArrowBackIcon from '@mui/icons-material/ArrowBack';
import PersonSearchOutlinedIcon from '@mui/icons-material/PersonSearchOutlined';
import { api, type Party } from '../../api';
import { useAppSettings } from '../../contexts/AppSettingsContext';
import { NotFoundPanel } from '../../widgets/NotFoundPanel';
import { money } from '../../lib/money';
import { PartyTypeChip } from './PartyTypeChip';
import { partyBalance } from './partyForm';

type Loaded = { state: 'loading' } | { state: 'missing' } | { state: 'found'; party: Party };

/**
 * The party with this route id, or null when there is none or it has been
 * deleted: the ledger lists active parties only, and so does this page.
 */
async function loadActiveParty(routeId: string | undefined): Promise<Party | null> {
  if (!routeId || !/^\d{1,15}$/.test(routeId)) return null;
  const party = await api.parties.getById(Number(routeId));
  if (!party) return null;
  const listed = await api.parties.getAll(party.name || null);
  return listed.some((p) => p.id === party.id) ? party : null;
}

const mono = { fontFamily: 'monospace' };

function BackButton() {
  const navigate = useNavigate();
  return (
    <Button startIcon={<ArrowBackIcon />} onClick={() => navigate('/parties')} sx={{ mb: 2 }}>
      Back to Parties
    </Button>
  );
}

function Detail({ label, value, monospace = false }: { label: string; value: string; monospace?: boolean }) {
  if (!value) return null;
  return (
    <Typography variant="body2" color="text.secondary">
      {label}:{' '}
      <Box component="span" sx={{ color: 'text.primary', ...(monospace ? mono : {}) }}>
        {value}
      </Box>
    </Typography>
  );
}

function Figure({ label, amount, currency }: { label: string; amount: number; currency: string }) {
  return (
    <Stack direction="row" justifyContent="space-between" spacing={3}>
      <Typography variant="body2" color="text.secondary" sx={{ whiteSpace: 'nowrap' }}>
        {label}
      </Typography>
      <Typography variant="body2" sx={{ ...mono, whiteSpace: 'nowrap' }}>
        {money(currency, amount)}
      </Typography>
    </Stack>
  );
}

interface Column {
  label: string;
  align?: 'right';
}

function HistoryTable({ columns, empty }: { columns: Column[]; empty: string }) {
  return (
    <TableContainer component={Paper} variant="outlined">
      <Table size="small">
        <TableHead>
          <TableRow>
            {columns.map((c) => (
              <TableCell key={c.label} align={c.align}>
                {c.label}
              </TableCell>
            ))}
          </TableRow>
        </TableHead>
        <TableBody>
          <TableRow>
            <TableCell colSpan={columns.length} align="center" sx={{ py: 5, color: 'text.secondary' }}>
              {empty}
            </TableCell>
          </TableRow>
        </TableBody>
      </Table>
    </TableContainer>
  );
}

function NotFound() {
  return (
    <NotFoundPanel icon={PersonSearchOutlinedIcon} title="Party not found">
      This party does not exist or has been deleted.
    </NotFoundPanel>
  );
}

function PartyCard({ party, currency }: { party: Party; currency: string }) {
  const balance = partyBalance(party);
  return (
    <Card sx={{ mb: 3 }}>
      <CardContent sx={{ p: 3 }}>
        <Stack direction={{ xs: 'column', md: 'row' }} spacing={3} justifyContent="space-between">
          <Box minWidth={0}>
            {/* The chip sits beside the first line of a name that wraps. */}
            <Stack direction="row" spacing={1.5} alignItems="flex-start" mb={1.5}>
              <Typography variant="h5" fontWeight={700} sx={{ wordBreak: 'break-word' }}>
                {party.name}
              </Typography>
              <Box sx={{ flexShrink: 0, pt: 0.5 }}>
                <PartyTypeChip type={party.type} />
              </Box>
            </Stack>
            <Stack direction="row" flexWrap="wrap" columnGap={3} rowGap={0.5} mb={1}>
              <Detail label="Phone" value={party.mobile} />
              <Detail label="Email" value={party.email} />
              <Detail label="GSTIN" value={party.gstin} monospace />
              <Detail label="PAN" value={party.pan} monospace />
            </Stack>
            {party.billing_address && (
              <Typography variant="body2" color="text.secondary" sx={{ whiteSpace: 'pre-line' }}>
                Address:{' '}
                <Box component="span" sx={{ color: 'text.primary' }}>
                  {party.billing_address}
                </Box>
              </Typography>
            )}
          </Box>
          <Box
            sx={{
              minWidth: 260,
              flexShrink: 0,
              p: 2,
              borderRadius: 2,
              bgcolor: 'action.hover',
              alignSelf: { md: 'flex-start' },
            }}
          >
            <Typography variant="caption" color="text.secondary" sx={{ textTransform: 'uppercase', letterSpacing: 0.5 }}>
              Outstanding Balance
            </Typography>
            <Typography
              variant="h4"
              sx={{ ...mono, fontWeight: 700, color: balance < 0 ? 'error.main' : 'success.main', mb: 1 }}
            >
              {money(currency, balance)}
            </Typography>
            <Divider sx={{ mb: 1 }} />
            <Stack spacing={0.5}>
              <Figure label="Total Sales" amount={party.total_sales || 0} currency={currency} />
              <Figure label="Total Purchases" amount={party.total_purchases || 0} currency={currency} />
              <Figure label="Opening Balance" amount={party.opening_balance || 0} currency={currency} />
            </Stack>
          </Box>
        </Stack>
      </CardContent>
    </Card>
  );
}

export function PartyDetailPage() {
  const { partyId } = useParams();
  const { settings } = useAppSettings();
  const currency = settings.currency_symbol ?? '';
  const [loaded, setLoaded] = useState<Loaded>({ state: 'loading' });
  const [tab, setTab] = useState(0);

  useEffect(() => {
    let current = true;
    setLoaded({ state: 'loading' });
    loadActiveParty(partyId)
      .then((party) => {
        if (current) setLoaded(party ? { state: 'found', party } : { state: 'missing' });
      })
      .catch(() => {
        if (current) setLoaded({ state: 'missing' });
      });
    return () => {
      current = false;
    };
  }, [partyId]);

  let body: ReactNode;
  if (loaded.state === 'loading') {
    body = <Typography color="text.secondary">Loading...</Typography>;
  } else if (loaded.state === 'missing') {
    body = <NotFound />;
  } else {
    const amount = `Amount (${currency})`;
    body = (
      <>
        <PartyCard party={loaded.party} currency={currency} />
        <Tabs value={tab} onChange={(_, v: number) => setTab(v)} sx={{ mb: 2, borderBottom: 1, borderColor: 'divider' }}>
          <Tab label="Sales" />
          <Tab label="Purchases" />
          <Tab label="Returns" />
        </Tabs>
        {tab === 0 && (
          <HistoryTable
            columns={[{ label: 'Invoice #' }, { label: 'Date' }, { label: amount, align: 'right' }, { label: 'Status' }]}
            empty="No sales transactions yet"
          />
        )}
        {tab === 1 && (
          <HistoryTable
            columns={[{ label: 'PO Number' }, { label: 'Date' }, { label: amount, align: 'right' }, { label: 'Status' }]}
            empty="No purchase transactions yet"
          />
        )}
        {tab === 2 && (
          <HistoryTable
            columns={[{ label: 'Return #' }, { label: 'Date' }, { label: amount, align: 'right' }, { label: 'Reason' }]}
            empty="No returns yet"
          />
        )}
      </>
    );
  }

  return (
    <Box>
      <BackButton />
      {body}
    </Box>
  );
}

export default PartyDetailPage;
