import { useCallback, useEffect, useState } from 'react';
import { useNavigate } from 'react-router-dom';
import {
  Box,
  Button,
  Stack,
  Tab,
  TableCell,
  TableRow,
  Tabs,
  Typography,
} from '@mui/material';
import AddIcon from '@mui/icons-material/Add';
import { api, type Party } from '../../api';
import { useAppSettings } from '../../contexts/AppSettingsContext';
import { DeleteConfirmation } from '../../widgets/DeleteConfirmation';
import { EditDeleteButtons } from '../../widgets/EditDeleteButtons';
import { PageTitle } from '../../widgets/PageTitle';
import { SearchField } from '../../widgets/SearchField';
import { EmptyTableRow, OutlinedTable, RowCount } from '../../widgets/TableParts';
import { useConfirmedDelete } from '../../widgets/useConfirmedDelete';
import { useDialogTarget } from '../../widgets/useDialogTarget';
import { useNewestOnly } from '../../widgets/useNewestOnly';
import { amountText } from '../../lib/money';
import { PartyFormDialog } from './PartyFormDialog';
import { PartyTypeChip } from './PartyTypeChip';
import { partyBalance } from './partyForm';

// The tabs and the type each one asks for; the back end adds "both" to either type.
const TABS: { label: string; type: string | null }[] = [
  { label: 'All', type: null },
  { label: 'Customers', type: 'customer' },
  { label: 'Vendors', type: 'vendor' },
];

const mono = { fontFamily: 'monospace' };

export function PartiesPage() {
  const navigate = useNavigate();
  const { settings } = useAppSettings();
  const currency = settings.currency_symbol ?? '';
  const [tab, setTab] = useState(0);
  const [search, setSearch] = useState('');
  const [parties, setParties] = useState<Party[]>([]);
  const form = useDialogTarget<Party>();
  const newest = useNewestOnly();

  const load = useCallback(() => {
    newest(api.parties.getAll(search || null, TABS[tab].type), setParties);
  }, [newest, search, tab]);

  useEffect(load, [load]);

  const removal = useConfirmedDelete<Party>(
    (id) => api.parties.delete(id),
    load,
    'The party could not be deleted.',
  );

  const count = parties.length;

  return (
    <Box>
      <PageTitle>Parties</PageTitle>
      <Tabs value={tab} onChange={(_, value: number) => setTab(value)} sx={{ mb: 2, borderBottom: 1, borderColor: 'divider' }}>
        {TABS.map((t) => (
          <Tab key={t.label} label={t.label} />
        ))}
      </Tabs>

      <Stack direction={{ xs: 'column', sm: 'row' }} spacing={2} alignItems={{ sm: 'center' }} mb={2}>
        {/* Wide enough for the whole placeholder. */}
        <Box sx={{ '& .MuiTextField-root': { width: { xs: '100%', sm: 370 } } }}>
          <SearchField value={search} onChange={setSearch} placeholder="Search by name, phone, or GSTIN..." />
        </Box>
        <Box flexGrow={1} />
        <Button variant="contained" startIcon={<AddIcon />} onClick={() => form.show(null)}>
          Add Party
        </Button>
      </Stack>

      <OutlinedTable
        columns={[
          'Name',
          'Phone',
          'Email',
          'GSTIN',
          'Type',
          { label: `Balance (${currency})`, align: 'right', sx: { whiteSpace: 'nowrap' } },
          { label: 'Actions', align: 'center' },
        ]}
      >
        {parties.map((p) => {
          const balance = partyBalance(p);
          return (
            <TableRow key={p.id} hover sx={{ cursor: 'pointer' }} onClick={() => navigate(`/parties/${p.id}`)}>
              <TableCell sx={{ minWidth: { xs: 120, lg: 160 } }}>
                <Typography variant="body2" fontWeight={500}>
                  {p.name}
                </Typography>
              </TableCell>
              <TableCell sx={{ whiteSpace: 'nowrap' }}>{p.mobile || '—'}</TableCell>
              <TableCell>
                {/* A long address is cut short (shown whole on hover) so the name keeps its room. */}
                <Box
                  title={p.email || undefined}
                  sx={{ maxWidth: { xs: 140, lg: 220 }, overflow: 'hidden', textOverflow: 'ellipsis', whiteSpace: 'nowrap' }}
                >
                  {p.email || '—'}
                </Box>
              </TableCell>
              <TableCell sx={{ whiteSpace: 'nowrap', ...(p.gstin ? { ...mono, fontSize: '0.8rem' } : {}) }}>
                {p.gstin || '—'}
              </TableCell>
              <TableCell>
                <PartyTypeChip type={p.type} />
              </TableCell>
              <TableCell
                align="right"
                sx={{ ...mono, color: balance < 0 ? 'error.main' : undefined, whiteSpace: 'nowrap' }}
              >
                {amountText(balance)}
              </TableCell>
              <TableCell align="center" onClick={(e) => e.stopPropagation()} sx={{ whiteSpace: 'nowrap', cursor: 'default' }}>
                <EditDeleteButtons name={p.name} onEdit={() => form.show(p)} onDelete={() => removal.ask(p)} />
              </TableCell>
            </TableRow>
          );
        })}
        {count === 0 && <EmptyTableRow colSpan={7}>No parties found</EmptyTableRow>}
      </OutlinedTable>
      <RowCount count={count} one="party" many="parties" />

      <PartyFormDialog open={form.open} party={form.target} onClose={form.close} onSaved={load} />

      <DeleteConfirmation
        removal={removal}
        title="Delete Party"
        message={`Are you sure you want to delete "${removal.target?.name ?? ''}"?`}
      />
    </Box>
  );
}

export default PartiesPage;
