import { memo, useCallback, useRef, useState, type ChangeEvent, type KeyboardEvent, type RefObject } from 'react';
import { Box, List, ListItemButton, Paper, Stack, TextField, Typography } from '@mui/material';
import { api, ignoreSessionEnd, type Product } from '../../api';
import { useAppSettings } from '../../contexts/AppSettingsContext';
import { readQuantity } from '../../lib/quantityRules';
import { money } from '../../lib/money';
import type { CodeIndex } from './codeIndex';
import { lookup } from './lookupsFirst';

export interface ItemCodeEntryProps {
  /**
   * Called once per entry with the product and the quantity to add (a weight
   * may have a fraction); a text it answers is a refusal, shown at the entry.
   */
  onProductSelect: (product: Product, quantity: number) => string | void;
  /** The code field, for the screen to give the focus back to it. */
  codeRef?: RefObject<HTMLInputElement | null>;
  /** The loaded catalogue by code; until it is there, or when it misses, the back end is asked. */
  codeIndex?: CodeIndex | null;
}

const exactMatch = (product: Product, code: string) => product.item_code === code || product.barcode === code;

// Each scan changes one field at a time; the other keeps its last drawing.
const Field = memo(TextField);
const CODE_SLOTS = { htmlInput: { style: { fontFamily: 'monospace', fontWeight: 700 } } };
const QUANTITY_SLOTS = { htmlInput: { style: { textAlign: 'center' as const } } };
const QUANTITY_SX = { width: 80 };
// A typed key lays out the code field alone: sized and contained, the box is
// where WebKit stops its layout, which would otherwise run over the whole page
// and, drawing without compositing, repaint the cart and the window's foot at
// every key. 40 px is a small field's height; the suggestions hang below it.
const CODE_BOX_SX = { position: 'relative', flex: 1, height: 40, contain: 'size layout style', zIndex: 1 } as const;

