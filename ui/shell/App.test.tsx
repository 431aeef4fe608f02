import { fireEvent, render, screen, waitFor } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { MemoryRouter, Route, Routes } from 'react-router-dom';
import { installFakeBackend, type FakeBackend } from '../testing/fakeBackend';
import { AuthProvider } from '../contexts/AuthContext';
import { App } from './App';
import { ProtectedRoute } from './ProtectedRoute';
import { pageRoutes } from './routes';

vi.mock('../pages/setup/SetupWizard', () => ({ default: () => <div>wizard</div> }));
vi.mock('../pages/auth/LoginPage', () => ({ default: () => <div>sign-in page</div> }));
// The dashboard's own loads are not what these tests are about.
vi.mock('../pages/dashboard/DashboardPage', () => ({ DashboardPage: () => <div>dashboard page</div> }));

const cashier = { id: 2, username: 'ravi', full_name: 'ravi kumar', role: 'cashier', is_active: true };
const admin = { id: 1, username: 'asha', full_name: 'Asha Rao', role: 'admin', is_active: true };

let backend: FakeBackend;
let settings: Record<string, string>;

function start(user: typeof admin | null, hash: string) {
  settings = { business_name: 'Sharma Stores', business_mode: 'retail', theme_mode: 'light', setup_completed: 'true' };
  backend = installFakeBackend({
    settings_get_all: () => settings,
    settings_set: ({ key, value }) => {
      settings[key as string] = value as string;
      return null;
    },
    auth_get_session: ({ token }) => (user ? { success: true, user, token, error: null } : null),
    auth_logout: () => null,
  });
  if (user) sessionStorage.setItem('pos_token', 'tok');
  window.location.hash = hash;
}

beforeEach(() => sessionStorage.clear());
afterEach(() => {
  backend.remove();
  window.location.hash = '';
});

describe('application root', () => {
  it('shows the wizard alone, whatever the address, until setup is complete', async () => {
    start(admin, '#/settings');
    settings.setup_completed = 'false';
    render(<App />);
    await screen.findByText('wizard');
    expect(screen.queryByText('Dashboard')).toBeNull();
  });

  it('sends a signed-out visitor to the sign-in page, replacing the history entry', async () => {
    start(null, '#/error');
    const before = window.history.length;
    render(<App />);
    await screen.findByText('sign-in page');
    expect(window.location.hash).toBe('#/login');
    expect(window.history.length).toBe(before);
  });

  it('forgets a stored token that no longer opens a session', async () => {
    start(null, '#/');
    sessionStorage.setItem('pos_token', 'stale');
    render(<App />);
    await screen.findByText('sign-in page');
    expect(sessionStorage.getItem('pos_token')).toBeNull();
  });

  it('shows the not-found page without the layout for an unknown address, signed out too', async () => {
    start(null, '#/no-such-page');
    render(<App />);
    await screen.findByText('Page not found');
    expect(screen.queryByText('Dashboard')).toBeNull();
  });

  it('sends a signed-in user from /login to the dashboard inside the layout', async () => {
    start(cashier, '#/login');
    render(<App />);
    await screen.findByText('Sharma Stores');
    expect(window.location.hash).toBe('#/');
    const nav = screen.getAllByRole('button').map((b) => b.textContent);
    expect(nav).toEqual(expect.arrayContaining(['Dashboard', 'Billing', 'Parties', 'Sales & Returns', 'Chats']));
    expect(nav).not.toContain('Reports');
    expect(screen.getByText('CASHIER')).toBeTruthy();
    expect(screen.getByText('Retail')).toBeTruthy();
    expect(screen.getByText('R')).toBeTruthy();
  });

  it('refuses a page to a role it is not for inside the layout', async () => {
    const adminOnly = pageRoutes.find((r) => r.page && r.roles?.length === 1 && r.roles[0] === 'admin');
    expect(adminOnly).toBeDefined();
    start(cashier, `#${adminOnly!.path}`);
    render(<App />);
    const alert = await screen.findByRole('alert');
    expect(alert.textContent).toContain('Required role: admin.');
    expect(screen.getByText('Sharma Stores')).toBeTruthy();
    expect(screen.getByText('Dashboard')).toBeTruthy();
  });

  it('writes the other theme mode from the top bar toggle', async () => {
    start(admin, '#/');
    render(<App />);
    fireEvent.click(await screen.findByLabelText('Toggle theme'));
    await waitFor(() => expect(backend.callsOf('settings_set')).toEqual([{ key: 'theme_mode', value: 'dark' }]));
  });

  it('signs out from the profile menu and ends at the sign-in page', async () => {
    start(admin, '#/');
    render(<App />);
    fireEvent.click(await screen.findByLabelText('Profile menu'));
    expect(screen.getByText('asha')).toBeTruthy();
    fireEvent.click(screen.getByText('Logout'));
    await screen.findByText('sign-in page');
    expect(window.location.hash).toBe('#/login');
    expect(sessionStorage.getItem('pos_token')).toBeNull();
  });
});

describe('ProtectedRoute with roles', () => {
  function renderGuarded(user: typeof admin, roles: string[]) {
    start(user, '');
    render(
      <AuthProvider>
        <MemoryRouter initialEntries={['/reports']}>
          <Routes>
            <Route
              path="/reports"
              element={
                <ProtectedRoute allowedRoles={roles}>
                  <div>reports</div>
                </ProtectedRoute>
              }
            />
          </Routes>
        </MemoryRouter>
      </AuthProvider>,
    );
  }

  it.each([
    [['admin', 'manager'], 'Required role: admin or manager.'],
    [['admin'], 'Required role: admin.'],
  ])('refuses a cashier, naming %j', async (roles, text) => {
    renderGuarded(cashier, roles);
    const alert = await screen.findByRole('alert');
    expect(alert.textContent).toBe(`Access Denied. You don't have permission to access this page. ${text}`);
    expect(screen.queryByText('reports')).toBeNull();
  });

  it('lets an allowed role through', async () => {
    renderGuarded(admin, ['admin', 'manager']);
    await screen.findByText('reports');
  });
});
