import { lighten, type PaletteMode } from '@mui/material/styles';

export const CATEGORY_COLORS: Record<string, string> = {
  payment: '#1565C0',
  accounting: '#2E7D32',
  shipping: '#E65100',
  communication: '#7B1FA2',
  analytics: '#00838F',
};

const OTHER = '#607D8B';

/**
 * The colour a category is drawn in. The dark theme lifts it: the deep
 * shades vanish against the dark surfaces.
 */
export function categoryColor(category: string, mode: PaletteMode): string {
  const base = CATEGORY_COLORS[category] ?? OTHER;
  return mode === 'dark' ? lighten(base, 0.4) : base;
}
