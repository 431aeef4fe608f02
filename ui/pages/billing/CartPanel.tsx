import { memo, useCallback, useEffect, useRef, type ReactNode, type RefObject } from 'react';
import {
  Box,
  Button,
  Chip,
  Divider,
  IconButton,
  InputAdornment,
  MenuItem,
  Stack,
  TextField,
  Typography,
  alpha,
  useTheme,
} from '@mui/material';
import AddIcon from '@mui/icons-material/Add';
import DeleteOutlineIcon from '@mui/icons-material/DeleteOutline';
import PauseCircleOutlineIcon from '@mui/icons-material/PauseCircleOutline';
import RemoveIcon from '@mui/icons-material/Remove';
import ShoppingCartIcon from '@mui/icons-material/ShoppingCart';
import ClearAllIcon from '@mui/icons-material/ClearAll';
import { useAppSettings } from '../../contexts/AppSettingsContext';
import {
  useCartActions,
  useCartDiscount,
  useCartHasLines,
  useCartItems,
  useCartOverBill,
  useCartSummary,
  type CartLine,
  type DiscountType,
} from '../../contexts/CartContext';
import { amountOfEntry } from '../../contexts/billDiscount';
import { quantityText } from '../../lib/quantity';
import { lineWithinBounds } from '../../lib/quantityRules';
import { amountText, deductedMoney, money, signedMoney } from '../../lib/money';
import { changedLine } from './changedLine';
import { PartyPicker, type PartyPickerHandle } from './PartyPicker';
import { KeyCap, TILL_KEYS } from './tillKeys';
import { rateText } from '../../lib/rate';

export interface CartPanelProps {
  onCheckout: () => void;
  /** False until the bill's kept state has been read: nothing is charged before. */
  chargeReady?: boolean;
  /** Left out where a bill is not held (a table's order stays on its table): no Hold is shown. */
  onHoldBill?: () => void;
  /** Asks before the bill is emptied. */
  onClearBill: () => void;
  /** Called after a customer is chosen or the picker is left, so the till is ready for the next scan. */
  onDone?: () => void;
  /** The customer picker, for the customer key. */
  customerRef?: RefObject<PartyPickerHandle | null>;
  /** The bill discount's amount field, for its key. */
  discountRef?: RefObject<HTMLInputElement | null>;
}

// The totals and lines below are drawn once per scan: plain text under one
// styled box costs a fraction of a Typography and Stack per piece.
const TOTALS_SX = {
  display: 'flex',
  flexDirection: 'column',
  gap: 0.25,
  '& p': { m: 0 },
  '& .total-row': { typography: 'body2', display: 'flex', justifyContent: 'space-between' },
  '& .total-label': { color: 'text.secondary' },
  '& .total-value': { fontFamily: 'monospace' },
  '& .total-discount, & .total-discount .total-label': { color: 'error.main' },
  '& .grand-row': { display: 'flex', justifyContent: 'space-between', alignItems: 'baseline' },
  '& .grand-value': { typography: 'h5', fontWeight: 700, fontFamily: 'monospace' },
} as const;

function TotalRow({ label, value, className = 'total-row' }: { label: string; value: string; className?: string }) {
  return (
    <div className={className}>
      <span className="total-label">{label}</span>
      <span className="total-value">{value}</span>
    </div>
  );
}

interface CartLineRowProps {
  line: CartLine;
  currency: string;
  gstEnabled: boolean;
  onQuantity: (productId: number, quantity: number) => void;
  onRemove: (productId: number) => void;
}

// Two rows of a set height, so at least five lines stand in the cart at
// 1366×768: the name, rate and amount; then code, HSN and GST beside the
// quantity's buttons and delete.
const LINE_HEIGHT = 52;

