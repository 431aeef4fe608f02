import {
  Box,
  Chip,
  Paper,
  Table,
  TableBody,
  TableCell,
  TableContainer,
  TableHead,
  TableRow,
  Typography,
} from '@mui/material';
import { api, type Service } from '../../api';
import { useAppSettings } from '../../contexts/AppSettingsContext';
import { CategoryFilterBar, type SearchAndCategory, useCategoryFilteredList } from '../../widgets/CategoryFilteredList';
import { DeleteConfirmation } from '../../widgets/DeleteConfirmation';
import { EditDeleteButtons } from '../../widgets/EditDeleteButtons';
import { EmptyTableRow, RowCount } from '../../widgets/TableParts';
import { useConfirmedDelete } from '../../widgets/useConfirmedDelete';
import { useDialogTarget } from '../../widgets/useDialogTarget';
import { amountText } from '../../lib/money';
import { ServiceFormDialog } from './ServiceFormDialog';
import { rateText } from '../../lib/rate';

const mono = { fontFamily: "'Roboto Mono', monospace" };

function StatusChip({ status }: { status: string }) {
  if (status === 'active') return <Chip size="small" color="success" label={status} />;
  return <Chip size="small" variant="outlined" color={status === 'inactive' ? 'warning' : 'error'} label={status} />;
}

const serviceCategories = () => api.serviceCategories.getAll();
const serviceRows = (filters: SearchAndCategory) => api.services.getAll(filters);

export function ServicesList() {
  const { settings } = useAppSettings();
  const currency = settings.currency_symbol ?? '';
  const list = useCategoryFilteredList(serviceCategories, serviceRows);
  const services = list.rows;
  const load = list.load;
  const form = useDialogTarget<Service>();

  const removal = useConfirmedDelete<Service>(
    (id) => api.services.delete(id),
    load,
    'The service could not be deleted.',
  );

  const count = services.length;

  return (
    <Box>
      <CategoryFilterBar
        search={list.search}
        onSearch={list.setSearch}
        searchPlaceholder="Search services..."
        categoryId={list.categoryId}
        onCategory={list.setCategoryId}
        categories={list.categories}
        categoryWidth={160}
        addLabel="Add Service"
        onAdd={() => form.show(null)}
      />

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
                  {amountText(s.rate)}
                </TableCell>
                <TableCell>
                  <Chip size="small" variant="outlined" label={s.unit.toLowerCase()} />
                </TableCell>
                <TableCell align="right">{rateText(s.gst_rate)}</TableCell>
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
