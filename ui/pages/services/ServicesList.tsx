import { useCallback, useEffect, useState } from 'react';
import {
  Box,
  Button,
  Chip,
  MenuItem,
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
import AddIcon from '@mui/icons-material/Add';
import { api, type Service, type ServiceCategory, type ServiceFilters } from '../../api';
import { useAppSettings } from '../../contexts/AppSettingsContext';
import { DeleteConfirmation } from '../../shell/DeleteConfirmation';
import { EditDeleteButtons } from '../../shell/EditDeleteButtons';
import { SearchField } from '../../shell/SearchField';
import { EmptyTableRow, RowCount } from '../../shell/TableParts';
import { useConfirmedDelete } from '../../shell/useConfirmedDelete';
import { useDialogTarget } from '../../shell/useDialogTarget';
import { useNewestOnly } from '../../shell/useNewestOnly';
import { ServiceFormDialog } from './ServiceFormDialog';

const mono = { fontFamily: "'Roboto Mono', monospace" };

function StatusChip({ status }: { status: string }) {
  if (status === 'active') return <Chip size="small" color="success" label={status} />;
  return <Chip size="small" variant="outlined" color={status === 'inactive' ? 'warning' : 'error'} label={status} />;
}

export function ServicesList() {
  const { settings } = useAppSettings();
  const currency = settings.currency_symbol ?? '';
  const [search, setSearch] = useState('');
  const [categoryId, setCategoryId] = useState('');
  const [categories, setCategories] = useState<ServiceCategory[]>([]);
  const [services, setServices] = useState<Service[]>([]);
  const form = useDialogTarget<Service>();
  const newest = useNewestOnly();

  useEffect(() => {
    void api.serviceCategories.getAll().then(setCategories);
  }, []);

  const load = useCallback(() => {
    const filters: ServiceFilters = {};
    if (search) filters.search = search;
    if (categoryId) filters.category_id = Number.parseInt(categoryId, 10);
    newest(api.services.getAll(filters), setServices);
  }, [newest, search, categoryId]);

  useEffect(load, [load]);

  const removal = useConfirmedDelete<Service>(
    (id) => api.services.delete(id),
    load,
    'The service could not be deleted.',
  );

  const count = services.length;

  return (
    <Box>
      <Stack direction={{ xs: 'column', sm: 'row' }} spacing={2} alignItems={{ sm: 'center' }} mb={2}>
        <SearchField value={search} onChange={setSearch} placeholder="Search services..." />
        <TextField
          select
          size="small"
          label="Category"
          value={categoryId}
          onChange={(e) => setCategoryId(e.target.value)}
          sx={{ minWidth: 160 }}
          slotProps={{ select: { displayEmpty: true }, inputLabel: { shrink: true } }}
        >
          <MenuItem value="">All Categories</MenuItem>
          {categories.map((c) => (
            <MenuItem key={c.id} value={String(c.id)}>
              {c.name}
            </MenuItem>
          ))}
        </TextField>
        <Box flexGrow={1} />
        <Button variant="contained" startIcon={<AddIcon />} onClick={() => form.show(null)}>
          Add Service
        </Button>
      </Stack>

      <TableContainer component={Paper} variant="outlined">
        <Table size="small">
          <TableHead>
            <TableRow>
              <TableCell>Name</TableCell>
              <TableCell>SAC Code</TableCell>
              <TableCell>Category</TableCell>
              <TableCell align="right">Rate ({currency})</TableCell>
              <TableCell>Unit</TableCell>
              <TableCell align="right">GST %</TableCell>
              <TableCell align="center">Status</TableCell>
              <TableCell align="center">Actions</TableCell>
            </TableRow>
          </TableHead>
          <TableBody>
            {services.map((s) => (
              <TableRow key={s.id} hover>
                <TableCell>
                  <Typography variant="body2" fontWeight={500}>
                    {s.name}
                  </Typography>
                  {s.description && (
                    <Typography variant="caption" color="text.secondary">
                      {s.description}
                    </Typography>
                  )}
                </TableCell>
                <TableCell sx={mono}>{s.sac_code || '—'}</TableCell>
                <TableCell>
                  {s.category_name ? <Chip size="small" variant="outlined" label={s.category_name} /> : '—'}
                </TableCell>
                <TableCell align="right" sx={{ ...mono, fontWeight: 600 }}>
                  {s.rate.toFixed(2)}
                </TableCell>
                <TableCell>
                  <Chip size="small" variant="outlined" label={s.unit.toLowerCase()} />
                </TableCell>
                <TableCell align="right">{s.gst_rate}%</TableCell>
                <TableCell align="center">
                  <StatusChip status={s.status} />
                </TableCell>
                <TableCell align="center" sx={{ whiteSpace: 'nowrap' }}>
                  <EditDeleteButtons name={s.name} onEdit={() => form.show(s)} onDelete={() => removal.ask(s)} />
                </TableCell>
              </TableRow>
            ))}
            {count === 0 && <EmptyTableRow colSpan={8}>No services found</EmptyTableRow>}
          </TableBody>
        </Table>
      </TableContainer>
      <RowCount count={count} one="service" many="services" />

      <ServiceFormDialog open={form.open} service={form.target} onClose={form.close} onSaved={load} />

      <DeleteConfirmation
        removal={removal}
        title="Delete Service"
        message={`Are you sure you want to delete "${removal.target?.name ?? ''}"?`}
      />
    </Box>
  );
}
