import { useNavigate } from 'react-router-dom';
import { Chip, TableCell, TableRow, Typography } from '@mui/material';
import { api, type Product } from '../../api';
import { useAppSettings } from '../../contexts/AppSettingsContext';
import { CatalogList, useCatalogList } from '../../widgets/CatalogList';
import type { SearchAndCategory } from '../../widgets/CategoryFilteredList';
import { EditDeleteButtons } from '../../widgets/EditDeleteButtons';
import { quantityText } from '../../lib/quantity';
import { amountText } from '../../lib/money';
import { rateText } from '../../lib/rate';
import { ProductFormDialog } from '../../widgets/ProductFormDialog';
import { STATUS_COLOR, stockStatus } from '../../lib/stockStatus';

const mono = { fontFamily: 'monospace' };

function StockChip({ product }: { product: Product }) {
  if (!product.track_inventory) return <Chip size="small" label="N/A" />;
  return (
    <Chip
      size="small"
      color={STATUS_COLOR[stockStatus(product)]}
      label={`${quantityText(product.stock_quantity)} ${product.unit}`}
      sx={{ fontWeight: 600 }}
    />
  );
}

const productCategories = () => api.categories.getAll();
const productRows = (filters: SearchAndCategory) => api.products.getAll(filters);
const removeProduct = (id: number) => api.products.delete(id);

export function ProductsList() {
  const navigate = useNavigate();
  const { settings } = useAppSettings();
  const currency = settings.currency_symbol ?? '';
  const catalog = useCatalogList(productCategories, productRows, removeProduct, 'The product could not be deleted.');
  const { form, removal } = catalog;
  const columns = [
    'Code',
    'Name',
    'HSN',
    'Category',
    { label: `Price (${currency})`, align: 'right' },
    { label: 'GST %', align: 'right' },
    'Stock',
    { label: 'Actions', align: 'right' },
  ] as const;

  return (
    <CatalogList
      catalog={catalog}
      noun="product"
      categoryWidth={200}
      columns={columns}
      dialog={<ProductFormDialog open={form.open} product={form.target} onClose={form.close} onSaved={catalog.load} />}
    >
      {catalog.rows.map((p) => (
        <TableRow key={p.id} hover sx={{ cursor: 'pointer' }} onClick={() => navigate(`/products/${p.id}`)}>
          <TableCell sx={{ ...mono, fontWeight: 700 }}>{p.item_code || '—'}</TableCell>
          <TableCell>
            <Typography variant="body2" fontWeight={500}>
              {p.name}
            </Typography>
            {p.barcode && (
              <Typography variant="caption" color="text.secondary" sx={mono}>
                {p.barcode}
              </Typography>
            )}
          </TableCell>
          <TableCell sx={mono}>{p.hsn_code || '—'}</TableCell>
          <TableCell>{p.category_name ? <Chip size="small" variant="outlined" label={p.category_name} /> : '—'}</TableCell>
          <TableCell align="right" sx={{ fontVariantNumeric: 'tabular-nums' }}>
            {amountText(p.price)}
          </TableCell>
          <TableCell align="right">{rateText(p.gst_rate)}</TableCell>
          <TableCell>
            <StockChip product={p} />
          </TableCell>
          <TableCell align="right" onClick={(e) => e.stopPropagation()} sx={{ whiteSpace: 'nowrap' }}>
            <EditDeleteButtons onEdit={() => form.show(p)} onDelete={() => removal.ask(p)} />
          </TableCell>
        </TableRow>
      ))}
    </CatalogList>
  );
}
