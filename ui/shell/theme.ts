import { createTheme, type Theme, type ThemeOptions } from '@mui/material/styles';
import { wrapShiftTab } from '../widgets/dialogKeys';

/** The width of a sample of text set in a CSS font. */
export type Measure = (font: string) => number;

// MUI's default stack: createTheme keeps its letter spacing (made for
// Roboto) only for this very string.
const FULL_STACK = '"Roboto", "Helvetica", "Arial", sans-serif';

/**
 * The font stack: Roboto (installed, or the web font once its stylesheet has
 * loaded), system fonts of its kind, then the system's sans-serif. Each system
 * family the web view lacks costs it a slow font lookup for every size and
 * weight on screen, so those it would skip anyway are left out, which draws
 * the very same text. A family is missing when a sample set in it measures as
 * its fallback alone, both before a proportional and a fixed-width one. The
 * probe uses the body text's size, whose lookups the page needs anyway.
 */
export function fontStack(measure: Measure | null): string {
  if (!measure) return FULL_STACK;
  const sans = measure('16px sans-serif');
  const mono = measure('16px monospace');
  const fallbacks = ['Helvetica', 'Arial'].filter(
    (family) => measure(`16px "${family}", sans-serif`) !== sans || measure(`16px "${family}", monospace`) !== mono,
  );
  return ['"Roboto"', ...fallbacks.map((family) => `"${family}"`), 'sans-serif'].join(', ');
}

/**
 * Puts the font stack into a created theme, its own and every text style's;
 * given to createTheme, any stack but the full one would lose the spacing.
 */
export function withFontStack(theme: Theme, stack: string): Theme {
  const typography = theme.typography as unknown as Record<string, unknown>;
  typography.fontFamily = stack;
  for (const style of Object.values(typography)) {
    if (style && typeof style === 'object' && 'fontFamily' in style && style.fontFamily !== 'inherit')
      (style as { fontFamily: string }).fontFamily = stack;
  }
  return theme;
}

/** Measures with the web view's own text engine; null where there is none (unit tests). */
function canvasMeasure(): Measure | null {
  if (typeof OffscreenCanvas !== 'function') return null;
  const context = new OffscreenCanvas(1, 1).getContext('2d');
  if (!context) return null;
  return (font) => {
    context.font = font;
    return context.measureText('Welcome to your business 0123456789 MWQ').width;
  };
}

// Both themes share typography, shape and component overrides; only the
// palette differs.
const base: ThemeOptions = {
  typography: {
    fontFamily: FULL_STACK,
    h4: { fontWeight: 600 },
    h5: { fontWeight: 600 },
    h6: { fontWeight: 600 },
    subtitle1: { fontWeight: 500 },
  },
  shape: { borderRadius: 8 },
  components: {
    MuiButton: {
      styleOverrides: {
        root: { textTransform: 'none', borderRadius: 8, fontWeight: 500 },
        containedPrimary: {
          boxShadow: 'none',
          '&:hover': { boxShadow: '0 2px 8px rgba(21, 101, 192, 0.3)' },
        },
      },
    },
    MuiCard: {
      // A hard-edged lift rather than a blurred one: the desktop window draws on the
      // CPU, where blurring the shadows of a screenful of product cards made each
      // repaint of the billing screen some 60 ms slower.
      styleOverrides: {
        root: { borderRadius: 12, boxShadow: '0 1px 0 rgba(0,0,0,0.08), 0 2px 0 rgba(0,0,0,0.03)' },
      },
    },
    MuiPaper: {
      styleOverrides: { rounded: { borderRadius: 12 } },
    },
    MuiTextField: {
      defaultProps: { variant: 'outlined', size: 'small' },
    },
    MuiOutlinedInput: {
      styleOverrides: { root: { borderRadius: 8 } },
    },
    MuiDialog: {
      // On the container, the focus trap's root: Shift+Tab wraps in every dialog, whatever engine names the key.
      defaultProps: { slotProps: { container: { onKeyDown: wrapShiftTab } } },
      styleOverrides: { paper: { borderRadius: 16 } },
    },
    MuiChip: {
      styleOverrides: { root: { borderRadius: 8 } },
    },
    MuiTableCell: {
      styleOverrides: { head: { fontWeight: 600 } },
    },
  },
};

const stack = fontStack(canvasMeasure());

export const lightTheme: Theme = withFontStack(createTheme({
  ...base,
  palette: {
    mode: 'light',
    primary: { main: '#1565C0', light: '#1E88E5', dark: '#0D47A1', contrastText: '#ffffff' },
    secondary: { main: '#FF8F00', light: '#FFA726', dark: '#E65100', contrastText: '#ffffff' },
    success: { main: '#2E7D32', light: '#4CAF50', dark: '#1B5E20' },
    error: { main: '#C62828', light: '#EF5350', dark: '#B71C1C' },
    warning: { main: '#F57F17', light: '#FFB74D', dark: '#E65100' },
    info: { main: '#0288D1', light: '#29B6F6', dark: '#01579B' },
    background: { default: '#F5F5F5', paper: '#FFFFFF' },
    text: { primary: '#212121', secondary: '#616161' },
  },
}), stack);

export const darkTheme: Theme = withFontStack(createTheme({
  ...base,
  palette: {
    mode: 'dark',
    primary: { main: '#42A5F5', light: '#64B5F6', dark: '#1E88E5', contrastText: '#000000' },
    secondary: { main: '#FFB74D', light: '#FFCC80', dark: '#FFA726', contrastText: '#000000' },
    success: { main: '#66BB6A', light: '#81C784', dark: '#388E3C' },
    error: { main: '#EF5350', light: '#E57373', dark: '#C62828' },
    warning: { main: '#FFA726', light: '#FFB74D', dark: '#F57F17' },
    info: { main: '#29B6F6', light: '#4FC3F7', dark: '#0288D1' },
    background: { default: '#121212', paper: '#1E1E1E' },
    text: { primary: '#E0E0E0', secondary: '#BDBDBD' },
  },
}), stack);

/** Where the page keeps the last theme mode, for index.html's first frame before the settings arrive. */
export const THEME_MODE_KEY = 'corvello_theme_mode';

/** Keeps the theme mode for the next start's first frame; a page without storage just starts light. */
export function rememberThemeMode(mode: string | null | undefined, storage?: Storage): void {
  try {
    (storage ?? localStorage).setItem(THEME_MODE_KEY, mode === 'dark' ? 'dark' : 'light');
  } catch {
    // storage refused: the first frame stays light
  }
}

/** "dark" exactly picks the dark theme; every other value the light one. */
export function themeForMode(mode: string | null | undefined): Theme {
  return mode === 'dark' ? darkTheme : lightTheme;
}