// The lines' looks, set once on the list: a new line is plain elements, with no styles of its own to work out.
const LINE_SX = {
  height: LINE_HEIGHT,
  boxSizing: 'border-box',
  px: 1,
  py: 0.25,
  borderBottom: 1,
  borderColor: 'divider',
  display: 'flex',
  flexDirection: 'column',
  justifyContent: 'center',
  // Lines scrolled out of view skip layout and paint, so a long bill stays quick to extend.
  contentVisibility: 'auto',
  containIntrinsicSize: `auto ${LINE_HEIGHT}px`,
  '& p': { m: 0 },
  '& .line-top': { display: 'flex', alignItems: 'baseline', gap: 1 },
  '& .line-name': {
    typography: 'body2',
    fontWeight: 600,
    flex: 1,
    overflow: 'hidden',
    textOverflow: 'ellipsis',
    whiteSpace: 'nowrap',
    minWidth: 0,
  },
  '& .line-amount': { typography: 'body2', fontWeight: 700, fontFamily: 'monospace', whiteSpace: 'nowrap' },
  '& .line-controls': { display: 'flex', alignItems: 'center', gap: 0.25 },
  '& .line-meta': {
    display: 'flex',
    gap: 0.75,
    flex: 1,
    minWidth: 0,
    overflow: 'hidden',
    whiteSpace: 'nowrap',
    typography: 'caption',
    color: 'text.secondary',
  },
  '& .line-code': { fontFamily: 'monospace', overflow: 'hidden', textOverflow: 'ellipsis', flexShrink: 0, maxWidth: '50%' },
  '& .line-price': { typography: 'caption', color: 'text.secondary', whiteSpace: 'nowrap' },
  '& .line-quantity': { typography: 'body2', minWidth: 28, textAlign: 'center', fontWeight: 700 },
  '& .MuiIconButton-root': { p: '3px' },
} as const;

// One line of the bill; unchanged lines skip rendering when another line is added.
const CartLineRow = memo(function CartLineRow({ line, currency, gstEnabled, onQuantity, onRemove }: CartLineRowProps) {
  return (
    <div className="cart-line" data-testid="cart-line" data-product={line.product_id}>
      <div className="line-top">
        <p className="line-name">{line.product_name}</p>
        <span className="line-price">@ {money(currency, line.unit_price)}</span>
        <p className="line-amount">{amountText(line.unit_price * line.quantity)}</p>
      </div>
      <div className="line-controls">
        <span className="line-meta">
          {line.item_code && <span className="line-code">{line.item_code}</span>}
          {gstEnabled && line.hsn_code && <span>HSN:{line.hsn_code}</span>}
          {gstEnabled && <span>GST:{rateText(line.gst_rate)}</span>}
        </span>
        <IconButton size="small" aria-label="Less" onClick={() => onQuantity(line.product_id, line.quantity - 1)}>
          <RemoveIcon fontSize="small" />
        </IconButton>
        <p className="line-quantity" data-testid="line-quantity">
          {quantityText(line.quantity)}
        </p>
        <IconButton
          size="small"
          aria-label="More"
          disabled={!lineWithinBounds(line.quantity + 1, line.unit_price)}
          onClick={() => onQuantity(line.product_id, line.quantity + 1)}
        >
          <AddIcon fontSize="small" />
        </IconButton>
        <IconButton size="small" color="error" aria-label="Remove line" onClick={() => onRemove(line.product_id)}>
          <DeleteOutlineIcon fontSize="small" />
        </IconButton>
      </div>
    </div>
  );
});

const RUN = 25;

function linesInRuns(items: CartLine[]): CartLine[][] {
  const runs: CartLine[][] = [];
  for (let i = 0; i < items.length; i += RUN) runs.push(items.slice(i, i + RUN));
  return runs;
}

type LineRunProps = Omit<CartLineRowProps, 'line'> & { lines: CartLine[] };

const sameRun = (a: LineRunProps, b: LineRunProps) =>
  a.currency === b.currency &&
  a.gstEnabled === b.gstEnabled &&
  a.onQuantity === b.onQuantity &&
  a.onRemove === b.onRemove &&
  a.lines.length === b.lines.length &&
  a.lines.every((line, i) => line === b.lines[i]);

