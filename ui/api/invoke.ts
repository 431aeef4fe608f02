// The one way into the back end. Two transports carry a call: the native
// window's script message handler, or HTTP to the browser bridge
// (`corvello --serve`). Either way a call resolves with the command's result
// and rejects with its failure text as a plain string, never an Error, or,
// for a refusal that carries its reason, with a Refusal (./refusal.ts).
import { refusalOf, type Refusal } from './refusal';

export type InvokeArgs = Record<string, unknown> | unknown[];

export interface InvokeOptions {
  /** Extra request headers; only the HTTP transport has any use for them. */
  headers?: Record<string, string>;
}

type Transport = (cmd: string, args: InvokeArgs, session: string | null, options?: InvokeOptions) => Promise<unknown>;

interface MessageHandler {
  postMessage(message: string): Promise<unknown> | unknown;
}

export const BRIDGE_TOKEN_KEY = 'corvello_bridge_token';
/** Where the page keeps the signed-in user's session token. */
export const SESSION_TOKEN_KEY = 'pos_token';
/** The back end's refusal of a call without a live session. */
export const NOT_SIGNED_IN = 'Not signed in';

/** The session token that travels beside every call; none before sign-in. */
function sessionToken(): string | null {
  try {
    return sessionStorage.getItem(SESSION_TOKEN_KEY);
  } catch {
    return null;
  }
}

let transport: Transport | null = null;

function messageHandler(): MessageHandler | undefined {
  const w = globalThis as { webkit?: { messageHandlers?: { corvello?: MessageHandler } } };
  return w.webkit?.messageHandlers?.corvello;
}

function describe(value: unknown): string {
  if (typeof value === 'string') return value;
  if (value instanceof Error) return value.message;
  if (value && typeof value === 'object' && typeof (value as { message?: unknown }).message === 'string')
    return (value as { message: string }).message;
  return String(value);
}

/** A failure as the bridge sent it: a Refusal when it carries a reason, else its text. */
function rejectionOf(error: unknown): Refusal | string {
  return refusalOf(error) ?? describe(error);
}

function webViewTransport(handler: MessageHandler): Transport {
  return async (cmd, args, token) => {
    let reply: unknown;
    try {
      reply = await handler.postMessage(JSON.stringify(token ? { cmd, args, token } : { cmd, args }));
    } catch (e) {
      throw describe(e);
    }
    let settled: { ok?: unknown; result?: unknown; error?: unknown };
    try {
      settled = typeof reply === 'string' ? JSON.parse(reply) : (reply as typeof settled);
    } catch {
      throw `Unreadable reply to ${cmd}`;
    }
    if (settled && settled.ok === true) return settled.result === undefined ? null : settled.result;
    throw settled && settled.error !== undefined ? rejectionOf(settled.error) : `Unreadable reply to ${cmd}`;
  };
}

/** Takes the token from the address once and keeps it for reloads. */
export function readBridgeToken(): string | null {
  const fromAddress = new URLSearchParams(globalThis.location?.search ?? '').get('token');
  try {
    if (fromAddress) {
      sessionStorage.setItem(BRIDGE_TOKEN_KEY, fromAddress);
      return fromAddress;
    }
    return sessionStorage.getItem(BRIDGE_TOKEN_KEY);
  } catch {
    return fromAddress;
  }
}

function isEmptyObject(args: InvokeArgs): boolean {
  return !Array.isArray(args) && Object.keys(args).length === 0;
}

function httpFailure(status: number, body: string): Refusal | string {
  if (body !== '') {
    try {
      const parsed = JSON.parse(body);
      if (typeof parsed === 'string') return parsed;
      if (parsed && typeof parsed === 'object') return rejectionOf(parsed);
    } catch {
      // not JSON: the body is the text itself
    }
    return body;
  }
  return status === 401 ? 'Not authorised by the application' : `Request failed with status ${status}`;
}

function httpTransport(token: string | null): Transport {
  return async (cmd, args, session, options) => {
    const headers: Record<string, string> = { ...(options?.headers ?? {}) };
    if (token) headers.Authorization = `Bearer ${token}`;
    if (session) headers['X-Session-Token'] = session;
    const body = isEmptyObject(args) ? '' : JSON.stringify(args);
    if (body !== '') headers['Content-Type'] = 'application/json';
    let response: Response;
    let text: string;
    try {
      response = await fetch(`/invoke/${encodeURIComponent(cmd)}`, { method: 'POST', headers, body });
      text = await response.text();
    } catch (e) {
      throw `Could not reach the application: ${describe(e)}`;
    }
    if (!response.ok) throw httpFailure(response.status, text);
    if (text === '') return null;
    try {
      return JSON.parse(text);
    } catch {
      throw `Unreadable reply to ${cmd}`;
    }
  };
}

/** Picks the transport once: the native window's handler when present, else HTTP. */
export function initBridge(): void {
  if (transport) return;
  const handler = messageHandler();
  transport = handler ? webViewTransport(handler) : httpTransport(readBridgeToken());
}

/** Forgets the chosen transport (tests switch between the two). */
export function resetBridge(): void {
  transport = null;
}

// The commands that open, read and close a session answer for themselves:
// their refusal never means that a signed-in page has lost its session.
const SESSION_COMMANDS = new Set(['auth_login', 'auth_get_session', 'auth_logout']);

type RefusalListener = (session: string) => void;
const refusalListeners = new Set<RefusalListener>();

/**
 * Calls `listener` with the session token a call carried whenever the back end
 * refused that call as "Not signed in": the session it was made in has ended.
 * Answers the function that stops listening.
 */
export function onSessionRefused(listener: RefusalListener): () => void {
  refusalListeners.add(listener);
  return () => refusalListeners.delete(listener);
}

/**
 * A rejection handler for a call whose failure the caller has nothing to show
 * for: a refusal for an ended session is the sign-in page's to tell, any other
 * failure is thrown on for the error recorder.
 */
export function ignoreSessionEnd(failure: unknown): void {
  if (failure !== NOT_SIGNED_IN) throw failure;
}

export async function invoke<T = unknown>(cmd: string, args: InvokeArgs = {}, options?: InvokeOptions): Promise<T> {
  initBridge();
  const session = sessionToken();
  try {
    return (await (transport as Transport)(cmd, args, session, options)) as T;
  } catch (failure) {
    if (failure === NOT_SIGNED_IN && session && !SESSION_COMMANDS.has(cmd))
      for (const listener of [...refusalListeners]) listener(session);
    throw failure;
  }
}
