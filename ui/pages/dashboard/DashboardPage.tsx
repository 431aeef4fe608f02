import { startTransition, useEffect, useMemo, useState, type ReactNode } from 'react';
import { Box, Card, CardContent, Chip, Grid, Tab, TableCell, TableRow, Tabs, Typography } from '@mui/material';
import AccountBalanceWalletOutlinedIcon from '@mui/icons-material/AccountBalanceWalletOutlined';
import AssignmentReturnOutlinedIcon from '@mui/icons-material/AssignmentReturnOutlined';
import CurrencyRupeeIcon from '@mui/icons-material/CurrencyRupee';
import HandshakeOutlinedIcon from '@mui/icons-material/HandshakeOutlined';
import PeopleOutlineIcon from '@mui/icons-material/PeopleOutline';
import ReceiptLongOutlinedIcon from '@mui/icons-material/ReceiptLongOutlined';
import ShoppingCartOutlinedIcon from '@mui/icons-material/ShoppingCartOutlined';
import WarningAmberIcon from '@mui/icons-material/WarningAmber';
import CheckCircleOutlineIcon from '@mui/icons-material/CheckCircleOutline';
import RemoveShoppingCartOutlinedIcon from '@mui/icons-material/RemoveShoppingCartOutlined';
import { api, type DailySummary, type Party, type Product, type SalesReportRow, type TopProduct } from '../../api';
import { useAppSettings } from '../../contexts/AppSettingsContext';
import { PageTitle } from '../../widgets/PageTitle';
import { quantityText } from '../../lib/quantity';
import {
  amount,
  categoryRows,
  listOf,
  localRange,
  money,
  receivablesPayables,
  recentDays,
  stockHealth,
  topCustomers,
  welcomeLine,
} from '../../lib/businessFigures';
import { FigureListCard, StatCard, TableCard, figureFont } from '../../widgets/ReportParts';

interface Loaded {
  summary: DailySummary | null;
  lowStock: number;
  customers: number;
  salesReturns: number;
  purchaseReturns: number;
  activeAmcs: number;
  parties: Party[];
  trend: SalesReportRow[];
  topProducts: TopProduct[];
  products: Product[];
}

const initial: Loaded = {
  summary: null,
  lowStock: 0,
  customers: 0,
  salesReturns: 0,
  purchaseReturns: 0,
  activeAmcs: 0,
  parties: [],
  trend: [],
  topProducts: [],
  products: [],
};

const ignore = () => undefined;