// A long bill is drawn in runs of lines: a new line looks again at its own run only.
const LineRun = memo(function LineRun({ lines, ...row }: LineRunProps) {
  return lines.map((line) => <CartLineRow key={line.product_id} line={line} {...row} />);
}, sameRun);

interface DiscountFieldsProps {
  /** The text typed, shown as it is. */
  entry: string;
  type: DiscountType;
  currency: string;
  onChange: (entry: string, type: DiscountType) => void;
  /** Why the discount takes nothing off the bill, or null. */
  refusal: string | null;
  amountRef?: RefObject<HTMLInputElement | null>;
}

const DISCOUNT_KEY_CAP = (
  <InputAdornment position="end">
    <KeyCap action="discount" />
  </InputAdornment>
);

// As wide as the chosen symbol needs ("Rs." as well as "₹"), never narrower than the "%".
const DISCOUNT_TYPE_SX = { flexShrink: 0, minWidth: 80 } as const;

// Its select carries a closed menu; kept out of the render of each new line.
const DiscountFields = memo(function DiscountFields({
  entry,
  type,
  currency,
  onChange,
  refusal,
  amountRef,
}: DiscountFieldsProps) {
  return (
    <Stack direction="row" spacing={1} alignItems="flex-start">
      <TextField
        label="Discount"
        size="small"
        fullWidth
        inputRef={amountRef}
        value={entry}
        error={refusal !== null}
        helperText={refusal}
        onChange={(e) => onChange(e.target.value, type)}
        slotProps={{
          input: { endAdornment: DISCOUNT_KEY_CAP },
          htmlInput: { inputMode: 'decimal', autoComplete: 'off', 'aria-keyshortcuts': TILL_KEYS.discount },
        }}
      />
      <TextField
        select
        size="small"
        value={type}
        onChange={(e) => onChange(entry, e.target.value as DiscountType)}
        sx={DISCOUNT_TYPE_SX}
        slotProps={{ htmlInput: { 'aria-label': 'Discount type' } }}
      >
        <MenuItem value="flat">{currency}</MenuItem>
        <MenuItem value="percent">%</MenuItem>
      </TextField>
    </Stack>
  );
});

interface BillButtonsProps {
  onHold?: () => void;
  onClear: () => void;
}

// In the narrow panel the keys take the icons' room, so the title stays on one line.
const BILL_BUTTON_SX = { flexShrink: 0, '& .MuiButton-startIcon': { display: { xs: 'none', lg: 'inherit' } } };

interface BillButtonProps {
  action: 'hold' | 'clear';
  label: string;
  color: 'warning' | 'error';
  icon: ReactNode;
  onClick: () => void;
}

function BillButton({ action, label, color, icon, onClick }: BillButtonProps) {
  return (
    <Button
      size="small"
      color={color}
      startIcon={icon}
      onClick={onClick}
      aria-keyshortcuts={TILL_KEYS[action]}
      sx={BILL_BUTTON_SX}
    >
      {label}
      <KeyCap action={action} />
    </Button>
  );
}

// Hold and Clear stay as they are while lines are added.
const BillButtons = memo(function BillButtons({ onHold, onClear }: BillButtonsProps) {
  return (
    <>
      {onHold && (
        <BillButton action="hold" label="Hold" color="warning" icon={<PauseCircleOutlineIcon />} onClick={onHold} />
      )}
      <BillButton action="clear" label="Clear" color="error" icon={<ClearAllIcon />} onClick={onClear} />
    </>
  );
});

