import type { ReactElement } from 'react';
import { render } from '@testing-library/react';
import { MemoryRouter } from 'react-router-dom';
import { AppSettingsProvider } from '../contexts/AppSettingsContext';
import { AuthProvider } from '../contexts/AuthContext';

/** Renders a screen as the application mounts it: under the settings and session providers, inside a router. */
export function renderScreen(page: ReactElement) {
  return render(
    <AppSettingsProvider>
      <AuthProvider>
        <MemoryRouter>{page}</MemoryRouter>
      </AuthProvider>
    </AppSettingsProvider>,
  );
}
