import { memo } from 'react';
import {
  Box,
  Button,
  Chip,
  Divider,
  IconButton,
  MenuItem,
  Paper,
  Stack,
  TextField,
  Typography,
} from '@mui/material';
import AddIcon from '@mui/icons-material/Add';
import DeleteOutlineIcon from '@mui/icons-material/DeleteOutline';
import PauseCircleOutlineIcon from '@mui/icons-material/PauseCircleOutline';
import RemoveIcon from '@mui/icons-material/Remove';
import ShoppingCartIcon from '@mui/icons-material/ShoppingCart';
import ClearAllIcon from '@mui/icons-material/ClearAll';
import { useAppSettings } from '../../contexts/AppSettingsContext';
import { useCart, type CartLine, type DiscountType } from '../../contexts/CartContext';
import { PartyPicker } from './PartyPicker';

/** The key that opens the payment dialog from anywhere on the billing screen. */
export const CHARGE_KEY = 'F9';

export interface CartPanelProps {
  onCheckout: () => void;
  onHoldBill: () => void;
  /** Called after Clear and after a customer is chosen, so the till is ready for the next scan. */
  onDone?: () => void;
}

function TotalRow({ label, value, colour }: { label: string; value: string; colour?: string }) {
  return (
    <Stack direction="row" justifyContent="space-between" sx={{ color: colour }}>
      <Typography variant="body2" color={colour ? 'inherit' : 'text.secondary'}>
        {label}
      </Typography>
      <Typography variant="body2" sx={{ fontFamily: 'monospace' }}>
        {value}
      </Typography>
    </Stack>
  );
}

interface CartLineRowProps {
  line: CartLine;
  currency: string;
  gstEnabled: boolean;
  onQuantity: (productId: number, quantity: number) => void;
  onRemove: (productId: number) => void;
}

// One line of the bill; unchanged lines skip rendering when another line is added.
const CartLineRow = memo(function CartLineRow({ line, currency, gstEnabled, onQuantity, onRemove }: CartLineRowProps) {
  return (
    <Paper
      variant="outlined"
      // Lines scrolled out of view skip layout and paint, so a long bill stays quick to extend.
      sx={{ p: 1, contentVisibility: 'auto', containIntrinsicSize: 'auto 82px' }}
      data-testid="cart-line"
    >
      <Stack direction="row" justifyContent="space-between" spacing={1}>
        <Box sx={{ minWidth: 0 }}>
          <Typography variant="body2" fontWeight={600} noWrap>
            {line.product_name}
          </Typography>
          <Stack direction="row" spacing={1}>
            {line.item_code && (
              <Typography variant="caption" sx={{ fontFamily: 'monospace' }} color="text.secondary">
                {line.item_code}
              </Typography>
            )}
            {gstEnabled && line.hsn_code && (
              <Typography variant="caption" color="text.secondary">
                HSN:{line.hsn_code}
              </Typography>
            )}
            {gstEnabled && (
              <Typography variant="caption" color="text.secondary">
                GST:{line.gst_rate}%
              </Typography>
            )}
          </Stack>
        </Box>
        <Typography variant="body2" fontWeight={700} sx={{ fontFamily: 'monospace' }}>
          {(line.unit_price * line.quantity).toFixed(2)}
        </Typography>
      </Stack>
      <Stack direction="row" alignItems="center" spacing={0.5} mt={0.5}>
        <IconButton
          size="small"
          aria-label="Less"
          onClick={() => onQuantity(line.product_id, line.quantity - 1)}
        >
          <RemoveIcon fontSize="small" />
        </IconButton>
        <Typography sx={{ minWidth: 28, textAlign: 'center', fontWeight: 700 }} data-testid="line-quantity">
          {line.quantity}
        </Typography>
        <IconButton
          size="small"
          aria-label="More"
          onClick={() => onQuantity(line.product_id, line.quantity + 1)}
        >
          <AddIcon fontSize="small" />
        </IconButton>
        <Typography variant="caption" color="text.secondary">
          @ {currency}
          {line.unit_price.toFixed(2)}
        </Typography>
        <Box sx={{ flex: 1 }} />
        <IconButton
          size="small"
          color="error"
          aria-label="Remove line"
          onClick={() => onRemove(line.product_id)}
        >
          <DeleteOutlineIcon fontSize="small" />
        </IconButton>
      </Stack>
    </Paper>
  );
});

interface DiscountFieldsProps {
  amount: number;
  type: DiscountType;
  currency: string;
  onChange: (amount: number, type: DiscountType) => void;
}

