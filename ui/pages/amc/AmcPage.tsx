import { Fragment, useCallback, useEffect, useState } from 'react';
import {
  Box,
  Button,
  Chip,
  Collapse,
  IconButton,
  Paper,
  Stack,
  Table,
  TableBody,
  TableCell,
  TableContainer,
  TableHead,
  TableRow,
  ToggleButton,
  ToggleButtonGroup,
  Typography,
} from '@mui/material';
import { alpha } from '@mui/material/styles';
import AddIcon from '@mui/icons-material/Add';
import AssignmentOutlinedIcon from '@mui/icons-material/AssignmentOutlined';
import CheckCircleOutlineIcon from '@mui/icons-material/CheckCircleOutline';
import HighlightOffIcon from '@mui/icons-material/HighlightOff';
import KeyboardArrowDownIcon from '@mui/icons-material/KeyboardArrowDown';
import KeyboardArrowUpIcon from '@mui/icons-material/KeyboardArrowUp';
import TrendingUpIcon from '@mui/icons-material/TrendingUp';
import WarningAmberIcon from '@mui/icons-material/WarningAmber';
import { api, type AmcContract, type Party, type Service } from '../../api';
import { useAppSettings } from '../../contexts/AppSettingsContext';
import { localDay } from '../../lib/localTime';
import { DeleteConfirmation } from '../../widgets/DeleteConfirmation';
import { EditDeleteButtons } from '../../widgets/EditDeleteButtons';
import { PageTitle } from '../../widgets/PageTitle';
import { EmptyTableRow, RowCount } from '../../widgets/TableParts';
import { useConfirmedDelete } from '../../widgets/useConfirmedDelete';
import { useDialogTarget } from '../../widgets/useDialogTarget';
import { FigureCards } from '../../widgets/FigureCard';
import { InstantSearchField } from '../../widgets/SearchField';
import {
  amcFigures,
  contractCurrentYear,
  contractValue,
  formatMoney,
  isExpiringSoon,
  screenStatus,
  shownContracts,
  type ScreenStatus,
  type StatusFilter,
} from './amcFigures';
import { AmcFormDialog } from './AmcFormDialog';
import { buildEscalationSchedule, totalContractValue } from './escalation';
import { ScheduleTable } from './ScheduleTable';
import { rateText } from '../../lib/rate';

const COLUMNS = 12;
const figure = { fontFamily: "'Roboto Mono', monospace", fontWeight: 600 };

function StatusChip({ status }: { status: ScreenStatus }) {
  if (status === 'active') return <Chip size="small" color="success" label="active" />;
  return <Chip size="small" variant="outlined" color={status === 'upcoming' ? 'warning' : 'error'} label={status} />;
}

function Breakdown({ contract }: { contract: AmcContract }) {
  const { amount, escalation_rate: rate, start_date: start, contract_years: years } = contract;
  return (
    <Box sx={{ py: 1.5, pl: 6 }}>
      <Typography variant="subtitle2" fontWeight={600} gutterBottom>
        Yearly Breakdown — {rateText(rate)} annual escalation over {years} years
      </Typography>
      <Paper variant="outlined" sx={{ maxWidth: 700 }}>
        <ScheduleTable
          rows={buildEscalationSchedule(amount, rate, start, years)}
          total={totalContractValue(amount, rate, years)}
        />
      </Paper>
    </Box>
  );
}

