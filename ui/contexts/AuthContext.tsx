import { createContext, useCallback, useContext, useEffect, useMemo, useRef, useState, type ReactNode } from 'react';
import { api, type LoginResponse, type SessionUser } from '../api';
import { NOT_SIGNED_IN, onSessionRefused, SESSION_TOKEN_KEY } from '../api/invoke';
import { holdKeys } from '../lib/quietKeys';
import { keepForReturn, takeOnReturn } from './sessionReturn';

export { NOT_SIGNED_IN };

/** Session-storage key of the signed-in session's token (the bridge sends it with every call). */
export const TOKEN_KEY = SESSION_TOKEN_KEY;

export interface AuthContextValue {
  user: SessionUser | null;
  token: string | null;
  isAuthenticated: boolean;
  isLoading: boolean;
  login: (username: string, password: string) => Promise<LoginResponse>;
  logout: () => Promise<void>;
  /** True from a session ended elsewhere until the next sign-in. */
  sessionEnded: boolean;
  /** Where a sign-in leads: the page the same user was on when their session ended, else the dashboard. */
  homeRoute: string;
  /** Calls `listener` with the user whose session has just ended, before the signed-in screens go; answers the unsubscribe. */
  onSessionEnd: (listener: SessionEndListener) => () => void;
  /**
   * Runs `step` with the user before each sign-out; a step that fails stops the
   * sign-out with its failure, and the text a step answers is shown on the
   * sign-in page. Answers the unsubscribe.
   */
  beforeSignOut: (step: SignOutStep) => () => void;
  /** What the last sign-out's steps had to say, shown on the sign-in page until the next sign-in. */
  signOutNote: string | null;
}

export type SessionEndListener = (user: SessionUser) => void;
export type SignOutStep = (user: SessionUser) => Promise<string | null>;

export const SESSION_ENDED_MESSAGE = 'Your session has ended. Please sign in again.';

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

/** The hash route the page shows now, as the router reads it. */
function routeShown(): string {
  const route = globalThis.location?.hash.replace(/^#/, '') ?? '';
  return route === '' ? '/' : route;
}

export function AuthProvider({ children, restored }: AuthProviderProps) {
  const [user, setUser] = useState<SessionUser | null>(restored?.user ?? null);
  const [token, setToken] = useState<string | null>(restored?.token ?? null);
  const [isLoading, setIsLoading] = useState(restored === undefined);
  const [sessionEnded, setSessionEnded] = useState(false);
  const [homeRoute, setHomeRoute] = useState('/');
  const preloaded = useRef(restored !== undefined);
  // The session as the page believes it is, for the refusal listener below.
  const session = useRef<RestoredSession | null>(restored ?? null);
  const endListeners = useRef(new Set<SessionEndListener>());
  const signOutSteps = useRef(new Set<SignOutStep>());
  const [signOutNote, setSignOutNote] = useState<string | null>(null);

  const signedIn = useCallback((next: RestoredSession | null) => {
    session.current = next;
    setUser(next?.user ?? null);
    setToken(next?.token ?? null);
  }, []);

  // The one place a refused call ends the page's session: only a refusal of
  // the session the page holds counts, so the first one ends it and the rest,
  // carrying the same old token, find nobody signed in with it.
  useEffect(
    () =>
      onSessionRefused((refused) => {
        const ended = session.current;
        if (!ended || ended.token !== refused) return;
        // The rest of a scan under way belongs to no page: the sign-in page lets keys in once they are quiet.
        holdKeys();
        for (const listener of [...endListeners.current]) listener(ended.user);
        keepForReturn(ended.user.id, 'route', routeShown());
        storeToken(null);
        signedIn(null);
        setSessionEnded(true);
      }),
    [signedIn],
  );

  const onSessionEnd = useCallback((listener: SessionEndListener) => {
    endListeners.current.add(listener);
    return () => {
      endListeners.current.delete(listener);
    };
  }, []);

  const beforeSignOut = useCallback((step: SignOutStep) => {
    signOutSteps.current.add(step);
    return () => {
      signOutSteps.current.delete(step);
    };
  }, []);

  useEffect(() => {
    if (preloaded.current) return;
    let cancelled = false;
    restoreSession(() => cancelled)
      .then((found) => {
        if (found) signedIn(found);
      })
      .finally(() => {
        if (!cancelled) setIsLoading(false);
      });
    return () => {
      cancelled = true;
    };
  }, [signedIn]);

  const login = useCallback(
    async (username: string, password: string) => {
      const response = await api.auth.login(username, password);
      if (response?.success && response.user && response.token) {
        setHomeRoute(takeOnReturn<string>(response.user.id, 'route') ?? '/');
        setSessionEnded(false);
        setSignOutNote(null);
        storeToken(response.token);
        signedIn({ user: response.user, token: response.token });
      }
      return response;
    },
    [signedIn],
  );

  // A failed sign-out keeps the user signed in, except when the back end no
  // longer knows the session: then it has ended already. A step before it
  // that fails (the counter's bill could not be held) stops it.
  const logout = useCallback(async () => {
    const leaving = session.current?.user;
    const notes: string[] = [];
    if (leaving) {
      for (const step of [...signOutSteps.current]) {
        const note = await step(leaving);
        if (note) notes.push(note);
      }
    }
    try {
      await api.auth.logout();
    } catch (e) {
      if (e !== NOT_SIGNED_IN) throw e;
    }
    storeToken(null);
    setSignOutNote(notes.length > 0 ? notes.join(' ') : null);
    signedIn(null);
  }, [signedIn]);

  const value = useMemo<AuthContextValue>(
    () => ({
      user,
      token,
      isAuthenticated: user !== null,
      isLoading,
      login,
      logout,
      sessionEnded,
      homeRoute,
      onSessionEnd,
      beforeSignOut,
      signOutNote,
    }),
    [user, token, isLoading, login, logout, sessionEnded, homeRoute, onSessionEnd, beforeSignOut, signOutNote],
  );

  return <AuthContext.Provider value={value}>{children}</AuthContext.Provider>;
}

export function useAuth(): AuthContextValue {
  const context = useContext(AuthContext);
  if (!context) throw new Error('useAuth must be used within an AuthProvider');
  return context;
}
