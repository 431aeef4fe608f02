import { render, screen } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { installFakeBackend, type FakeBackend } from '../testing/fakeBackend';
import { App } from './App';
import type { StartupState } from './startup';

vi.mock('../pages/setup/SetupWizard', () => ({ default: () => <div>wizard</div> }));
vi.mock('../pages/auth/LoginPage', () => ({ default: () => <div>sign-in page</div> }));
// The dashboard's own loads are not what these tests are about.
vi.mock('../pages/dashboard/DashboardPage', () => ({ DashboardPage: () => <div>dashboard page</div> }));

const admin = { id: 1, username: 'asha', full_name: 'Asha Rao', role: 'admin', is_active: true };

let backend: FakeBackend;

// The module sends its commands when it is first evaluated, so each test
// evaluates a fresh copy after its back end is in place.
async function importStartup(): Promise<StartupState> {
  vi.resetModules();
  const { startup } = await import('./startup');
  expect(backend.callsOf('settings_get_all')).toHaveLength(1);
  return startup;
}

beforeEach(() => sessionStorage.clear());
afterEach(() => {
  backend.remove();
  window.location.hash = '';
});

describe('start-up commands', () => {
  it('fetch the settings and the session, and the first render shows the screen they decide', async () => {
    sessionStorage.setItem('pos_token', 'tok');
    backend = installFakeBackend({
      settings_get_all: () => ({ business_name: 'Sharma Stores', setup_completed: 'true' }),
      auth_get_session: ({ token }) => ({ success: true, user: admin, token, error: null }),
    });
    window.location.hash = '#/';
    const state = await importStartup();
    expect(state.settings).toMatchObject({ business_name: 'Sharma Stores', currency_symbol: '\u20B9' });
    expect(state.session).toEqual({ user: admin, token: 'tok' });

    render(<App startup={state} />);
    // No loading pass: the layout is there at once, and nothing is asked twice.
    expect(screen.getByText('Sharma Stores')).toBeTruthy();
    expect(backend.callsOf('settings_get_all')).toHaveLength(1);
    expect(backend.callsOf('auth_get_session')).toEqual([{ token: 'tok' }]);
  });

  it('keep the defaults when the settings cannot be read, and ask for no session without a token', async () => {
    const log = vi.spyOn(console, 'error').mockImplementation(() => {});
    backend = installFakeBackend({
      settings_get_all: () => {
        throw 'no database';
      },
    });
    const state = await importStartup();
    expect(state).toEqual({ settings: null, session: null });
    expect(log).toHaveBeenCalledWith('Failed to load settings:', 'no database');
    expect(backend.callsOf('auth_get_session')).toEqual([]);

    render(<App startup={state} />);
    expect(screen.getByText('wizard')).toBeTruthy();
  });

  it('forget a token that no longer opens a session before the first render', async () => {
    sessionStorage.setItem('pos_token', 'stale');
    backend = installFakeBackend({
      settings_get_all: () => ({ setup_completed: 'true' }),
      auth_get_session: () => null,
    });
    window.location.hash = '#/';
    const state = await importStartup();
    expect(state.session).toBeNull();
    expect(sessionStorage.getItem('pos_token')).toBeNull();

    render(<App startup={state} />);
    await screen.findByText('sign-in page');
    expect(window.location.hash).toBe('#/login');
  });
});
