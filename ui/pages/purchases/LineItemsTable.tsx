import {
  Box,
  Button,
  IconButton,
  MenuItem,
  Stack,
  Table,
  TableBody,
  TableCell,
  TableHead,
  TableRow,
  TextField,
  Typography,
} from '@mui/material';
import AddIcon from '@mui/icons-material/Add';
import DeleteOutlineIcon from '@mui/icons-material/DeleteOutline';
import type { Product } from '../../api';
import { amountText, money } from '../../lib/money';
import { NumberField } from './NumberField';
import {
  lineTotals,
  productLabel,
  readNumber,
  recomputeLine,
  withProduct,
  type OrderLine,
  type PurchaseLine,
  type TaxKey,
} from './purchaseFigures';

type Line = PurchaseLine | OrderLine;

interface Props<L extends Line> {
  lines: L[];
  products: Product[];
  taxKey: TaxKey;
  currency: string;
  onChange: (lines: L[]) => void;
  onAdd: () => void;
  /** The order form keeps at least one line; the purchase dialog lets the last one go. */
  keepOne?: boolean;
}

const mono = { fontFamily: "'Roboto Mono', monospace" };

/** The editable lines of a purchase or a purchase order, with their totals underneath. */
export function LineItemsTable<L extends Line>({ lines, products, taxKey, currency, onChange, onAdd, keepOne }: Props<L>) {
  const change = (index: number, next: L) => onChange(lines.map((line, i) => (i === index ? next : line)));
  const setNumber = (index: number, key: 'quantity' | 'unit_price' | 'gst_rate', text: string) =>
    change(index, recomputeLine({ ...lines[index], [key]: readNumber(text) }, taxKey));
  const totals = lineTotals(lines, taxKey);

  return (
    <Box>
      <Table size="small" sx={{ '& .MuiTableCell-root': { px: 0.75 } }}>
        <TableHead>
          <TableRow>
            <TableCell sx={{ width: '38%' }}>Product</TableCell>
            <TableCell>Qty</TableCell>
            <TableCell>Unit Price</TableCell>
            <TableCell>GST%</TableCell>
            <TableCell align="right">Tax</TableCell>
            <TableCell align="right">Total</TableCell>
            <TableCell padding="checkbox" />
          </TableRow>
        </TableHead>
        <TableBody>
          {lines.map((line, i) => (
            <TableRow key={i} data-testid="line-row">
              <TableCell>
                <TextField
                  select
                  size="small"
                  fullWidth
                  value={String(line.product_id)}
                  onChange={(e) => {
                    const id = Number(e.target.value);
                    change(i, withProduct(line, products.find((p) => p.id === id), taxKey));
                  }}
                  slotProps={{ select: { SelectDisplayProps: { 'aria-label': `Product of line ${i + 1}` } as object } }}
                >
                  <MenuItem value="0">Select product...</MenuItem>
                  {line.product_id > 0 && !products.some((p) => p.id === line.product_id) && (
                    <MenuItem value={String(line.product_id)}>{line.product_name}</MenuItem>
                  )}
                  {products.map((p) => (
                    <MenuItem key={p.id} value={String(p.id)}>
                      {productLabel(p)}
                    </MenuItem>
                  ))}
                </TextField>
              </TableCell>
              <TableCell>
                <NumberField
                  size="small"
                  sx={{ width: 80 }}
                  value={line.quantity}
                  onValue={(text) => setNumber(i, 'quantity', text)}
                  slotProps={{ htmlInput: { 'aria-label': `Quantity of line ${i + 1}` } }}
                />
              </TableCell>
              <TableCell>
                <NumberField
                  size="small"
                  sx={{ width: 110 }}
                  value={line.unit_price}
                  onValue={(text) => setNumber(i, 'unit_price', text)}
                  slotProps={{ htmlInput: { 'aria-label': `Unit price of line ${i + 1}` } }}
                />
              </TableCell>
              <TableCell>
                <NumberField
                  size="small"
                  sx={{ width: 72 }}
                  value={line.gst_rate}
                  onValue={(text) => setNumber(i, 'gst_rate', text)}
                  slotProps={{ htmlInput: { 'aria-label': `GST rate of line ${i + 1}` } }}
                />
              </TableCell>
              <TableCell align="right" sx={mono}>
                {amountText((line as unknown as Record<TaxKey, number>)[taxKey])}
              </TableCell>
              <TableCell align="right" sx={{ ...mono, fontWeight: 600 }}>
                {amountText(line.line_total)}
              </TableCell>
              <TableCell padding="checkbox">
                <IconButton
                  size="small"
                  color="error"
                  aria-label={`Remove line ${i + 1}`}
                  disabled={keepOne && lines.length <= 1}
                  onClick={() => onChange(lines.filter((_, j) => j !== i))}
                >
                  <DeleteOutlineIcon fontSize="small" />
                </IconButton>
              </TableCell>
            </TableRow>
          ))}
        </TableBody>
      </Table>
      <Stack direction="row" justifyContent="space-between" alignItems="flex-start" sx={{ mt: 1.5 }}>
        <Button size="small" startIcon={<AddIcon />} onClick={onAdd}>
          Add Item
        </Button>
        <Box data-testid="line-totals" sx={{ textAlign: 'right', ...mono }}>
          <Typography variant="body2" sx={mono}>
            Subtotal: {money(currency, totals.subtotal)}
          </Typography>
          <Typography variant="body2" sx={mono}>
            Tax: {money(currency, totals.tax)}
          </Typography>
          <Typography variant="subtitle1" fontWeight={700} sx={mono}>
            Total: {money(currency, totals.total)}
          </Typography>
        </Box>
      </Stack>
    </Box>
  );
}
