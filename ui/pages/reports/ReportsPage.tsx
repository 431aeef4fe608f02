import { useEffect, useMemo, useState } from 'react';
import { Box, Grid, Stack, Tab, TableCell, TableRow, Tabs } from '@mui/material';
import CurrencyRupeeIcon from '@mui/icons-material/CurrencyRupee';
import ShoppingCartOutlinedIcon from '@mui/icons-material/ShoppingCartOutlined';
import TrendingUpIcon from '@mui/icons-material/TrendingUp';
import { api, type Party, type Product, type PurchaseSummary, type SalesReportRow, type TopProduct } from '../../api';
import { useAppSettings } from '../../contexts/AppSettingsContext';
import { PageTitle } from '../../widgets/PageTitle';
import { useNewestOnly } from '../../widgets/useNewestOnly';
import { amount, listOf, localRange, money } from '../../lib/businessFigures';
import { ReportTable, StatCard, figureFont } from '../../widgets/ReportParts';
import { quantityText } from '../../lib/quantity';
import { InventoryReports } from './InventoryReports';
import { PartyLedger } from './PartyLedger';
import { PurchaseReports } from './PurchaseReports';
import { salesTotals } from './reportFigures';
import { DateField } from '../../widgets/DateField';

export function ReportsPage() {
  const { settings } = useAppSettings();
  const symbol = settings.currency_symbol ?? '';
  const [tab, setTab] = useState(0);
  const [range] = useState(() => localRange(new Date()));
  const [from, setFrom] = useState(range.from);
  const [to, setTo] = useState(range.to);
  const [daily, setDaily] = useState<SalesReportRow[]>([]);
  const [top, setTop] = useState<TopProduct[]>([]);
  const [products, setProducts] = useState<Product[]>([]);
  const [purchases, setPurchases] = useState<PurchaseSummary[]>([]);
  const [parties, setParties] = useState<Party[]>([]);
  const [party, setParty] = useState<Party | null>(null);
  const newestDaily = useNewestOnly();
  const newestTop = useNewestOnly();
  const newestProducts = useNewestOnly();
  const newestPurchases = useNewestOnly();
  const newestParties = useNewestOnly();

  // Every list reloads with the range, the inventory's too. A failure keeps
  // what the table showed and reaches the error recorder; an answer that is
  // not a list leaves the product, purchase and party lists as they were.
  useEffect(() => {
    const ifList = <T,>(set: (rows: T[]) => void) => (value: unknown) => {
      if (Array.isArray(value)) set(value as T[]);
    };
    newestDaily(api.reports.sales(from, to, 'day'), (rows) => setDaily(listOf(rows)));
    newestTop(api.reports.topProducts(from, to, 20), (rows) => setTop(listOf(rows)));
    newestProducts(api.products.getAll(null), ifList(setProducts));
    newestPurchases(api.purchases.getAll(from, to), ifList(setPurchases));
    newestParties(api.parties.getAll(null, null), ifList(setParties));
  }, [from, to, newestDaily, newestTop, newestProducts, newestPurchases, newestParties]);

  const totals = useMemo(() => salesTotals(daily), [daily]);
  const right = 'right' as const;

  return (
    <Box>
      <Stack direction={{ xs: 'column', sm: 'row' }} spacing={2} alignItems={{ sm: 'center' }} mb={2}>
        <PageTitle gutterBottom={false}>Reports</PageTitle>
        <Box flexGrow={1} />
        <DateField label="From" value={from} onChange={setFrom} />
        <DateField label="To" value={to} onChange={setTo} />
      </Stack>

      <Grid container spacing={2} mb={2}>
        <Grid size={{ xs: 12, sm: 4 }}>
          <StatCard label="Total Sales" value={money(symbol, totals.sales)} color="#1565C0" icon={<CurrencyRupeeIcon />} />
        </Grid>
        <Grid size={{ xs: 12, sm: 4 }}>
          <StatCard label="Total Orders" value={totals.orders} color="#2E7D32" icon={<ShoppingCartOutlinedIcon />} />
        </Grid>
        <Grid size={{ xs: 12, sm: 4 }}>
          <StatCard
            label="Average Order"
            value={totals.orders > 0 ? money(symbol, totals.average) : '0.00'}
            color="#6A1B9A"
            icon={<TrendingUpIcon />}
          />
        </Grid>
      </Grid>

      <Tabs
        value={tab}
        onChange={(_, value: number) => setTab(value)}
        variant="scrollable"
        scrollButtons="auto"
        sx={{ mb: 2, borderBottom: 1, borderColor: 'divider' }}
      >
        <Tab label="Sales by Day" />
        <Tab label="Top Products" />
        <Tab label="Inventory Reports" />
        <Tab label="Purchase Reports" />
        <Tab label="Party Ledger" />
      </Tabs>

      {tab === 0 && (
        <ReportTable
          columns={[
            { label: 'Date' },
            { label: 'Orders', align: right },
            { label: `Sales (${symbol})`, align: right },
            { label: `Avg Order (${symbol})`, align: right },
          ]}
          empty="No sales data for this period"
          count={daily.length}
        >
          {daily.map((row) => (
            <TableRow key={row.period} hover>
              <TableCell sx={figureFont}>{row.period}</TableCell>
              <TableCell align={right} sx={figureFont}>{row.order_count}</TableCell>
              <TableCell align={right} sx={figureFont}>{amount(row.total_sales)}</TableCell>
              <TableCell align={right} sx={figureFont}>{amount(row.average_order)}</TableCell>
            </TableRow>
          ))}
        </ReportTable>
      )}

      {tab === 1 && (
        <ReportTable
          columns={[
            { label: '#' },
            { label: 'Product' },
            { label: 'Quantity Sold', align: right },
            { label: `Revenue (${symbol})`, align: right },
          ]}
          empty="No product data"
          count={top.length}
        >
          {top.map((p, i) => (
            <TableRow key={`${i}-${p.name}`} hover>
              <TableCell>{i + 1}</TableCell>
              <TableCell sx={{ fontWeight: 500 }}>{p.name}</TableCell>
              <TableCell align={right} sx={figureFont}>{quantityText(p.quantity)}</TableCell>
              <TableCell align={right} sx={figureFont}>{amount(p.revenue)}</TableCell>
            </TableRow>
          ))}
        </ReportTable>
      )}

      {tab === 2 && <InventoryReports products={products} symbol={symbol} />}
      {tab === 3 && <PurchaseReports purchases={purchases} from={from} to={to} totalSales={totals.sales} symbol={symbol} />}
      {tab === 4 && <PartyLedger parties={parties} party={party} onParty={setParty} from={from} to={to} symbol={symbol} />}
    </Box>
  );
}
