import { memo, useEffect, useMemo, useRef, useState } from 'react';
import { Box, Card, CardActionArea, Chip, Grid, Stack, Tab, Tabs, Typography } from '@mui/material';
import { api, type Category, type Product, type ProductFilters } from '../../api';
import { useAppSettings } from '../../contexts/AppSettingsContext';
import { SearchField } from '../../widgets/SearchField';
import { useNewestOnly } from '../../widgets/useNewestOnly';
import { money } from '../../lib/money';
import { quantityText } from '../../lib/quantity';
import { afterLookups } from './lookupsFirst';

export interface ProductGridProps {
  onProductSelect: (product: Product) => void;
  /** Given every active product each time the grid loads them unfiltered. */
  onWholeCatalogue?: (products: Product[]) => void;
}

function stockColour(product: Product): 'error' | 'warning' | 'default' {
  if (product.stock_quantity <= 0) return 'error';
  if (product.stock_quantity <= product.low_stock_threshold) return 'warning';
  return 'default';
}

// The cards fill their row by flex, not by a percentage height: WebKit lays out
// again every box that holds a percentage height whenever the column around it
// is laid out, and so repainted the whole grid at each scan.
const CELL_SX = { display: 'flex' } as const;
// A layout and paint boundary: a scan's change beside the grid never lays it out again.
const GRID_COLUMN_SX = { flex: 1, minHeight: 0, contain: 'strict' } as const;
const CARD_SX = { flex: 1, minWidth: 0, display: 'flex' } as const;
const OUT_CARD_SX = { ...CARD_SX, opacity: 0.5 } as const;
const CARD_AREA_SX = { p: 1.5, flex: 1, minWidth: 0 } as const;
// Price and stock share a line while both fit whole; a long symbol or price puts the stock below.
const FIGURES_ROW = {
  direction: 'row',
  alignItems: 'center',
  justifyContent: 'space-between',
  flexWrap: 'wrap',
  useFlexGap: true,
  columnGap: 1,
  rowGap: 0.5,
  mt: 0.5,
} as const;
const PRICE_SX = { fontFamily: 'monospace', fontWeight: 700, whiteSpace: 'nowrap' } as const;
const STOCK_CHIP_SX = { flexShrink: 0, maxWidth: 'none' } as const;

// A large catalogue is drawn a page at a time as the grid scrolls, so a
// hundred thousand products do not become a hundred thousand cards at once.
const PAGE = 120;

function ProductGridView({ onProductSelect, onWholeCatalogue }: ProductGridProps) {
  const { settings } = useAppSettings();
  const currency = settings.currency_symbol ?? '';
  const [search, setSearch] = useState('');
  const [categoryId, setCategoryId] = useState<number | null>(null);
  const [categories, setCategories] = useState<Category[]>([]);
  const [products, setProducts] = useState<Product[]>([]);
  const [shown, setShown] = useState(PAGE);
  const newest = useNewestOnly();
  const sentinel = useRef<HTMLDivElement>(null);

  useEffect(() => {
    void api.categories.getAll().then(setCategories);
  }, []);

  useEffect(() => {
    const filters: ProductFilters = { active_only: true };
    if (categoryId !== null) filters.category_id = categoryId;
    if (search) filters.search = search;
    const whole = categoryId === null && !search;
    const answer = whole ? afterLookups().then(() => api.products.getAll(filters)) : api.products.getAll(filters);
    newest(answer, (rows) => {
      setProducts(rows);
      setShown(PAGE);
      if (whole) onWholeCatalogue?.(rows);
    });
  }, [newest, search, categoryId, onWholeCatalogue]);

  useEffect(() => {
    const target = sentinel.current;
    if (!target || typeof IntersectionObserver === 'undefined') return;
    const observer = new IntersectionObserver((entries) => {
      if (entries.some((entry) => entry.isIntersecting)) setShown((n) => n + PAGE);
    });
    observer.observe(target);
    return () => observer.disconnect();
  }, [products, shown]);

  // Tabs measure the page after each drawing of theirs: not again when the products arrive.
  const tabs = useMemo(
    () => (
      <Tabs
        value={categoryId ?? 'all'}
        onChange={(_e, value: number | 'all') => setCategoryId(value === 'all' ? null : value)}
        variant="scrollable"
        scrollButtons="auto"
        sx={{ minHeight: 40, '& .MuiTab-root': { minHeight: 40 } }}
      >
        <Tab label="All" value="all" />
        {categories.map((category) => (
          <Tab key={category.id} label={category.name} value={category.id} />
        ))}
      </Tabs>
    ),
    [categoryId, categories],
  );

  return (
    <Stack spacing={1} sx={GRID_COLUMN_SX}>
      <SearchField value={search} onChange={setSearch} placeholder="Search or scan barcode..." />
      {tabs}
      {/* Contained: a scan's changes elsewhere never lay the cards out again. Its size
          comes from the column (flex, no minimum), not from size containment, which made
          WebKit drawing without compositing repaint it, scroll bar and all, at every key. */}
      <Box sx={{ flex: 1, minHeight: 0, overflow: 'auto', pr: 0.5, contain: 'content' }}>
        {products.length === 0 ? (
          <Typography color="text.secondary" textAlign="center" sx={{ py: 6 }}>
            No products found
          </Typography>
        ) : (
          <Grid container spacing={1.5}>
            {products.slice(0, shown).map((product) => {
              const out = product.track_inventory && product.stock_quantity <= 0;
              return (
                <Grid key={product.id} size={{ xs: 6, sm: 4, md: 3 }} sx={CELL_SX}>
                  <Card variant="outlined" sx={out ? OUT_CARD_SX : CARD_SX}>
                    <CardActionArea onClick={() => onProductSelect(product)} sx={CARD_AREA_SX}>
                      <Typography variant="body2" fontWeight={600} noWrap title={product.name}>
                        {product.name}
                      </Typography>
                      <Stack {...FIGURES_ROW}>
                        <Typography sx={PRICE_SX}>
                          {money(currency, product.price)}
                        </Typography>
                        {product.track_inventory && (
                          <Chip
                            size="small"
                            variant="outlined"
                            color={stockColour(product)}
                            label={quantityText(product.stock_quantity)}
                            sx={STOCK_CHIP_SX}
                          />
                        )}
                      </Stack>
                    </CardActionArea>
                  </Card>
                </Grid>
              );
            })}
          </Grid>
        )}
        {shown < products.length && <Box ref={sentinel} sx={{ height: 24 }} />}
      </Box>
    </Stack>
  );
}

export const ProductGrid = memo(ProductGridView);
