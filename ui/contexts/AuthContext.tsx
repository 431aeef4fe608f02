import { createContext, useCallback, useContext, useEffect, useMemo, useState, type ReactNode } from 'react';
import { api, type LoginResponse, type SessionUser } from '../api';

/** Session-storage key of the signed-in session's token. */
export const TOKEN_KEY = 'pos_token';

export interface AuthContextValue {
  user: SessionUser | null;
  token: string | null;
  isAuthenticated: boolean;
  isLoading: boolean;
  login: (username: string, password: string) => Promise<LoginResponse>;
  logout: () => Promise<void>;
}

const AuthContext = createContext<AuthContextValue | null>(null);

function readToken(): string | null {
  try {
    return sessionStorage.getItem(TOKEN_KEY);
  } catch {
    return null;
  }
}

function storeToken(token: string | null) {
  try {
    if (token) sessionStorage.setItem(TOKEN_KEY, token);
    else sessionStorage.removeItem(TOKEN_KEY);
  } catch {
    // storage unavailable: the sign-in just won't survive a reload
  }
}

export function AuthProvider({ children }: { children: ReactNode }) {
  const [user, setUser] = useState<SessionUser | null>(null);
  const [token, setToken] = useState<string | null>(null);
  const [isLoading, setIsLoading] = useState(true);

  useEffect(() => {
    let cancelled = false;
    async function restore() {
      const stored = readToken();
      if (!stored) return;
      try {
        const session = await api.auth.getSession(stored);
        if (cancelled) return;
        if (session?.user) {
          setUser(session.user);
          setToken(stored);
        } else {
          storeToken(null);
        }
      } catch {
        if (!cancelled) storeToken(null);
      }
    }
    restore().finally(() => {
      if (!cancelled) setIsLoading(false);
    });
    return () => {
      cancelled = true;
    };
  }, []);

  const login = useCallback(async (username: string, password: string) => {
    const response = await api.auth.login(username, password);
    if (response?.success && response.user && response.token) {
      setUser(response.user);
      setToken(response.token);
      storeToken(response.token);
    }
    return response;
  }, []);

  const logout = useCallback(async () => {
    await api.auth.logout();
    setUser(null);
    setToken(null);
    storeToken(null);
  }, []);

  const value = useMemo<AuthContextValue>(
    () => ({ user, token, isAuthenticated: user !== null, isLoading, login, logout }),
    [user, token, isLoading, login, logout],
  );

  return <AuthContext.Provider value={value}>{children}</AuthContext.Provider>;
}

export function useAuth(): AuthContextValue {
  const context = useContext(AuthContext);
  if (!context) throw new Error('useAuth must be used within an AuthProvider');
  return context;
}