export function DashboardPage() {
  const { settings } = useAppSettings();
  const symbol = settings.currency_symbol ?? '';
  const [tab, setTab] = useState(0);
  // The frame and the title are drawn first, the figures right after in a
  // render that a move to another screen (a cashier off to billing) replaces.
  const [bodyShown, setBodyShown] = useState(false);
  useEffect(() => startTransition(() => setBodyShown(true)), []);
  const [data, setData] = useState<Loaded>(initial);

  // Loaded once, all at the same time. The first three are not caught: a
  // failure keeps the initial figure and reaches the error recorder.
  useEffect(() => {
    let live = true;
    // In a transition: a figure arriving never holds up a move to another screen.
    const put = <K extends keyof Loaded>(key: K) => (value: Loaded[K]) => {
      if (live) startTransition(() => setData((d) => ({ ...d, [key]: value })));
    };
    const count = (value: unknown) => listOf(value).length;
    const { from, to } = localRange(new Date());

    void api.reports.dailySummary(to).then(put('summary'));
    void api.inventory.getLowStock().then((v) => put('lowStock')(count(v)));
    void api.customers.getAll(null).then((v) => put('customers')(count(v)));
    api.salesReturns.getAll().then((v) => put('salesReturns')(count(v)), ignore);
    api.purchaseReturns.getAll().then((v) => put('purchaseReturns')(count(v)), ignore);
    api.amc.getAll({ status: 'active' }).then((v) => put('activeAmcs')(count(v)), ignore);
    api.parties.getAll(null, null).then((v) => put('parties')(listOf<Party>(v)), ignore);
    api.reports.sales(from, to, 'day').then((v) => put('trend')(listOf<SalesReportRow>(v)), ignore);
    api.reports.topProducts(from, to, 5).then((v) => put('topProducts')(listOf<TopProduct>(v)), ignore);
    api.products.getAll(null).then((v) => put('products')(listOf<Product>(v)), ignore);
    return () => {
      live = false;
    };
  }, []);

  const { summary } = data;
  const balances = useMemo(() => receivablesPayables(data.parties), [data.parties]);
  const customers = useMemo(() => topCustomers(data.parties), [data.parties]);
  const trend = useMemo(() => recentDays(data.trend), [data.trend]);
  const categories = useMemo(() => categoryRows(data.products), [data.products]);
  const health = useMemo(() => stockHealth(data.products), [data.products]);

  const cards = [
    { label: "Today's Sales", value: summary ? money(symbol, summary.total_sales) : '...', color: '#1565C0', icon: <CurrencyRupeeIcon /> },
    { label: 'Total Orders', value: summary ? summary.total_orders : '...', color: '#2E7D32', icon: <ShoppingCartOutlinedIcon /> },
    { label: 'Low Stock Items', value: data.lowStock, color: '#E65100', icon: <WarningAmberIcon /> },
    { label: 'Customers', value: data.customers, color: '#6A1B9A', icon: <PeopleOutlineIcon /> },
    { label: 'Receivables', value: money(symbol, balances.receivables), color: '#00838F', icon: <AccountBalanceWalletOutlinedIcon /> },
    { label: 'Payables', value: money(symbol, balances.payables), color: '#AD1457', icon: <ReceiptLongOutlinedIcon /> },
    { label: 'Total Returns', value: data.salesReturns + data.purchaseReturns, color: '#F57F17', icon: <AssignmentReturnOutlinedIcon /> },
    { label: 'Active AMCs', value: data.activeAmcs, color: '#4527A0', icon: <HandshakeOutlinedIcon /> },
  ];

  // Tabs measure the page after each drawing of theirs: not once per figure that arrives.
  const tabs = useMemo(
    () => (
      <Tabs value={tab} onChange={(_, value: number) => setTab(value)} sx={{ mb: 2, borderBottom: 1, borderColor: 'divider' }}>
        <Tab label="Overview" />
        <Tab label="Analytics" />
        <Tab label="Inventory" />
      </Tabs>
    ),
    [tab],
  );

  const right = 'right' as const;
  const cell = { ...figureFont };

  return (
    <Box>
      <PageTitle gutterBottom={false}>Dashboard</PageTitle>
      <Typography color="text.secondary" mb={2}>
        {welcomeLine(settings.business_mode)}
      </Typography>
      {tabs}

      {bodyShown && tab === 0 && (
        <Box>
          <Grid container spacing={2}>
            {cards.map((card) => (
              <Grid key={card.label} size={{ xs: 12, sm: 6, md: 3 }}>
                <StatCard {...card} />
              </Grid>
            ))}
          </Grid>
          {summary && (
            <Grid container spacing={2} mt={2}>
              <Grid size={{ xs: 12, md: 6 }}>
                <FigureListCard
                  title="Payment Breakdown"
                  rows={[
                    { label: 'Cash', value: money(symbol, summary.cash_sales) },
                    { label: 'Card', value: money(symbol, summary.card_sales) },
                    { label: 'UPI', value: money(symbol, summary.upi_sales) },
                  ]}
                />
              </Grid>
              <Grid size={{ xs: 12, md: 6 }}>
                <FigureListCard
                  title="Today's Stats"
                  rows={[
                    { label: 'Average Order', value: money(symbol, summary.average_order) },
                    { label: 'Total Tax', value: money(symbol, summary.total_tax) },
                    { label: 'Total Discounts', value: money(symbol, summary.total_discount) },
                  ]}
                />
              </Grid>
            </Grid>
          )}
        </Box>
      )}

      {bodyShown && tab === 1 && (
        <Grid container spacing={2}>
          <Grid size={12}>
            <TableCard
              title="Sales Trend (Last 7 Days)"
              columns={[
                { label: 'Date' },
                { label: 'Orders', align: right },
                { label: `Sales (${symbol})`, align: right },
                { label: `Avg Order (${symbol})`, align: right },
              ]}
              empty="No recent sales data"
              count={trend.length}
            >
              {trend.map((row) => (
                <TableRow key={row.period} hover>
                  <TableCell sx={cell}>{row.period}</TableCell>
                  <TableCell align={right} sx={cell}>{row.order_count}</TableCell>
                  <TableCell align={right} sx={cell}>{amount(row.total_sales)}</TableCell>
                  <TableCell align={right} sx={cell}>{amount(row.average_order)}</TableCell>
                </TableRow>
              ))}
            </TableCard>
          </Grid>
          <Grid size={{ xs: 12, md: 6 }}>
            <TableCard
              title="Top 5 Selling Products"
              columns={[{ label: '#' }, { label: 'Product' }, { label: 'Qty', align: right }, { label: `Revenue (${symbol})`, align: right }]}
              empty="No product data"
              count={data.topProducts.length}
            >
              {data.topProducts.map((p, i) => (
                <TableRow key={`${i}-${p.name}`} hover>
                  <TableCell>{i + 1}</TableCell>
                  <TableCell sx={{ fontWeight: 500 }}>{p.name}</TableCell>
                  <TableCell align={right} sx={cell}>{quantityText(p.quantity)}</TableCell>
                  <TableCell align={right} sx={cell}>{amount(p.revenue)}</TableCell>
                </TableRow>
              ))}
            </TableCard>
          </Grid>
          <Grid size={{ xs: 12, md: 6 }}>
            <TableCard
              title="Top 5 Customers by Purchase Value"
              columns={[{ label: '#' }, { label: 'Customer' }, { label: `Total (${symbol})`, align: right }]}
              empty="No customer data"
              count={customers.length}
            >
              {customers.map((p, i) => (
                <TableRow key={p.id} hover>
                  <TableCell>{i + 1}</TableCell>
                  <TableCell sx={{ fontWeight: 500 }}>{p.name}</TableCell>
                  <TableCell align={right} sx={cell}>{amount(p.total_sales || 0)}</TableCell>
                </TableRow>
              ))}
            </TableCard>
          </Grid>
          <Grid size={12}>
            <TableCard
              title="Sales by Category"
              columns={[{ label: 'Category' }, { label: 'Items in Stock', align: right }, { label: `Stock Value (${symbol})`, align: right }]}
              empty="No category data"
              count={categories.length}
            >
              {categories.map((row) => (
                <TableRow key={row.category} hover>
                  <TableCell sx={{ fontWeight: 500 }}>{row.category}</TableCell>
                  <TableCell align={right} sx={cell}>{quantityText(row.quantity)}</TableCell>
                  <TableCell align={right} sx={cell}>{amount(row.retailValue)}</TableCell>
                </TableRow>
              ))}
            </TableCard>
          </Grid>
        </Grid>
      )}

      {bodyShown && tab === 2 && (
        <Grid container spacing={2}>
          {[
            { label: 'In Stock', value: health.inStock, color: '#2E7D32', caption: 'Products above low stock threshold', icon: <CheckCircleOutlineIcon /> },
            { label: 'Low Stock', value: health.low, color: '#E65100', caption: 'Products below threshold but in stock', icon: <WarningAmberIcon /> },
            { label: 'Out of Stock', value: health.out, color: '#C62828', caption: 'Products with zero stock', icon: <RemoveShoppingCartOutlinedIcon /> },
          ].map((c) => (
            <Grid key={c.label} size={{ xs: 12, sm: 4 }}>
              <CountCard {...c} />
            </Grid>
          ))}
          <Grid size={{ xs: 12, md: 5 }}>
            <FigureListCard
              title="Inventory Value Summary"
              rows={[
                { label: 'Total Cost Value', value: money(symbol, health.costValue) },
                { label: 'Total Retail Value', value: money(symbol, health.retailValue) },
                { label: 'Potential Margin', value: money(symbol, health.margin), color: 'success.main', bold: true },
              ]}
            />
          </Grid>
          <Grid size={{ xs: 12, md: 7 }}>
            <TableCard
              title="Top Items Needing Restock"
              columns={[{ label: 'Product' }, { label: 'Stock', align: right }, { label: 'Threshold', align: right }]}
              empty="All products are well stocked"
              count={health.restock.length}
            >
              {health.restock.map((p) => (
                <TableRow key={p.id} hover>
                  <TableCell sx={{ fontWeight: 500 }}>{p.name}</TableCell>
                  <TableCell align={right}>
                    <Chip
                      size="small"
                      variant="outlined"
                      color={p.stock_quantity <= 0 ? 'error' : 'warning'}
                      label={quantityText(p.stock_quantity)}
                      sx={{ ...figureFont, fontWeight: 700 }}
                    />
                  </TableCell>
                  <TableCell align={right} sx={cell}>{quantityText(p.low_stock_threshold)}</TableCell>
                </TableRow>
              ))}
            </TableCard>
          </Grid>
        </Grid>
      )}
    </Box>
  );
}

function CountCard({ label, value, color, caption, icon }: { label: string; value: number; color: string; caption: string; icon: ReactNode }) {
  return (
    <Card sx={{ height: '100%', borderTop: `3px solid ${color}` }}>
      <CardContent>
        <Box sx={{ display: 'flex', alignItems: 'center', gap: 1, color }}>
          {icon}
          <Typography fontWeight={600} color="text.primary">
            {label}
          </Typography>
        </Box>
        <Typography variant="h3" fontWeight={700} sx={{ ...figureFont, color, my: 1 }} data-label={label}>
          {value}
        </Typography>
        <Typography variant="body2" color="text.secondary">
          {caption}
        </Typography>
      </CardContent>
    </Card>
  );
}