// The panel fills its box by flex, and is a layout and paint boundary of its
// own (`contain: strict`): a new line, a count or a total lays out and repaints
// what changed. Drawing without compositing, WebKit repainted the whole panel
// at each scan while the panel took its size from the box around it.
const PANEL_SX = { flex: 1, minWidth: 0, minHeight: 0, contain: 'strict' } as const;
// A boundary of its own: a new line lays out and repaints the list, not the panel.
const LINES_SX = { flex: 1, overflow: 'auto', minHeight: 120, contain: 'strict', '& .cart-line': LINE_SX } as const;

// Parts that never change, made once so a new line does not draw them again.
const CART_ICON = <ShoppingCartIcon color="primary" />;
const SPACER = <Box sx={{ flex: 1 }} />;
const EMPTY_CART = (
  <Typography color="text.secondary" textAlign="center" sx={{ py: 6, px: 2 }}>
    Cart is empty. Enter item code or select products.
  </Typography>
);
const DIVIDER = <Divider />;
const TOTAL_LABEL = (
  <Typography variant="h6" fontWeight={700}>
    Total
  </Typography>
);
const CHARGE_KEY_CAP = <KeyCap action="charge" />;
const IGST_CHIP = <Chip size="small" color="info" label="IGST" />;

// What a scan changes is drawn by the small parts below, each reading only its
// own part of the cart: the count, the lines, the totals and the Charge
// button's amount. The panel around them, the customer picker, the discount
// and Hold and Clear are not drawn again.

function LineCount() {
  return <>{useCartSummary().itemCount}</>;
}

function InterstateChip({ gstEnabled }: { gstEnabled: boolean }) {
  return gstEnabled && useCartSummary().isInterstate ? IGST_CHIP : null;
}

// The line just added or changed is scrolled into view and lit for a moment,
// straight on the page: no other line is drawn again for it.
function showLine(box: HTMLElement, productId: number, flash: string) {
  const line = box.querySelector<HTMLElement>(`[data-product="${productId}"]`);
  if (!line) return;
  const shown = box.getBoundingClientRect();
  const at = line.getBoundingClientRect();
  if (at.bottom > shown.bottom) box.scrollTop += at.bottom - shown.bottom;
  else if (at.top < shown.top) box.scrollTop -= shown.top - at.top;
  line.animate?.([{ backgroundColor: flash }, { backgroundColor: 'transparent' }], { duration: 900, easing: 'ease-out' });
}

interface LineListProps {
  currency: string;
  gstEnabled: boolean;
  box: RefObject<HTMLDivElement | null>;
}

function LineList({ currency, gstEnabled, box }: LineListProps) {
  const items = useCartItems();
  const { updateItemQuantity, removeItem } = useCartActions();
  const flash = alpha(useTheme().palette.primary.main, 0.2);
  const drawn = useRef(items);

  useEffect(() => {
    const changed = changedLine(drawn.current, items);
    drawn.current = items;
    if (changed === null) return;
    // In the frame that shows the line: its place is read when the page is laid out anyway.
    const frame = requestAnimationFrame(() => box.current && showLine(box.current, changed, flash));
    return () => cancelAnimationFrame(frame);
  }, [items, flash, box]);

  if (items.length === 0) return EMPTY_CART;
  return linesInRuns(items).map((lines, i) => (
    <LineRun
      key={i}
      lines={lines}
      currency={currency}
      gstEnabled={gstEnabled}
      onQuantity={updateItemQuantity}
      onRemove={removeItem}
    />
  ));
}

// The styled boxes around the lines and the totals are drawn with the panel;
// only what is inside them is drawn again for a scan.
function CartLines({ currency, gstEnabled }: { currency: string; gstEnabled: boolean }) {
  const box = useRef<HTMLDivElement>(null);
  return (
    <Box ref={box} sx={LINES_SX} data-testid="cart-lines">
      <LineList currency={currency} gstEnabled={gstEnabled} box={box} />
    </Box>
  );
}

