import { describe, expect, it, test } from 'vitest';
import { createTheme, getContrastRatio } from '@mui/material/styles';
import { CATEGORY_COLORS, categoryColor } from '../pages/apps/categoryColors';
import { darkTheme, fontStack, lightTheme, themeForMode, withFontStack, type Measure } from './theme';

describe('themeForMode', () => {
  it('picks the dark theme for "dark" only', () => {
    expect(themeForMode('dark')).toBe(darkTheme);
    expect(darkTheme.palette.background.default).toBe('#121212');
    expect(darkTheme.palette.primary.main).toBe('#42A5F5');
    for (const mode of ['light', 'Dark', 'DARK', '', undefined, null]) {
      expect(themeForMode(mode)).toBe(lightTheme);
    }
    expect(lightTheme.palette.primary.main).toBe('#1565C0');
  });

  it('makes text fields outlined and small unless a screen says otherwise', () => {
    for (const theme of [lightTheme, darkTheme]) {
      expect(theme.components?.MuiTextField?.defaultProps).toEqual({ variant: 'outlined', size: 'small' });
    }
  });
});

describe('fontStack', () => {
  // Widths as a text engine gives them: a listed family that is installed sets
  // the sample in its own width; any other falls through to the generic font.
  function engine(installed: Record<string, number>): Measure {
    return (font) => {
      const [, family, generic] = /^16px (?:"([^"]+)", )?(sans-serif|monospace)$/.exec(font)!;
      if (family && family in installed) return installed[family];
      return generic === 'sans-serif' ? 100 : 120;
    };
  }

  it.each([
    ['nothing to measure with', null, '"Roboto", "Helvetica", "Arial", sans-serif'],
    ['both installed', engine({ Helvetica: 98, Arial: 97 }), '"Roboto", "Helvetica", "Arial", sans-serif'],
    ['neither installed', engine({}), '"Roboto", sans-serif'],
    ['Arial only', engine({ Arial: 97 }), '"Roboto", "Arial", sans-serif'],
    // The same widths as the sans-serif font (a metric clone) still set text
    // in another typeface: kept.
    ['a metric clone of the sans-serif font', engine({ Helvetica: 100 }), '"Roboto", "Helvetica", sans-serif'],
  ])('%s', (_, measure, stack) => {
    expect(fontStack(measure)).toBe(stack);
  });

  it('gives the themes the whole stack where nothing can measure', () => {
    expect(lightTheme.typography.fontFamily).toBe('"Roboto", "Helvetica", "Arial", sans-serif');
    expect(darkTheme.typography.body1.fontFamily).toBe(lightTheme.typography.fontFamily);
  });

  it('goes into every text style of a theme, which keeps its letter spacing', () => {
    const full = createTheme();
    const theme = withFontStack(createTheme(), '"Roboto", sans-serif');
    expect(theme.typography.fontFamily).toBe('"Roboto", sans-serif');
    for (const variant of ['h5', 'body1', 'body2', 'button', 'caption'] as const) {
      expect(theme.typography[variant].fontFamily).toBe('"Roboto", sans-serif');
      expect(theme.typography[variant].letterSpacing).toBe(full.typography[variant].letterSpacing);
    }
    expect(theme.typography.body1.letterSpacing).toBe('0.00938em');
    expect((theme.typography as unknown as { inherit: { fontFamily: string } }).inherit.fontFamily).toBe('inherit');
  });
});

// The apps page draws its catalogue colours on these surfaces.
describe('category colours on the theme surfaces', () => {
  const categories = [...Object.keys(CATEGORY_COLORS), 'something-else'];

  test.each(categories)('%s stays readable on the dark surfaces', (category) => {
    const shown = categoryColor(category, 'dark');
    expect(getContrastRatio(shown, darkTheme.palette.background.paper)).toBeGreaterThanOrEqual(4.5);
    expect(getContrastRatio(shown, darkTheme.palette.background.default)).toBeGreaterThanOrEqual(4.5);
  });

  test('every category differs from the light theme surface enough to be seen', () => {
    for (const category of categories) {
      expect(getContrastRatio(categoryColor(category, 'light'), lightTheme.palette.background.paper)).toBeGreaterThan(3);
    }
  });
});
