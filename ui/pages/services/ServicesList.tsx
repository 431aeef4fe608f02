import { Chip, TableCell, TableRow, Typography } from '@mui/material';
import { api } from '../../api';
import { useAppSettings } from '../../contexts/AppSettingsContext';
import { CatalogList, useCatalogList } from '../../widgets/CatalogList';
import type { SearchAndCategory } from '../../widgets/CategoryFilteredList';
import { EditDeleteButtons } from '../../widgets/EditDeleteButtons';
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
const removeService = (id: number) => api.services.delete(id);

export function ServicesList() {
  const { settings } = useAppSettings();
  const currency = settings.currency_symbol ?? '';
  const catalog = useCatalogList(serviceCategories, serviceRows, removeService, 'The service could not be deleted.');
  const { form, removal } = catalog;
  const columns = [
    'Name',
    'SAC Code',
    'Category',
    { label: `Rate (${currency})`, align: 'right' },
    'Unit',
    { label: 'GST %', align: 'right' },
    { label: 'Status', align: 'center' },
    { label: 'Actions', align: 'center' },
  ] as const;

  return (
    <CatalogList
      catalog={catalog}
      noun="service"
      categoryWidth={160}
      columns={columns}
      dialog={<ServiceFormDialog open={form.open} service={form.target} onClose={form.close} onSaved={catalog.load} />}
    >
      {catalog.rows.map((s) => (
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
          <TableCell>{s.category_name ? <Chip size="small" variant="outlined" label={s.category_name} /> : '—'}</TableCell>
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
    </CatalogList>
  );
}
