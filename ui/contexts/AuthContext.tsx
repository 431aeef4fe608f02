import { createContext, useCallback, useContext, useEffect, useMemo, useRef, useState, type ReactNode } from 'react';
import { api, type LoginResponse, type SessionUser } from '../api';
import { SESSION_TOKEN_KEY } from '../api/invoke';

/** Session-storage key of the signed-in session's token (the bridge sends it with every call). */
export const TOKEN_KEY = SESSION_TOKEN_KEY;

export interface AuthContextValue {
  user: SessionUser | null;
  token: string | null;
  isAuthenticated: boolean;
  isLoading: boolean;
  login: (username: string, password: string) => Promise<LoginResponse>;
  logout: () => Promise<void>;
}

/** The back end's refusal of a call without a live session. */
export const NOT_SIGNED_IN = 'Not signed in';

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

export interface RestoredSession {
  user: SessionUser;
  token: string;
}

/**
 * The session of the token kept in session storage, or null; a token that no
 * longer opens a session is forgotten, unless the caller lost interest first.
 */
export async function restoreSession(abandoned: () => boolean = () => false): Promise<RestoredSession | null> {
  const stored = readToken();
  if (!stored) return null;
  try {
    const session = await api.auth.getSession(stored);
    if (abandoned()) return null;
    if (session?.user) return { user: session.user, token: stored };
    storeToken(null);
  } catch {
    if (!abandoned()) storeToken(null);
  }
  return null;
}

export interface AuthProviderProps {
  children: ReactNode;
  /** What `restoreSession` gave before the provider mounted; left out, the provider restores it itself. */
  restored?: RestoredSession | null;
}

export function AuthProvider({ children, restored }: AuthProviderProps) {
  const [user, setUser] = useState<SessionUser | null>(restored?.user ?? null);
  const [token, setToken] = useState<string | null>(restored?.token ?? null);
  const [isLoading, setIsLoading] = useState(restored === undefined);
  const preloaded = useRef(restored !== undefined);

  useEffect(() => {
    if (preloaded.current) return;
    let cancelled = false;
    restoreSession(() => cancelled)
      .then((session) => {
        if (!session) return;
        setUser(session.user);
        setToken(session.token);
      })
      .finally(() => {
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

  // A failed sign-out keeps the user signed in, except when the back end no
  // longer knows the session: then it has ended already.
  const logout = useCallback(async () => {
    try {
      await api.auth.logout();
    } catch (e) {
      if (e !== NOT_SIGNED_IN) throw e;
    }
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