// The text is kept as typed; the cart takes its amount off only while it stands against the bill.
function CartDiscount({ currency, amountRef }: { currency: string; amountRef?: RefObject<HTMLInputElement | null> }) {
  const { entry, type, billKey, refusal } = useCartDiscount();
  const { setDiscount } = useCartActions();
  const enterDiscount = useCallback(
    (text: string, nextType: DiscountType) => setDiscount(amountOfEntry(text, nextType), nextType, text),
    [setDiscount],
  );
  return (
    <DiscountFields
      key={billKey}
      entry={entry}
      type={type}
      currency={currency}
      onChange={enterDiscount}
      refusal={refusal}
      amountRef={amountRef}
    />
  );
}

function TotalRows({ currency, gstEnabled }: { currency: string; gstEnabled: boolean }) {
  const cart = useCartSummary();
  return (
    <>
      <TotalRow label="Subtotal" value={money(currency, cart.subtotal)} />
      {gstEnabled &&
        (cart.isInterstate ? (
          <TotalRow label="IGST" value={money(currency, cart.igstTotal)} />
        ) : (
          <>
            <TotalRow label="CGST" value={money(currency, cart.cgstTotal)} />
            <TotalRow label="SGST" value={money(currency, cart.sgstTotal)} />
          </>
        ))}
      {gstEnabled && cart.cessTotal > 0 && <TotalRow label="Cess" value={money(currency, cart.cessTotal)} />}
      {cart.discountValue > 0 && (
        <TotalRow label="Discount" value={deductedMoney(currency, cart.discountValue)} className="total-row total-discount" />
      )}
      {cart.roundOffAmount !== 0 && <TotalRow label="Round Off" value={signedMoney(currency, cart.roundOffAmount)} />}
      {DIVIDER}
      <div className="grand-row">
        {TOTAL_LABEL}
        <p className="grand-value" data-testid="grand-total">
          {money(currency, cart.grandTotal)}
        </p>
      </div>
    </>
  );
}

function CartTotals({ currency, gstEnabled }: { currency: string; gstEnabled: boolean }) {
  return (
    <Box sx={TOTALS_SX} data-testid="cart-totals">
      <TotalRows currency={currency} gstEnabled={gstEnabled} />
    </Box>
  );
}

function ChargeAmount({ currency }: { currency: string }) {
  return <>{money(currency, useCartSummary().grandTotal)}</>;
}

export function CartPanel({
  onCheckout,
  chargeReady = true,
  onHoldBill,
  onClearBill,
  onDone,
  customerRef,
  discountRef,
}: CartPanelProps) {
  const { settings, gstEnabled } = useAppSettings();
  const currency = settings.currency_symbol ?? '';
  const hasLines = useCartHasLines();
  const overBill = useCartOverBill();

  return (
    <Stack spacing={1} sx={PANEL_SX}>
      <Stack direction="row" alignItems="center" spacing={1}>
        {CART_ICON}
        <Typography variant="h6" fontWeight={700} sx={{ whiteSpace: 'nowrap' }}>
          Cart (<LineCount />)
        </Typography>
        <InterstateChip gstEnabled={gstEnabled} />
        {SPACER}
        {hasLines && <BillButtons onHold={onHoldBill} onClear={onClearBill} />}
      </Stack>

      <PartyPicker filterType="customer" onPicked={onDone} onLeave={onDone} keyTarget={customerRef} />

      <CartLines currency={currency} gstEnabled={gstEnabled} />

      {hasLines && <CartDiscount currency={currency} amountRef={discountRef} />}

      <CartTotals currency={currency} gstEnabled={gstEnabled} />

      <Button
        variant="contained"
        color="secondary"
        size="large"
        fullWidth
        disabled={!hasLines || overBill || !chargeReady}
        onClick={onCheckout}
        aria-keyshortcuts={TILL_KEYS.charge}
        sx={{ fontWeight: 700, py: 1 }}
      >
        Charge <ChargeAmount currency={currency} />
        {CHARGE_KEY_CAP}
      </Button>
    </Stack>
  );
}