/** Code or barcode, then quantity, all from the keyboard: Enter moves on, Enter adds. */
function ItemCodeEntryView({ onProductSelect, codeRef, codeIndex }: ItemCodeEntryProps) {
  const currency = useAppSettings().settings.currency_symbol ?? '';
  const [code, setCode] = useState('');
  const [quantity, setQuantity] = useState('1');
  const [suggestions, setSuggestions] = useState<Product[]>([]);
  const [chosen, setChosen] = useState<Product | null>(null);
  // The code that Enter last found nothing for, while it is still in the field.
  const [notFound, setNotFound] = useState<string | null>(null);
  // Why the typed quantity was not added, while it is still in the field.
  const [refusal, setRefusal] = useState<string | null>(null);
  const ownCodeInput = useRef<HTMLInputElement>(null);
  const codeInput = codeRef ?? ownCodeInput;
  const quantityInput = useRef<HTMLInputElement>(null);
  // The text the newest lookup was made for: an answer for older text is dropped.
  const currentCode = useRef('');

  const toQuantity = () => {
    quantityInput.current?.focus();
    quantityInput.current?.select();
  };

  // The fields are emptied while neither has the focus, and only then does the
  // code field take it: WebKit lays out and repaints the whole window when the
  // text of the focused field is replaced under its caret. They are emptied on
  // the page itself, so the focus moves before React draws anything of the
  // scan: moving it after the drawing made the browser work out the new line's
  // styles and layout at once, inside the key's handler, where they held up
  // the line. The state follows in the same drawing as the new line, and finds
  // the fields as it wants them.
  const reset = () => {
    currentCode.current = '';
    const quantityField = quantityInput.current;
    const codeField = codeInput.current;
    // The usual quantity, 1, is already there: then the focus just moves on.
    if (quantityField && quantityField.value !== '1') {
      quantityField.blur();
      quantityField.value = '1';
    }
    if (codeField) codeField.value = '';
    codeField?.focus();
    setCode('');
    setQuantity('1');
    setChosen(null);
    setSuggestions([]);
    setNotFound(null);
    setRefusal(null);
  };

  const changeCode = (raw: string) => {
    const text = raw.toUpperCase();
    currentCode.current = text;
    setCode(text);
    setChosen(null);
    setNotFound(null);
    setRefusal(null);
    if (text === '') {
      setSuggestions([]);
      return;
    }
    // An exact code hides the suggestions anyway: no search is needed.
    const known = codeIndex?.get(text);
    if (known) {
      setSuggestions([]);
      setChosen(known);
      return;
    }
    void lookup(api.products.searchByCode(text)).then((rows) => {
      if (currentCode.current !== text) return;
      setSuggestions(rows);
      const exact = rows.find((row) => exactMatch(row, text));
      if (exact) setChosen(exact);
    }, ignoreSessionEnd);
  };

  const pick = (product: Product) => {
    const shown = product.item_code || product.barcode || '';
    currentCode.current = shown;
    setCode(shown);
    setChosen(product);
    toQuantity();
  };

  const codeKey = (event: KeyboardEvent) => {
    if (event.key !== 'Enter' && event.key !== 'Tab') return;
    // Tab leaves an empty field and Shift+Tab always goes back, as in any other field.
    if (event.key === 'Tab' && (code === '' || event.shiftKey)) return;
    event.preventDefault();
    const known = chosen ?? codeIndex?.get(code);
    if (known) {
      setChosen(known);
      toQuantity();
    } else if (suggestions.length === 1) {
      setChosen(suggestions[0]);
      toQuantity();
    } else if (code !== '') {
      const text = code;
      void lookup(api.products.getByBarcode(text)).then((product) => {
        if (currentCode.current !== text) return;
        if (!product) {
          // Selected, so the next scan replaces it.
          setNotFound(text);
          codeInput.current?.select();
          return;
        }
        setChosen(product);
        toQuantity();
      }, ignoreSessionEnd);
    }
  };

  const quantityKey = (event: KeyboardEvent) => {
    if (event.key === 'Escape') {
      event.preventDefault();
      reset();
      return;
    }
    if (event.key !== 'Enter') return;
    event.preventDefault();
    if (!chosen) return;
    const outcome = readQuantity(quantity, chosen);
    if (outcome.kind === 'ignore') return;
    const refused = outcome.kind === 'refuse' ? outcome.message : onProductSelect(chosen, outcome.quantity);
    if (refused) {
      // Selected, so the corrected quantity replaces it.
      setRefusal(refused);
      quantityInput.current?.select();
      return;
    }
    reset();
  };

  const changeQuantity = (text: string) => {
    setQuantity(text);
    setRefusal(null);
  };

  // Handlers that keep their identity, reading this render's state when they run.
  const latest = useRef({ changeCode, codeKey, quantityKey, changeQuantity });
  latest.current = { changeCode, codeKey, quantityKey, changeQuantity };
  const onCode = useCallback((e: ChangeEvent<HTMLInputElement>) => latest.current.changeCode(e.target.value), []);
  const onCodeKey = useCallback((e: KeyboardEvent) => latest.current.codeKey(e), []);
  const onQuantity = useCallback(
    (e: ChangeEvent<HTMLInputElement>) => latest.current.changeQuantity(e.target.value),
    [],
  );
  const onQuantityKey = useCallback((e: KeyboardEvent) => latest.current.quantityKey(e), []);

  const listShown = suggestions.length > 0 && !chosen && code !== '';

  return (
    <Stack direction="row" spacing={1.5} alignItems="center">
      <Box sx={CODE_BOX_SX}>
        <Field
          inputRef={codeInput}
          label="Item Code / Barcode"
          placeholder="Type code and press Enter"
          size="small"
          fullWidth
          autoFocus
          autoComplete="off"
          value={code}
          onChange={onCode}
          onKeyDown={onCodeKey}
          slotProps={CODE_SLOTS}
        />
        {listShown && (
          <Paper
            elevation={6}
            sx={{ position: 'absolute', top: '100%', left: 0, right: 0, zIndex: 10, maxHeight: 200, overflow: 'auto', mt: 0.5 }}
          >
            <List dense disablePadding role="listbox" aria-label="Suggestions">
              {suggestions.map((product) => (
                <ListItemButton key={product.id} onClick={() => pick(product)} role="option">
                  <Typography
                    component="span"
                    sx={{ fontFamily: 'monospace', fontWeight: 700, color: 'primary.main', mr: 1 }}
                  >
                    {product.item_code}
                  </Typography>
                  <Typography component="span" sx={{ flex: 1 }} noWrap>
                    {product.name}
                  </Typography>
                  <Typography component="span" sx={{ fontFamily: 'monospace', ml: 1 }}>
                    {money(currency, product.price)}
                  </Typography>
                </ListItemButton>
              ))}
            </List>
          </Paper>
        )}
      </Box>
      <Field
        inputRef={quantityInput}
        label="Qty"
        type="number"
        size="small"
        value={quantity}
        onChange={onQuantity}
        onKeyDown={onQuantityKey}
        sx={QUANTITY_SX}
        slotProps={QUANTITY_SLOTS}
      />
      <Box sx={{ minWidth: 200, maxWidth: 280 }} data-testid="entry-hint">
        {notFound !== null ? (
          <Typography variant="body2" color="error" fontWeight={600} role="alert" noWrap>
            No product found for {notFound}
          </Typography>
        ) : refusal !== null ? (
          <Typography variant="body2" color="error" fontWeight={600} role="alert">
            {refusal}
          </Typography>
        ) : chosen ? (
          <Typography variant="body2" fontWeight={600} noWrap>
            {chosen.name} — {money(currency, chosen.price)}
          </Typography>
        ) : (
          <Typography variant="caption" color="text.secondary">
            Enter code → Tab → Qty → Enter
          </Typography>
        )}
      </Box>
    </Stack>
  );
}

export const ItemCodeEntry = memo(ItemCodeEntryView);
