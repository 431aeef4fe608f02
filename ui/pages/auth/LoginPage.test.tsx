import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { cleanup, configure, fireEvent, render, screen, waitFor } from '@testing-library/react';

const mocks = vi.hoisted(() => ({ login: vi.fn(), getSession: vi.fn(), logout: vi.fn() }));
vi.mock('../../api', () => ({ api: { auth: mocks } }));

import { AuthProvider, TOKEN_KEY, useAuth } from '../../contexts/AuthContext';
import { LoginPage } from './LoginPage';

function Probe() {
  const { user, isLoading } = useAuth();
  if (isLoading) return null;
  return user ? <div>signed in as {user.username}</div> : <LoginPage />;
}

const asha = { id: 1, username: 'asha', full_name: 'Asha', role: 'admin', is_active: true };

// Rendering MUI in jsdom is slow on a busy machine; the waits are about order, not speed.
configure({ asyncUtilTimeout: 10_000 });
vi.setConfig({ testTimeout: 60_000 });

beforeEach(() => {
  sessionStorage.clear();
  mocks.getSession.mockResolvedValue(null);
});
afterEach(cleanup);

async function open() {
  render(
    <AuthProvider>
      <Probe />
    </AuthProvider>,
  );
  await screen.findByText('Sign in to continue');
}

function submit(username: string, password: string) {
  fireEvent.change(screen.getByLabelText('Username'), { target: { value: username } });
  fireEvent.change(screen.getByLabelText('Password'), { target: { value: password } });
  fireEvent.click(screen.getByRole('button', { name: 'Sign In' }));
}

describe('LoginPage', () => {
  it('signs in with the texts as typed and keeps the token', async () => {
    mocks.login.mockResolvedValue({ success: true, user: asha, token: 'tok-1', error: null });
    await open();
    expect(document.activeElement).toBe(screen.getByLabelText('Username'));
    // Names stored before the 64-character bound still sign in: the sign-in field takes any length.
    expect(screen.getByLabelText('Username').getAttribute('maxlength')).toBeNull();
    submit('asha', '  pass word  ');
    await screen.findByText('signed in as asha');
    expect(mocks.login).toHaveBeenCalledWith('asha', '  pass word  ');
    expect(sessionStorage.getItem(TOKEN_KEY)).toBe('tok-1');
  });

  it.each([
    ['', 'secret'],
    ['   ', 'secret'],
    ['asha', ' \t '],
  ])('asks for both fields and sends nothing for %j / %j', async (username, password) => {
    await open();
    submit(username, password);
    expect(await screen.findByText('Please enter both username and password')).toBeTruthy();
    expect(mocks.login).not.toHaveBeenCalled();
  });

  it.each([
    [{ success: false, user: null, token: null, error: 'User not found' }, 'User not found'],
    [{ success: false, user: null, token: null, error: 'Invalid password' }, 'Invalid password'],
    [{ success: false, user: null, token: null, error: null }, 'Invalid credentials'],
  ])('shows a refused sign-in', async (answer, text) => {
    mocks.login.mockResolvedValue(answer);
    await open();
    submit('asha', 'wrong');
    expect(await screen.findByText(text)).toBeTruthy();
    expect(sessionStorage.getItem(TOKEN_KEY)).toBeNull();
  });

  it('shows a failed call and lets the user try again', async () => {
    mocks.login.mockRejectedValueOnce('Command auth_login not found');
    await open();
    submit('asha', 'pw');
    expect(await screen.findByText('Login failed. Please try again.')).toBeTruthy();
    expect(screen.getByRole('button', { name: 'Sign In' })).toHaveProperty('disabled', false);
  });

  it('is busy until the answer arrives', async () => {
    let answer: (v: unknown) => void = () => {};
    mocks.login.mockImplementation(() => new Promise((resolve) => (answer = resolve)));
    await open();
    submit('asha', 'pw');
    const button = screen.getByRole('button', { name: '' });
    expect(button).toHaveProperty('disabled', true);
    expect(screen.getByRole('progressbar')).toBeTruthy();
    answer({ success: false, user: null, token: null, error: 'Invalid password' });
    await screen.findByText('Invalid password');
    await waitFor(() => expect(screen.getByRole('button', { name: 'Sign In' })).toHaveProperty('disabled', false));
  });

  it('switches the password between hidden and plain', async () => {
    await open();
    const field = screen.getByLabelText('Password');
    expect(field).toHaveProperty('type', 'password');
    expect(field.getAttribute('autocomplete')).toBe('current-password');
    fireEvent.click(screen.getByRole('button', { name: 'Show password' }));
    expect(field).toHaveProperty('type', 'text');
    fireEvent.click(screen.getByRole('button', { name: 'Hide password' }));
    expect(field).toHaveProperty('type', 'password');
  });
});
