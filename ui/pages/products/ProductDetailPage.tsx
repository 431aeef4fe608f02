import { useCallback, useEffect, useRef, useState, type ReactNode } from 'react';
import { useNavigate, useParams } from 'react-router-dom';
import {
  Box,
  Button,
  Card,
  CardContent,
  Chip,
  Divider,
  Grid,
  LinearProgress,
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
import BlockIcon from '@mui/icons-material/Block';
import CurrencyRupeeIcon from '@mui/icons-material/CurrencyRupee';
import EditOutlinedIcon from '@mui/icons-material/EditOutlined';
import Inventory2OutlinedIcon from '@mui/icons-material/Inventory2Outlined';
import PercentIcon from '@mui/icons-material/Percent';
import PrintOutlinedIcon from '@mui/icons-material/PrintOutlined';
import SearchOffIcon from '@mui/icons-material/SearchOff';
import SellOutlinedIcon from '@mui/icons-material/SellOutlined';
import TuneIcon from '@mui/icons-material/Tune';
import { api, type Product, type StockMovement } from '../../api';
import { useAppSettings } from '../../contexts/AppSettingsContext';
import { useAuth } from '../../contexts/AuthContext';
import { BarcodeLabelDialog } from '../../printing/BarcodeLabelDialog';
import { ConfirmDialog } from '../../widgets/ConfirmDialog';
import { EmptyTableRow, HeadCell } from '../../widgets/TableParts';
import { NotFoundPanel } from '../../widgets/NotFoundPanel';
import { FigureCards } from '../../widgets/FigureCard';
import { MovementTypeChip } from '../../widgets/MovementTypeChip';
import { StockAdjustmentDialog, readQuantity, type AdjustmentValues } from '../../widgets/StockAdjustmentDialog';
import { localMinute } from '../../lib/localTime';
import { amountText, money } from '../../lib/money';
import { quantityText, signedQuantityText } from '../../lib/quantity';
import { ProductFormDialog } from '../../widgets/ProductFormDialog';
import {
  SALES_EXAMINED,
  marginText,
  productIdFrom,
  productSales,
  stockBorder,
  stockValues,
  type ProductSaleRow,
} from './productDetail';
import { rateText } from '../../lib/rate';

type Loaded = { state: 'loading' } | { state: 'missing' } | { state: 'found'; product: Product };

const mono = { fontFamily: 'monospace' };
const STOCK_TAB = 1;
const SALES_TAB = 2;

function Code({ label, value, bold = false }: { label: string; value: string | null; bold?: boolean }) {
  if (!value) return null;
  return (
    <Typography variant="body2" color="text.secondary">
      {label}:{' '}
      <Box component="span" sx={{ ...mono, color: 'text.primary', fontWeight: bold ? 700 : 400 }}>
        {value}
      </Box>
    </Typography>
  );
}

function InfoRow({ label, children, monospace = false }: { label: string; children: ReactNode; monospace?: boolean }) {
  return (
    <Stack direction="row" justifyContent="space-between" spacing={2} sx={{ py: 0.75 }}>
      <Typography variant="body2" color="text.secondary">
        {label}
      </Typography>
      <Typography variant="body2" fontWeight={500} textAlign="right" sx={monospace ? mono : undefined}>
        {children}
      </Typography>
    </Stack>
  );
}

function NotFound() {
  return (
    <NotFoundPanel icon={SearchOffIcon} title="Product not found">
      No product has this id. It may have been removed, or the address is wrong.
    </NotFoundPanel>
  );
}

export function ProductDetailPage() {
  const { productId } = useParams();
  const navigate = useNavigate();
  const { settings } = useAppSettings();
  const { user } = useAuth();
  const currency = settings.currency_symbol ?? '';
  const id = productIdFrom(productId);

  const [loaded, setLoaded] = useState<Loaded>({ state: 'loading' });
  const [tab, setTab] = useState(0);
  const [movements, setMovements] = useState<StockMovement[]>([]);
  const [sales, setSales] = useState<ProductSaleRow[] | null>(null);
  const [editing, setEditing] = useState(false);
  const [labels, setLabels] = useState(false);
  const [confirming, setConfirming] = useState(false);
  const [adjusting, setAdjusting] = useState(false);
  const [adjustValues, setAdjustValues] = useState<AdjustmentValues>({ type: 'adjustment', quantity: '', reason: '' });
  // Each load delivers only while it is the newest of its kind.
  const productLoads = useRef(0);
  const movementLoads = useRef(0);
  const salesLoads = useRef(0);

  const loadProduct = useCallback(() => {
    const mine = ++productLoads.current;
    if (id === null) {
      setLoaded({ state: 'missing' });
      return;
    }
    api.products
      .getById(id)
      .then((product) => {
        if (mine === productLoads.current) setLoaded(product ? { state: 'found', product } : { state: 'missing' });
      })
      .catch(() => {
        if (mine === productLoads.current) setLoaded({ state: 'missing' });
      });
  }, [id]);

  const loadMovements = useCallback(() => {
    if (id === null) return;
    const mine = ++movementLoads.current;
    void api.inventory.getMovements(id, null, null, null, null).then((rows) => {
      if (mine === movementLoads.current) setMovements(rows);
    });
  }, [id]);

  const loadSales = useCallback(() => {
    if (id === null) return;
    const mine = ++salesLoads.current;
    setSales(null);
    void productSales(
      id,
      () => api.sales.getAll(null, null, null, SALES_EXAMINED),
      (saleId) => api.sales.getById(saleId),
    ).then((rows) => {
      if (mine === salesLoads.current) setSales(rows);
    });
  }, [id]);

  useEffect(() => {
    setLoaded({ state: 'loading' });
    loadProduct();
  }, [loadProduct]);

  useEffect(() => {
    if (tab === STOCK_TAB) loadMovements();
    if (tab === SALES_TAB) loadSales();
  }, [tab, loadMovements, loadSales]);

  const back = (
    <Button startIcon={<ArrowBackIcon />} onClick={() => navigate('/products')} sx={{ mb: 2 }}>
      Back to Products
    </Button>
  );
  if (loaded.state !== 'found') {
    return (
      <Box>
        {back}
        {loaded.state === 'loading' ? <Typography color="text.secondary">Loading...</Typography> : <NotFound />}
      </Box>
    );
  }

  const product = loaded.product;
  const unit = product.unit;
    const values = stockValues(product);

  const applyAdjustment = () => {
    const quantity = readQuantity(adjustValues.quantity);
    if (!user || quantity === null) return;
    void api.inventory
      .adjust({
        product_id: product.id,
        adjustment_type: adjustValues.type,
        quantity_change: quantity,
        reason: adjustValues.reason === '' ? null : adjustValues.reason,
        user_id: user.id,
      })
      .then(() => {
        setAdjusting(false);
        setAdjustValues((v) => ({ ...v, quantity: '', reason: '' }));
        loadProduct();
        if (tab === STOCK_TAB) loadMovements();
      });
  };

  const deactivate = () => {
    setConfirming(false);
    void api.products.delete(product.id).then(loadProduct);
  };

  const cards = [
    {
      label: 'Current Stock',
      value: `${quantityText(product.stock_quantity)} ${unit}`,
      color: stockBorder(product),
      icon: <Inventory2OutlinedIcon />,
    },
    { label: 'Selling Price', value: money(currency, product.price), color: '#1565C0', icon: <SellOutlinedIcon /> },
    { label: 'Cost Price', value: money(currency, product.cost_price), color: '#6A1B9A', icon: <CurrencyRupeeIcon /> },
    { label: 'GST Rate', value: rateText(product.gst_rate), color: '#00838F', icon: <PercentIcon /> },
    { label: 'Cess Rate', value: rateText(product.cess_rate), color: '#5D4037', icon: <PercentIcon /> },
  ];

  return (
    <Box>
      {back}
      <Card variant="outlined" sx={{ mb: 2 }}>
        <CardContent sx={{ p: 3 }}>
          <Stack direction={{ xs: 'column', md: 'row' }} spacing={2} justifyContent="space-between">
            <Box minWidth={0}>
              <Stack direction="row" spacing={1.5} alignItems="center" mb={1}>
                <Typography variant="h5" fontWeight={700} sx={{ wordBreak: 'break-word' }}>
                  {product.name}
                </Typography>
                <Chip
                  size="small"
                  color={product.is_active ? 'success' : 'error'}
                  label={product.is_active ? 'Active' : 'Inactive'}
                />
              </Stack>
              <Stack direction="row" flexWrap="wrap" columnGap={3} rowGap={0.5} alignItems="center">
                <Code label="Item Code" value={product.item_code} bold />
                <Code label="SKU" value={product.sku} />
                <Code label="Barcode" value={product.barcode} />
                <Code label="HSN" value={product.hsn_code} />
                {product.category_name && <Chip size="small" variant="outlined" label={product.category_name} />}
              </Stack>
            </Box>
            <Stack direction="row" spacing={1} flexWrap="wrap" useFlexGap alignItems="flex-start" flexShrink={0}>
              <Button variant="outlined" startIcon={<EditOutlinedIcon />} onClick={() => setEditing(true)}>
                Edit
              </Button>
              <Button variant="outlined" startIcon={<TuneIcon />} onClick={() => setAdjusting(true)}>
                Adjust Stock
              </Button>
              <Button variant="outlined" startIcon={<PrintOutlinedIcon />} onClick={() => setLabels(true)}>
                Print Barcode
              </Button>
              {product.is_active && (
                <Button variant="outlined" color="error" startIcon={<BlockIcon />} onClick={() => setConfirming(true)}>
                  Deactivate
                </Button>
              )}
            </Stack>
          </Stack>
        </CardContent>
      </Card>

      <FigureCards cards={cards} size={{ xs: 12, sm: 6, md: 'grow' }} spacing={1.5} />

      <Tabs value={tab} onChange={(_, v: number) => setTab(v)} sx={{ mb: 2, borderBottom: 1, borderColor: 'divider' }}>
        <Tab label="Overview" />
        <Tab label="Stock History" />
        <Tab label="Sales History" />
      </Tabs>

      {tab === 0 && (
        <Grid container spacing={2}>
          <Grid size={{ xs: 12, md: 6 }}>
            <Paper variant="outlined" sx={{ p: 2, height: '100%' }}>
              <Typography variant="subtitle1" fontWeight={700} gutterBottom>
                Product Information
              </Typography>
              <InfoRow label="Product Name">{product.name}</InfoRow>
              <InfoRow label="Item Code" monospace={Boolean(product.item_code)}>
                {product.item_code || '--'}
              </InfoRow>
              <InfoRow label="SKU" monospace={Boolean(product.sku)}>
                {product.sku || '--'}
              </InfoRow>
              <InfoRow label="Barcode" monospace={Boolean(product.barcode)}>
                {product.barcode || '--'}
              </InfoRow>
              <InfoRow label="HSN Code" monospace={Boolean(product.hsn_code)}>
                {product.hsn_code || '--'}
              </InfoRow>
              <InfoRow label="Category">{product.category_name || '--'}</InfoRow>
              <InfoRow label="Unit">{unit}</InfoRow>
              <InfoRow label="Track Inventory">{product.track_inventory ? 'Yes' : 'No'}</InfoRow>
              <InfoRow label="Status">{product.is_active ? 'Active' : 'Inactive'}</InfoRow>
            </Paper>
          </Grid>
          <Grid size={{ xs: 12, md: 6 }}>
            <Paper variant="outlined" sx={{ p: 2, height: '100%' }}>
              <Typography variant="subtitle1" fontWeight={700} gutterBottom>
                Pricing &amp; Stock
              </Typography>
              <InfoRow label="Selling Price">{money(currency, product.price)}</InfoRow>
              <InfoRow label="Cost Price">{money(currency, product.cost_price)}</InfoRow>
              <InfoRow label="Margin">{marginText(product.price, product.cost_price)}</InfoRow>
              <InfoRow label="GST Rate">{rateText(product.gst_rate)}</InfoRow>
              <InfoRow label="Cess Rate">{rateText(product.cess_rate)}</InfoRow>
              <Divider sx={{ my: 1 }} />
              <InfoRow label="Current Stock">
                {quantityText(product.stock_quantity)} {unit}
              </InfoRow>
              <InfoRow label="Low Stock Threshold">
                {quantityText(product.low_stock_threshold)} {unit}
              </InfoRow>
              <InfoRow label="Stock Value (Cost)">{money(currency, values.cost)}</InfoRow>
              <InfoRow label="Stock Value (Retail)">{money(currency, values.retail)}</InfoRow>
            </Paper>
          </Grid>
        </Grid>
      )}

      {tab === STOCK_TAB && (
        <TableContainer component={Paper} variant="outlined">
          <Table size="small">
            <TableHead>
              <TableRow>
                <HeadCell>Date</HeadCell>
                <HeadCell>Type</HeadCell>
                <HeadCell align="right">Qty Change</HeadCell>
                <HeadCell>Reason</HeadCell>
                <HeadCell>User</HeadCell>
              </TableRow>
            </TableHead>
            <TableBody>
              {movements.map((m) => (
                <TableRow key={m.id} hover data-testid="movement-row">
                  <TableCell sx={{ ...mono, whiteSpace: 'nowrap' }}>{localMinute(m.created_at)}</TableCell>
                  <TableCell>
                    <MovementTypeChip type={m.type} />
                  </TableCell>
                  <TableCell
                    align="right"
                    sx={{ ...mono, fontWeight: 700, color: m.quantity_change > 0 ? 'success.main' : 'error.main' }}
                  >
                    {signedQuantityText(m.quantity_change)}
                  </TableCell>
                  <TableCell>{m.reason || '--'}</TableCell>
                  <TableCell>{m.user_name}</TableCell>
                </TableRow>
              ))}
              {movements.length === 0 && <EmptyTableRow colSpan={5}>No stock history found</EmptyTableRow>}
            </TableBody>
          </Table>
        </TableContainer>
      )}

      {tab === SALES_TAB && (
        <TableContainer component={Paper} variant="outlined">
          {sales === null && <LinearProgress />}
          <Table size="small">
            <TableHead>
              <TableRow>
                <HeadCell>Invoice #</HeadCell>
                <HeadCell>Date</HeadCell>
                <HeadCell align="right">Qty Sold</HeadCell>
                <HeadCell align="right">Price ({currency})</HeadCell>
                <HeadCell align="right">Total ({currency})</HeadCell>
                <HeadCell>Customer</HeadCell>
              </TableRow>
            </TableHead>
            <TableBody>
              {(sales ?? []).map((row) => (
                <TableRow key={row.saleId} hover data-testid="product-sale-row">
                  <TableCell sx={{ ...mono, fontWeight: 700 }}>{row.invoiceNumber}</TableCell>
                  <TableCell>{row.date}</TableCell>
                  <TableCell align="right">{quantityText(row.quantity)}</TableCell>
                  <TableCell align="right" sx={mono}>
                    {amountText(row.unitPrice)}
                  </TableCell>
                  <TableCell align="right" sx={{ ...mono, fontWeight: 600 }}>
                    {amountText(row.total)}
                  </TableCell>
                  <TableCell>{row.customer}</TableCell>
                </TableRow>
              ))}
              {sales !== null && sales.length === 0 && (
                <EmptyTableRow colSpan={6}>No sales history found</EmptyTableRow>
              )}
            </TableBody>
          </Table>
        </TableContainer>
      )}

      <ProductFormDialog open={editing} product={product} onClose={() => setEditing(false)} onSaved={loadProduct} />
      <BarcodeLabelDialog open={labels} product={product} onClose={() => setLabels(false)} />
      <StockAdjustmentDialog
        open={adjusting}
        product={product}
        values={adjustValues}
        onChange={setAdjustValues}
        onCancel={() => setAdjusting(false)}
        onApply={applyAdjustment}
      />
      <ConfirmDialog
        open={confirming}
        title="Deactivate Product"
        message={`Are you sure you want to deactivate "${product.name}"?`}
        confirmLabel="Deactivate"
        confirmColor="error"
        onConfirm={deactivate}
        onCancel={() => setConfirming(false)}
      />
    </Box>
  );
}

export default ProductDetailPage;