// Its select carries a closed menu; kept out of the render of each new line.
const DiscountFields = memo(function DiscountFields({ amount, type, currency, onChange }: DiscountFieldsProps) {
  return (
    <Stack direction="row" spacing={1}>
      <TextField
        label="Discount"
        type="number"
        size="small"
        fullWidth
        value={amount === 0 ? '' : amount}
        onChange={(e) => {
          const value = Number(e.target.value);
          onChange(Number.isNaN(value) ? 0 : value, type);
        }}
        slotProps={{ htmlInput: { min: 0, max: type === 'percent' ? 100 : undefined } }}
      />
      <TextField
        select
        size="small"
        value={type}
        onChange={(e) => onChange(amount, e.target.value as DiscountType)}
        sx={{ width: 80 }}
        slotProps={{ htmlInput: { 'aria-label': 'Discount type' } }}
      >
        <MenuItem value="flat">{currency}</MenuItem>
        <MenuItem value="percent">%</MenuItem>
      </TextField>
    </Stack>
  );
});

export function CartPanel({ onCheckout, onHoldBill, onDone }: CartPanelProps) {
  const { settings, gstEnabled } = useAppSettings();
  const cart = useCart();
  const currency = settings.currency_symbol ?? '';
  const money = (n: number) => currency + n.toFixed(2);
  const hasLines = cart.items.length > 0;

  return (
    <Stack spacing={1.5} sx={{ height: '100%', minHeight: 0, width: '100%' }}>
      <Stack direction="row" alignItems="center" spacing={1}>
        <ShoppingCartIcon color="primary" />
        <Typography variant="h6" fontWeight={700}>
          Cart ({cart.itemCount})
        </Typography>
        {gstEnabled && cart.isInterstate && <Chip size="small" color="info" label="IGST" />}
        <Box sx={{ flex: 1 }} />
        {hasLines && (
          <>
            <Button size="small" color="warning" startIcon={<PauseCircleOutlineIcon />} onClick={onHoldBill}>
              Hold
            </Button>
            <Button
              size="small"
              color="error"
              startIcon={<ClearAllIcon />}
              onClick={() => {
                cart.clearCart();
                onDone?.();
              }}
            >
              Clear
            </Button>
          </>
        )}
      </Stack>

      <PartyPicker filterType="customer" onPicked={onDone} />

      <Box sx={{ flex: 1, overflow: 'auto', minHeight: 120 }} data-testid="cart-lines">
        {!hasLines ? (
          <Typography color="text.secondary" textAlign="center" sx={{ py: 6, px: 2 }}>
            Cart is empty. Enter item code or select products.
          </Typography>
        ) : (
          <Stack spacing={1}>
            {cart.items.map((line) => (
              <CartLineRow
                key={line.product_id}
                line={line}
                currency={currency}
                gstEnabled={gstEnabled}
                onQuantity={cart.updateItemQuantity}
                onRemove={cart.removeItem}
              />
            ))}
          </Stack>
        )}
      </Box>

      {hasLines && (
        <DiscountFields
          amount={cart.discountAmount}
          type={cart.discountType}
          currency={currency}
          onChange={cart.setDiscount}
        />
      )}

      <Stack spacing={0.5} data-testid="cart-totals">
        <TotalRow label="Subtotal" value={money(cart.subtotal)} />
        {gstEnabled &&
          (cart.isInterstate ? (
            <TotalRow label="IGST" value={money(cart.igstTotal)} />
          ) : (
            <>
              <TotalRow label="CGST" value={money(cart.cgstTotal)} />
              <TotalRow label="SGST" value={money(cart.sgstTotal)} />
            </>
          ))}
        {gstEnabled && cart.cessTotal > 0 && <TotalRow label="Cess" value={money(cart.cessTotal)} />}
        {cart.discountValue > 0 && (
          <TotalRow label="Discount" value={'-' + money(cart.discountValue)} colour="error.main" />
        )}
        {cart.roundOffAmount !== 0 && (
          <TotalRow label="Round Off" value={(cart.roundOffAmount > 0 ? '+' : '') + money(cart.roundOffAmount)} />
        )}
        <Divider />
        <Stack direction="row" justifyContent="space-between" alignItems="baseline">
          <Typography variant="h6" fontWeight={700}>
            Total
          </Typography>
          <Typography variant="h5" fontWeight={700} sx={{ fontFamily: 'monospace' }} data-testid="grand-total">
            {money(cart.grandTotal)}
          </Typography>
        </Stack>
      </Stack>

      <Button
        variant="contained"
        color="secondary"
        size="large"
        fullWidth
        disabled={!hasLines}
        onClick={onCheckout}
        aria-keyshortcuts={CHARGE_KEY}
        sx={{ fontWeight: 700, py: 1.5 }}
      >
        Charge {money(cart.grandTotal)}
        <Box
          component="kbd"
          sx={{ ml: 1.5, px: 0.75, border: 1, borderRadius: 0.5, fontFamily: 'monospace', fontSize: '0.75rem', opacity: 0.8 }}
        >
          {CHARGE_KEY}
        </Box>
      </Button>
    </Stack>
  );
}
