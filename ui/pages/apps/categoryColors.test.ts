import { describe, expect, test } from 'vitest';
import { getContrastRatio } from '@mui/material/styles';
import { darkTheme, lightTheme } from '../../shell/theme';
import { CATEGORY_COLORS, categoryColor } from './categoryColors';

const categories = [...Object.keys(CATEGORY_COLORS), 'something-else'];

describe('category colours', () => {
  test('the light theme draws the catalogue colours as they are', () => {
    expect(categoryColor('payment', 'light')).toBe('#1565C0');
    expect(categoryColor('accounting', 'light')).toBe('#2E7D32');
    expect(categoryColor('shipping', 'light')).toBe('#E65100');
    expect(categoryColor('communication', 'light')).toBe('#7B1FA2');
    expect(categoryColor('analytics', 'light')).toBe('#00838F');
  });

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
