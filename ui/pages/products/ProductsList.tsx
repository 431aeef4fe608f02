import { useCallback, useEffect, useState } from 'react';
import { useNavigate } from 'react-router-dom';
import {
  Box,
  Button,
  Chip,
  MenuItem,
  Paper,
  Stack,
  Table,
  TextField,
  TableBody,
  TableCell,
  TableContainer,
  TableHead,
  TableRow,
  Typography,
} from '@mui/material';
import AddIcon from '@mui/icons-material/Add';
import { api, type Category, type Product, type ProductFilters } from '../../api';
import { useAppSettings } from '../../contexts/AppSettingsContext';
import { DeleteConfirmation } from '../../widgets/DeleteConfirmation';
import { EditDeleteButtons } from '../../widgets/EditDeleteButtons';
import { SearchField } from '../../widgets/SearchField';
import { EmptyTableRow, RowCount } from '../../widgets/TableParts';
import { useConfirmedDelete } from '../../widgets/useConfirmedDelete';
import { useDialogTarget } from '../../widgets/useDialogTarget';
import { useNewestOnly } from '../../widgets/useNewestOnly';
import { ProductFormDialog } from './ProductFormDialog';
import { STATUS_COLOR, stockStatus } from './stockStatus';

const mono = { fontFamily: 'monospace' };

function StockChip({ product }: { product: Product }) {
  if (!product.track_inventory) return <Chip size="small" label="N/A" />;
  return (
    <Chip
      size="small"
      color={STATUS_COLOR[stockStatus(product)]}
      label={`${product.stock_quantity} ${product.unit}`}
      sx={{ fontWeight: 600 }}
    />
  );
}

export function ProductsList() {
  const navigate = useNavigate();
  const { settings } = useAppSettings();
  const currency = settings.currency_symbol ?? '';
  const [search, setSearch] = useState('');
  const [categoryId, setCategoryId] = useState('');
  const [categories, setCategories] = useState<Category[]>([]);
  const [products, setProducts] = useState<Product[]>([]);
  const form = useDialogTarget<Product>();
  const newest = useNewestOnly();

  useEffect(() => {
    void api.categories.getAll().then(setCategories);
  }, []);

  const load = useCallback(() => {
    const filters: ProductFilters = {};
    if (search) filters.search = search;
    if (categoryId) filters.category_id = Number(categoryId);
    newest(api.products.getAll(filters), setProducts);
  }, [newest, search, categoryId]);

  useEffect(load, [load]);

  const removal = useConfirmedDelete<Product>(
    (id) => api.products.delete(id),
    load,
    'The product could not be deleted.',
  );

  const count = products.length;

  return (
    <Box>
      <Stack direction={{ xs: 'column', sm: 'row' }} spacing={2} alignItems={{ sm: 'center' }} mb={2}>
        <SearchField value={search} onChange={setSearch} placeholder="Search products..." />
        <TextField
          select
          size="small"
          label="Category"
          value={categoryId}
          onChange={(e) => setCategoryId(e.target.value)}
          sx={{ minWidth: 200 }}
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
          Add Product
        </Button>
      </Stack>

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
                  {p.price.toFixed(2)}
                </TableCell>
                <TableCell align="right">{p.gst_rate}%</TableCell>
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
