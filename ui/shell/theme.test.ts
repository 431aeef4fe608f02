import { describe, expect, it } from 'vitest';
import { darkTheme, lightTheme, themeForMode } from './theme';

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
