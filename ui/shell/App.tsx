import { useEffect, type ReactNode } from 'react';
import CssBaseline from '@mui/material/CssBaseline';
import { ThemeProvider } from '@mui/material/styles';
import { HashRouter } from 'react-router-dom';
import { AppSettingsProvider, useAppSettings } from '../contexts/AppSettingsContext';
import { AuthProvider } from '../contexts/AuthContext';
import { AppRoutes } from './AppRoutes';
import type { StartupState } from './startup';
import { rememberThemeMode, themeForMode } from './theme';

/** Provides the theme that the setting `theme_mode` picks, with the baseline styles. */
export function ThemeRoot({ children }: { children: ReactNode }) {
  const { settings } = useAppSettings();
  useEffect(() => rememberThemeMode(settings.theme_mode), [settings.theme_mode]);
  return (
    <ThemeProvider theme={themeForMode(settings.theme_mode)}>
      <CssBaseline />
      {children}
    </ThemeProvider>
  );
}

/** `startup` holds the settings and session when they were fetched before the first render. */
export function App({ startup }: { startup?: StartupState }) {
  return (
    <AppSettingsProvider loaded={startup?.settings}>
      <ThemeRoot>
        <AuthProvider restored={startup?.session}>
          <HashRouter>
            <AppRoutes />
          </HashRouter>
        </AuthProvider>
      </ThemeRoot>
    </AppSettingsProvider>
  );
}

export default App;
