// Stock status of a product as the catalogue and inventory screens colour it.

export type StockStatus = 'out' | 'low' | 'ok';

export interface StockFigure {
  stock_quantity: number;
  low_stock_threshold: number;
}

export function stockStatus(p: StockFigure): StockStatus {
  if (p.stock_quantity <= 0) return 'out';
  if (p.stock_quantity <= p.low_stock_threshold) return 'low';
  return 'ok';
}

/** The theme palette colour for a status. */
export const STATUS_COLOR = { out: 'error', low: 'warning', ok: 'success' } as const;

/** Fixed hex colours for borders and cards. */
export const STATUS_HEX = { out: '#C62828', low: '#E65100', ok: '#2E7D32' } as const;
