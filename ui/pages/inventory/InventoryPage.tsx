import { useCallback, useEffect, useMemo, useState } from 'react';
import { Box, Tab, Tabs } from '@mui/material';
import { api, type Product, type StockLevel, type StockMovement } from '../../api';
import { useAppSettings } from '../../contexts/AppSettingsContext';
import { useAuth } from '../../contexts/AuthContext';
import { BarcodeLabelDialog } from '../../printing/BarcodeLabelDialog';
import { PageTitle } from '../../widgets/PageTitle';
import { downloadCsv } from '../../lib/csv';
import { recordFrontendError } from '../../lib/errorRecorder';
import { useDialogTarget } from '../../widgets/useDialogTarget';
import { useNewestOnly } from '../../widgets/useNewestOnly';
import { ProductFormDialog } from '../../widgets/ProductFormDialog';
import { AdjustmentsTab } from './AdjustmentsTab';
import { LowStockTab } from './LowStockTab';
import { StockAdjustmentDialog, readQuantity, type AdjustedProduct, type AdjustmentValues } from '../../widgets/StockAdjustmentDialog';
import { StockLevelsTab, type LevelView } from './StockLevelsTab';
import {
  levelFigures,
  localMonth,
  lowStockRows,
  monthFigures,
  movementsCsv,
  movementsFileName,
  shownLevels,
  shownMovements,
  type LevelFilter,
} from './stockFigures';

const ADJUSTMENTS_TAB = 2;

export function InventoryPage() {
  const { settings } = useAppSettings();
  const { user } = useAuth();
  const currency = settings.currency_symbol ?? '';

  const [tab, setTab] = useState(0);
  const [levels, setLevels] = useState<StockLevel[]>([]);
  const [levelFilter, setLevelFilter] = useState<LevelFilter>('all');
  const [levelSearch, setLevelSearch] = useState('');
  const [view, setView] = useState<LevelView>('cards');
  const [movements, setMovements] = useState<StockMovement[]>([]);
  const [logSearch, setLogSearch] = useState('');
  const [logType, setLogType] = useState('all');
  const [from, setFrom] = useState('');
  const [to, setTo] = useState('');
  const adjust = useDialogTarget<AdjustedProduct & { id: number }>();
  const [adjustValues, setAdjustValues] = useState<AdjustmentValues>({ type: 'purchase', quantity: '', reason: '' });
  const productForm = useDialogTarget<Product>();
  const labels = useDialogTarget<Product>();
  const newestLevels = useNewestOnly();
  const newestMovements = useNewestOnly();

  const loadLevels = useCallback(() => {
    newestLevels(api.inventory.getLevels(levelFilter !== 'all'), setLevels);
  }, [newestLevels, levelFilter]);

  const loadMovements = useCallback(() => {
    const type = logType === 'all' ? null : logType;
    newestMovements(api.inventory.getMovements(null, from || null, to || null, type, 500), setMovements);
  }, [newestMovements, logType, from, to]);

  useEffect(loadLevels, [loadLevels]);

  useEffect(() => {
    if (tab === ADJUSTMENTS_TAB) loadMovements();
  }, [tab, loadMovements]);

  const figures = useMemo(() => levelFigures(levels), [levels]);
  const lowRows = useMemo(() => lowStockRows(levels), [levels]);
  const levelRows = useMemo(() => shownLevels(levels, levelFilter, levelSearch), [levels, levelFilter, levelSearch]);
  const month = useMemo(() => monthFigures(movements, localMonth(new Date())), [movements]);
  const logRows = useMemo(() => shownMovements(movements, logSearch), [movements, logSearch]);

  const openAdjust = (level: StockLevel) => {
    adjust.show(level);
    setAdjustValues({ type: 'purchase', quantity: '', reason: '' });
  };

  const applyAdjustment = () => {
    const quantity = readQuantity(adjustValues.quantity);
    const product = adjust.target;
    if (!product || quantity === null || !user) return;
    void api.inventory
      .adjust({
        product_id: product.id,
        adjustment_type: adjustValues.type,
        quantity_change: quantity,
        reason: adjustValues.reason === '' ? null : adjustValues.reason,
        user_id: user.id,
      })
      .then(() => {
        adjust.close();
        loadLevels();
        if (tab === ADJUSTMENTS_TAB) loadMovements();
      })
      // The dialog stays open with its entries; the failure goes to the error log only.
      .catch((reason: unknown) => recordFrontendError('unhandledrejection', reason));
  };

  // The level rows lack the product's codes and prices, so fetch the full record by name.
  const withFullProduct = (level: StockLevel, open: (product: Product) => void) => {
    void api.products.getAll({ search: level.name }).then((products) => {
      const product = products.find((p) => p.id === level.id);
      if (product) open(product);
    });
  };

  const exportCsv = () => downloadCsv(movementsFileName(new Date()), movementsCsv(logRows));

  return (
    <Box>
      <PageTitle>Inventory</PageTitle>
      <Tabs value={tab} onChange={(_, value: number) => setTab(value)} sx={{ mb: 2, borderBottom: 1, borderColor: 'divider' }}>
        <Tab label="Stock Levels" />
        <Tab label={`Low Stock (${figures.low + figures.out})`} />
        <Tab label="Adjustments" />
      </Tabs>

      {tab === 0 && (
        <StockLevelsTab
          figures={figures}
          rows={levelRows}
          currency={currency}
          filter={levelFilter}
          onFilter={setLevelFilter}
          search={levelSearch}
          onSearch={setLevelSearch}
          view={view}
          onView={setView}
          onEdit={(level) => withFullProduct(level, productForm.show)}
          onAdjust={openAdjust}
          onPrint={(level) => withFullProduct(level, labels.show)}
        />
      )}
      {tab === 1 && <LowStockTab figures={figures} rows={lowRows} currency={currency} onAdjust={openAdjust} />}
      {tab === ADJUSTMENTS_TAB && (
        <AdjustmentsTab
          month={month}
          rows={logRows}
          search={logSearch}
          onSearch={setLogSearch}
          type={logType}
          onType={setLogType}
          from={from}
          onFrom={setFrom}
          to={to}
          onTo={setTo}
          onNew={() => adjust.show(null)}
          onExport={exportCsv}
        />
      )}

      <StockAdjustmentDialog
        open={adjust.open}
        product={adjust.target}
        values={adjustValues}
        onChange={setAdjustValues}
        onCancel={adjust.close}
        onApply={applyAdjustment}
      />
      <ProductFormDialog
        open={productForm.open}
        product={productForm.target}
        onClose={productForm.close}
        onSaved={loadLevels}
      />
      <BarcodeLabelDialog open={labels.open} product={labels.target} onClose={labels.close} />
    </Box>
  );
}
