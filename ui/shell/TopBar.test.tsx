import { fireEvent, render, screen, waitFor } from '@testing-library/react';
import { afterEach, describe, expect, it } from 'vitest';
import { MemoryRouter, useLocation } from 'react-router-dom';
import { AppSettingsProvider, defaultSettings } from '../contexts/AppSettingsContext';
import { AuthProvider } from '../contexts/AuthContext';
import { installFakeBackend, type FakeBackend } from '../testing/fakeBackend';
import { TopBar } from './TopBar';

let backend: FakeBackend;
afterEach(() => backend.remove());

const user = { id: 3, username: 'asha', full_name: 'Asha Rao', role: 'cashier', is_active: true };

function Where() {
  return <div data-testid="where">{useLocation().pathname}</div>;
}

describe('top bar profile menu', () => {
  it('opens with the focus on Profile, and Profile opens the profile page', async () => {
    backend = installFakeBackend({});
    render(
      <AppSettingsProvider loaded={defaultSettings}>
        <AuthProvider restored={{ user, token: 't' }}>
          <MemoryRouter initialEntries={['/billing']}>
            <TopBar />
            <Where />
          </MemoryRouter>
        </AuthProvider>
      </AppSettingsProvider>,
    );
    fireEvent.click(screen.getByRole('button', { name: 'Profile menu' }));
    const profile = await screen.findByRole('menuitem', { name: 'Profile' });
    await waitFor(() => expect(document.activeElement).toBe(profile));
    fireEvent.click(profile);
    expect(screen.getByTestId('where').textContent).toBe('/profile');
    await waitFor(() => expect(screen.queryByRole('menu')).toBeNull());
  });
});
