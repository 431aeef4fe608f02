import { act, render, screen, waitFor } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { api } from '../api';
import { installFakeBackend, type FakeBackend } from '../testing/fakeBackend';
import { AppSettingsProvider, defaultSettings, useAppSettings, type AppSettingsContextValue } from './AppSettingsContext';
import { AuthProvider, useAuth, type AuthContextValue } from './AuthContext';

let backend: FakeBackend;
beforeEach(() => sessionStorage.clear());
afterEach(() => backend.remove());

function captureSettings() {
  const seen: { current: AppSettingsContextValue | null } = { current: null };
  function Probe() {
    seen.current = useAppSettings();
    return null;
  }
  render(
    <AppSettingsProvider>
      <Probe />
    </AppSettingsProvider>,
  );
  return seen;
}

function captureAuth() {
  const seen: { current: AuthContextValue | null } = { current: null };
  function Probe() {
    seen.current = useAuth();
    return <div>{seen.current.user?.full_name ?? 'nobody'}</div>;
  }
  render(
    <AuthProvider>
      <Probe />
    </AuthProvider>,
  );
  return seen;
}

const admin = { id: 1, username: 'asha', full_name: 'Asha Rao', role: 'admin', is_active: true };

describe('settings context', () => {
  it('merges the stored settings over the defaults', async () => {
    backend = installFakeBackend({
      settings_get_all: () => ({ business_name: '', low_stock_alerts: 'false', setup_completed: 'true', gst_enabled: 'true' }),
    });
    const ctx = captureSettings();
    expect(ctx.current!.isLoading).toBe(true);
    await waitFor(() => expect(ctx.current!.isLoading).toBe(false));
    const { settings, isSetupComplete, gstEnabled, businessMode } = ctx.current!;
    expect(settings.business_name).toBe('');
    expect(settings.low_stock_alerts).toBe('false');
    expect(settings.currency_symbol).toBe('\u20B9');
    expect([isSetupComplete, gstEnabled, businessMode]).toEqual([true, true, 'retail']);
    expect(Object.keys(defaultSettings)).toHaveLength(18);
  });

  it('keeps the defaults when loading fails', async () => {
    const log = vi.spyOn(console, 'error').mockImplementation(() => {});
    backend = installFakeBackend({
      settings_get_all: () => {
        throw 'no database';
      },
    });
    const ctx = captureSettings();
    await waitFor(() => expect(ctx.current!.isLoading).toBe(false));
    expect(ctx.current!.settings).toEqual(defaultSettings);
    expect(ctx.current!.isSetupComplete).toBe(false);
    expect(log).toHaveBeenCalledWith('Failed to load settings:', 'no database');
  });

  it('changes a setting only after the write succeeded', async () => {
    let fail = true;
    backend = installFakeBackend({
      settings_get_all: () => ({}),
      settings_set: () => {
        if (fail) throw 'disk I/O error';
        return null;
      },
    });
    const ctx = captureSettings();
    await waitFor(() => expect(ctx.current!.isLoading).toBe(false));
    await act(async () => {
      await expect(ctx.current!.updateSetting('theme_mode', 'dark')).rejects.toBe('disk I/O error');
    });
    expect(ctx.current!.settings.theme_mode).toBe('light');
    fail = false;
    await act(() => ctx.current!.updateSetting('theme_mode', 'dark'));
    expect(ctx.current!.settings.theme_mode).toBe('dark');
  });

  it('signs out when the back end has already ended the session', async () => {
    sessionStorage.setItem('pos_token', 'tok');
    backend = installFakeBackend({
      auth_get_session: ({ token }) => ({ success: true, user: admin, token, error: null }),
      auth_logout: () => {
        throw 'Not signed in';
      },
    });
    const ctx = captureAuth();
    await screen.findByText('Asha Rao');
    await act(async () => {
      await ctx.current!.logout();
    });
    expect(ctx.current!.user).toBeNull();
    expect(sessionStorage.getItem('pos_token')).toBeNull();
  });

  it('throws outside its provider', () => {
    vi.spyOn(console, 'error').mockImplementation(() => {});
    function Lost() {
      useAppSettings();
      return null;
    }
    expect(() => render(<Lost />)).toThrow('useAppSettings must be used within an AppSettingsProvider');
  });
});

