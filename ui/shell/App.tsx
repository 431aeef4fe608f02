import type { ReactNode } from 'react';
import CssBaseline from '@mui/material/CssBaseline';
import { ThemeProvider } from '@mui/material/styles';
import { HashRouter } from 'react-router-dom';
import { AppSettingsProvider, useAppSettings } from '../contexts/AppSettingsContext';
import { AuthProvider } from '../contexts/AuthContext';
import { AppRoutes } from './AppRoutes';
import { themeForMode } from './theme';

/** Provides the theme that the setting `theme_mode` picks, with the baseline styles. */
export function ThemeRoot({ children }: { children: ReactNode }) {
  const { settings } = useAppSettings();
  return (
    <ThemeProvider theme={themeForMode(settings.theme_mode)}>
      <CssBaseline />
      {children}
    </ThemeProvider>
  );
}

export function App() {
  return (
    <AppSettingsProvider>
      <ThemeRoot>
        <AuthProvider>
          <HashRouter>
            <AppRoutes />
          </HashRouter>
        </AuthProvider>
      </ThemeRoot>
    </AppSettingsProvider>
  );
}

export default App;
