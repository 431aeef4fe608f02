import { useNavigate } from 'react-router-dom';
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
import { api, type Product } from '../../api';
import { useAppSettings } from '../../contexts/AppSettingsContext';
import { CategoryFilterBar, type SearchAndCategory, useCategoryFilteredList } from '../../widgets/CategoryFilteredList';
import { DeleteConfirmation } from '../../widgets/DeleteConfirmation';
import { EditDeleteButtons } from '../../widgets/EditDeleteButtons';
import { EmptyTableRow, RowCount } from '../../widgets/TableParts';
import { useConfirmedDelete } from '../../widgets/useConfirmedDelete';
import { useDialogTarget } from '../../widgets/useDialogTarget';
import { quantityText } from '../../lib/quantity';
import { amountText } from '../../lib/money';
import { ProductFormDialog } from '../../widgets/ProductFormDialog';
import { STATUS_COLOR, stockStatus } from '../../lib/stockStatus';
import { rateText } from '../../lib/rate';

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

export function ProductsList() {
  const navigate = useNavigate();
  const { settings } = useAppSettings();
  const currency = settings.currency_symbol ?? '';
  const list = useCategoryFilteredList(productCategories, productRows);
  const products = list.rows;
  const load = list.load;
  const form = useDialogTarget<Product>();

  const removal = useConfirmedDelete<Product>(
    (id) => api.products.delete(id),
    load,
    'The product could not be deleted.',
  );

  const count = products.length;

  return (
    <Box>
      <CategoryFilterBar
        search={list.search}
        onSearch={list.setSearch}
        searchPlaceholder="Search products..."
        categoryId={list.categoryId}
        onCategory={list.setCategoryId}
        categories={list.categories}
        categoryWidth={200}
        addLabel="Add Product"
        onAdd={() => form.show(null)}
      />

      <TableContainer component={Paper} variant="outlined">
        <Table size="small">
          <TableHead>
            <TableRow>
              <TableCell>Code</TableCell>
              <TableCell>Name</TableCell>
              <TableCell>HSN</TableCell>
              <TableCell>Category</TableCell>
              <TableCell align="right">Price ({currency})</TableCell>
              <TableCell align="right">GST %</TableCell>
              <TableCell>Stock</TableCell>
              <TableCell align="right">Actions</TableCell>
            </TableRow>
          </TableHead>
          <TableBody>
            {products.map((p) => (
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
                <TableCell>
                  {p.category_name ? <Chip size="small" variant="outlined" label={p.category_name} /> : '—'}
                </TableCell>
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
            {count === 0 && <EmptyTableRow colSpan={8}>No products found</EmptyTableRow>}
          </TableBody>
        </Table>
      </TableContainer>
      <RowCount count={count} one="product" many="products" />

      <ProductFormDialog open={form.open} product={form.target} onClose={form.close} onSaved={load} />

      <DeleteConfirmation
        removal={removal}
        title="Delete Product"
        message={`Are you sure you want to delete "${removal.target?.name ?? ''}"?`}
      />
    </Box>
  );
}