export function AmcPage() {
  const { settings } = useAppSettings();
  const currency = settings.currency_symbol ?? '';
  const [contracts, setContracts] = useState<AmcContract[]>([]);
  const [parties, setParties] = useState<Party[]>([]);
  const [services, setServices] = useState<Service[]>([]);
  const [filter, setFilter] = useState<StatusFilter>('all');
  const [search, setSearch] = useState('');
  const [expanded, setExpanded] = useState<Set<number>>(new Set());
  const form = useDialogTarget<AmcContract>();

  const load = useCallback(() => {
    void api.amc.getAll().then(setContracts);
  }, []);

  useEffect(() => {
    load();
    void api.parties.getAll().then(setParties);
    void api.services.getAll().then(setServices);
  }, [load]);

  const removal = useConfirmedDelete<AmcContract>(
    (id) => api.amc.delete(id),
    load,
    'The contract could not be deleted.',
  );

  // Statuses and marks follow the clock at every drawing.
  const now = Date.now();
  const today = localDay(new Date(now));
  const figures = amcFigures(contracts, today);
  const shown = shownContracts(contracts, filter, search, today);

  const toggle = (id: number) =>
    setExpanded((open) => {
      const next = new Set(open);
      if (!next.delete(id)) next.add(id);
      return next;
    });

  const cards = [
    { label: 'Total Contracts', value: figures.total, color: '#1565C0', icon: <AssignmentOutlinedIcon /> },
    { label: 'Active', value: figures.active, color: '#2E7D32', icon: <CheckCircleOutlineIcon /> },
    { label: 'Expiring Soon', value: figures.expiringSoon, color: '#E65100', icon: <WarningAmberIcon /> },
    { label: 'Expired', value: figures.expired, color: '#C62828', icon: <HighlightOffIcon /> },
    {
      label: 'Total Contract Value',
      value: `${currency} ${formatMoney(figures.activeValue)}`,
      color: '#6A1B9A',
      icon: <TrendingUpIcon />,
    },
  ];

  return (
    <Box>
      <PageTitle>AMC - Annual Maintenance Contracts</PageTitle>

      <FigureCards cards={cards} size={{ xs: 6, sm: 3 }} spacing={2} />

      <Stack direction={{ xs: 'column', md: 'row' }} spacing={2} alignItems={{ md: 'center' }} mb={2}>
        <ToggleButtonGroup
          size="small"
          exclusive
          sx={{ '& .MuiToggleButton-root': { textTransform: 'none', px: 1.5 } }}
          value={filter}
          onChange={(_, value: StatusFilter | null) => value && setFilter(value)}
        >
          <ToggleButton value="all">All ({figures.total})</ToggleButton>
          <ToggleButton value="active">Active ({figures.active})</ToggleButton>
          <ToggleButton value="upcoming">Upcoming ({figures.upcoming})</ToggleButton>
          <ToggleButton value="expired">Expired ({figures.expired})</ToggleButton>
        </ToggleButtonGroup>
        <InstantSearchField value={search} onChange={setSearch} placeholder="Search..." width={240} />
        <Box flexGrow={1} />
        <Button variant="contained" startIcon={<AddIcon />} onClick={() => form.show(null)}>
          Add AMC
        </Button>
      </Stack>

      <TableContainer component={Paper} variant="outlined">
        {/* Twelve columns: narrow padding, so that they fit beside the navigation. */}
        <Table size="small" sx={{ '& .MuiTableCell-root': { px: 0.75 } }}>
          <TableHead>
            <TableRow>
              <TableCell padding="checkbox" />
              <TableCell>Party Name</TableCell>
              <TableCell>Product / Service</TableCell>
              <TableCell>Contact</TableCell>
              <TableCell>Start Date</TableCell>
              <TableCell>End Date</TableCell>
              <TableCell align="right">
                Base Amount
                <br />({currency})
              </TableCell>
              <TableCell align="right">
                Current Year
                <br />({currency})
              </TableCell>
              <TableCell>Escalation</TableCell>
              <TableCell align="right">
                Total Value
                <br />({currency})
              </TableCell>
              <TableCell>Status</TableCell>
              <TableCell align="center">Actions</TableCell>
            </TableRow>
          </TableHead>
          <TableBody>
            {shown.map((c) => {
              const expiring = isExpiringSoon(c, today);
              const current = contractCurrentYear(c, now);
              const open = expanded.has(c.id);
              return (
                <Fragment key={c.id}>
                  <TableRow
                    hover
                    sx={expiring ? { bgcolor: (theme) => alpha(theme.palette.warning.main, 0.08) } : undefined}
                  >
                    <TableCell padding="checkbox">
                      {c.escalation_enabled && (
                        <IconButton
                          size="small"
                          aria-label={open ? `Hide breakdown of ${c.party_name}` : `Show breakdown of ${c.party_name}`}
                          onClick={() => toggle(c.id)}
                        >
                          {open ? <KeyboardArrowUpIcon fontSize="small" /> : <KeyboardArrowDownIcon fontSize="small" />}
                        </IconButton>
                      )}
                    </TableCell>
                    <TableCell sx={{ fontWeight: 500 }}>{c.party_name}</TableCell>
                    <TableCell>{c.product_service_name}</TableCell>
                    <TableCell sx={{ fontFamily: "'Roboto Mono', monospace", whiteSpace: 'nowrap' }}>
                      {c.contact_number || '—'}
                    </TableCell>
                    <TableCell sx={{ whiteSpace: 'nowrap' }}>{c.start_date}</TableCell>
                    <TableCell sx={{ whiteSpace: 'nowrap' }}>
                      {c.end_date}
                      {expiring && (
                        <Typography variant="caption" component="div" color="warning.main" fontWeight={700}>
                          Expiring soon
                        </Typography>
                      )}
                    </TableCell>
                    <TableCell align="right" sx={{ ...figure, whiteSpace: 'nowrap' }}>
                      {formatMoney(c.amount)}
                    </TableCell>
                    <TableCell align="right" sx={{ ...figure, whiteSpace: 'nowrap' }}>
                      {current === null ? '—' : formatMoney(current)}
                    </TableCell>
                    <TableCell>
                      {c.escalation_enabled ? (
                        <Chip size="small" variant="outlined" color="info" label={`${rateText(c.escalation_rate)} / yr`} />
                      ) : (
                        '—'
                      )}
                    </TableCell>
                    <TableCell align="right" sx={{ ...figure, whiteSpace: 'nowrap' }}>
                      {formatMoney(contractValue(c))}
                    </TableCell>
                    <TableCell>
                      <StatusChip status={screenStatus(c, today)} />
                    </TableCell>
                    <TableCell align="center" sx={{ whiteSpace: 'nowrap' }}>
                      <EditDeleteButtons
                        name={c.party_name}
                        onEdit={() => form.show(c)}
                        onDelete={() => removal.ask(c)}
                      />
                    </TableCell>
                  </TableRow>
                  {c.escalation_enabled && (
                    <TableRow>
                      <TableCell colSpan={COLUMNS} sx={{ py: 0, borderBottom: open ? undefined : 'none' }}>
                        <Collapse in={open} timeout="auto" unmountOnExit>
                          <Breakdown contract={c} />
                        </Collapse>
                      </TableCell>
                    </TableRow>
                  )}
                </Fragment>
              );
            })}
            {shown.length === 0 && (
              <EmptyTableRow
                colSpan={COLUMNS}
                icon={<AssignmentOutlinedIcon sx={{ fontSize: 48, color: 'action.disabled' }} />}
              >
                No contracts found
              </EmptyTableRow>
            )}
          </TableBody>
        </Table>
      </TableContainer>
      <RowCount count={shown.length} one="contract" many="contracts" />

      <AmcFormDialog
        open={form.open}
        contract={form.target}
        parties={parties}
        services={services}
        onClose={form.close}
        onSaved={load}
      />

      <DeleteConfirmation
        removal={removal}
        title="Delete AMC"
        message={`Are you sure you want to delete the contract for "${removal.target?.party_name ?? ''}"?`}
      />
    </Box>
  );
}
