import type { Theme } from '@mui/material/styles';

/** The diagonal blue gradient behind the sign-in page and the setup wizard. */
export function brandBackground(theme: Theme): string {
  return theme.palette.mode === 'dark'
    ? 'linear-gradient(135deg, #081b33 0%, #0d3263 55%, #1a4f8f 100%)'
    : 'linear-gradient(135deg, #0D47A1 0%, #1565C0 50%, #42A5F5 100%)';
}