describe('auth context', () => {
  it('restores the session kept in session storage', async () => {
    sessionStorage.setItem('pos_token', 'tok');
    backend = installFakeBackend({ auth_get_session: ({ token }) => ({ success: true, user: admin, token, error: null }) });
    const ctx = captureAuth();
    await screen.findByText('Asha Rao');
    expect(ctx.current!.token).toBe('tok');
    expect(ctx.current!.isAuthenticated).toBe(true);
    expect(backend.callsOf('auth_get_session')).toEqual([{ token: 'tok' }]);
  });

  it('signs in, keeping the token, and returns a refusal unchanged', async () => {
    backend = installFakeBackend({
      auth_login: ({ password }) =>
        password === 'right'
          ? { success: true, user: admin, token: 'new', error: null }
          : { success: false, user: null, token: null, error: 'Invalid password' },
    });
    const ctx = captureAuth();
    await waitFor(() => expect(ctx.current!.isLoading).toBe(false));
    await act(async () => {
      expect(await ctx.current!.login('asha', 'wrong')).toMatchObject({ success: false, error: 'Invalid password' });
    });
    expect(sessionStorage.getItem('pos_token')).toBeNull();
    await act(() => ctx.current!.login('asha', 'right'));
    expect(screen.getByText('Asha Rao')).toBeTruthy();
    expect(sessionStorage.getItem('pos_token')).toBe('new');
  });

  it('stays signed in when signing out fails', async () => {
    sessionStorage.setItem('pos_token', 'tok');
    backend = installFakeBackend({
      auth_get_session: ({ token }) => ({ success: true, user: admin, token, error: null }),
      auth_logout: () => {
        throw 'database is locked';
      },
    });
    const ctx = captureAuth();
    await screen.findByText('Asha Rao');
    await act(async () => {
      await expect(ctx.current!.logout()).rejects.toBe('database is locked');
    });
    expect(ctx.current!.user).toEqual(admin);
    expect(sessionStorage.getItem('pos_token')).toBe('tok');
  });

  it('ends the session at the first refused call only, and a late refusal of the old session leaves the new one', async () => {
    sessionStorage.setItem('pos_token', 'tok');
    let refuseLate: () => void = () => {};
    backend = installFakeBackend({
      auth_get_session: ({ token }) => ({ success: true, user: admin, token, error: null }),
      auth_login: () => ({ success: true, user: admin, token: 'new', error: null }),
      products_get_all: () =>
        new Promise((_resolve, reject) => {
          refuseLate = () => reject('Not signed in');
        }),
      categories_get_all: () => {
        throw 'Not signed in';
      },
    });
    const ctx = captureAuth();
    await screen.findByText('Asha Rao');
    const late = api.products.getAll(null).catch((e: unknown) => e);
    await act(async () => {
      await expect(api.categories.getAll()).rejects.toBe('Not signed in');
    });
    expect([ctx.current!.user, ctx.current!.sessionEnded]).toEqual([null, true]);
    expect(sessionStorage.getItem('pos_token')).toBeNull();

    await act(() => ctx.current!.login('asha', 'right'));
    expect([ctx.current!.token, ctx.current!.sessionEnded]).toEqual(['new', false]);
    await act(async () => {
      refuseLate();
      expect(await late).toBe('Not signed in');
    });
    expect(ctx.current!.user).toEqual(admin);
    expect(sessionStorage.getItem('pos_token')).toBe('new');
  });

  it('throws outside its provider', () => {
    vi.spyOn(console, 'error').mockImplementation(() => {});
    function Lost() {
      useAuth();
      return null;
    }
    expect(() => render(<Lost />)).toThrow('useAuth must be used within an AuthProvider');
  });
});
