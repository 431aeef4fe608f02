import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { api } from './index';
import { BRIDGE_TOKEN_KEY, invoke, onSessionRefused, resetBridge } from './invoke';
import { Refusal } from './refusal';

function setAddress(search: string) {
  window.history.replaceState(null, '', `/${search}#/billing`);
}

function fakeFetch(status: number, body: string) {
  const fn = vi.fn(async (_url: string, _init: RequestInit) => new Response(body, { status }));
  vi.stubGlobal('fetch', fn);
  return fn;
}

async function rejection(promise: Promise<unknown>): Promise<unknown> {
  return promise.then(
    () => {
      throw new Error('expected a rejection');
    },
    (reason: unknown) => reason,
  );
}

function expectPlainString(reason: unknown, text: string) {
  expect(reason).toBe(text);
  expect(reason).not.toBeInstanceOf(Error);
  expect((reason as { message?: unknown }).message).toBeUndefined();
}

beforeEach(() => {
  resetBridge();
  sessionStorage.clear();
  setAddress('');
});

afterEach(() => {
  delete (window as unknown as { webkit?: unknown }).webkit;
  resetBridge();
});

describe('HTTP transport', () => {
  it('posts the arguments with the token taken from the address', async () => {
    setAddress('?token=abc123');
    const fetchMock = fakeFetch(200, '[{"id":1}]');
    await expect(api.parties.getAll('ra')).resolves.toEqual([{ id: 1 }]);
    const [url, init] = fetchMock.mock.calls[0];
    expect(url).toBe('/invoke/parties_get_all');
    expect(init.method).toBe('POST');
    expect((init.headers as Record<string, string>).Authorization).toBe('Bearer abc123');
    expect(JSON.parse(init.body as string)).toEqual({ search: 'ra', partyType: null });
    expect(sessionStorage.getItem(BRIDGE_TOKEN_KEY)).toBe('abc123');
  });

  it('sends the signed-in session beside the arguments, and none before sign-in', async () => {
    const fetchMock = fakeFetch(200, 'null');
    await api.settings.getAll();
    expect((fetchMock.mock.calls[0][1].headers as Record<string, string>)['X-Session-Token']).toBeUndefined();
    sessionStorage.setItem('pos_token', 'session-1');
    await api.parties.getAll('ra');
    const init = fetchMock.mock.calls[1][1];
    expect((init.headers as Record<string, string>)['X-Session-Token']).toBe('session-1');
    expect(JSON.parse(init.body as string)).toEqual({ search: 'ra', partyType: null });
  });

  it('keeps the token for reloads whose address no longer carries it', async () => {
    sessionStorage.setItem(BRIDGE_TOKEN_KEY, 'kept');
    const fetchMock = fakeFetch(200, 'null');
    await expect(api.auth.logout()).resolves.toBeNull();
    const init = fetchMock.mock.calls[0][1];
    expect((init.headers as Record<string, string>).Authorization).toBe('Bearer kept');
    expect(init.body).toBe('');
  });

  it('rejects with the failure text of a 400 answer as a plain string', async () => {
    fakeFetch(400, JSON.stringify("Unknown integration 'x'"));
    expectPlainString(await rejection(api.apps.connect('x')), "Unknown integration 'x'");
  });

  it('rejects with the refusal text of a 403 answer', async () => {
    fakeFetch(403, JSON.stringify('Command settings_get_all not allowed by ACL'));
    expectPlainString(await rejection(api.settings.getAll()), 'Command settings_get_all not allowed by ACL');
  });

  it('rejects with a plain string when the answer is unauthorised or the network fails', async () => {
    fakeFetch(401, '');
    const unauthorised = await rejection(invoke('settings_get_all'));
    expect(typeof unauthorised).toBe('string');

    resetBridge();
    vi.stubGlobal('fetch', vi.fn(async () => Promise.reject(new TypeError('Failed to fetch'))));
    const offline = await rejection(invoke('settings_get_all'));
    expect(typeof offline).toBe('string');
    expect(offline).toContain('Failed to fetch');
  });
});

describe('native window transport', () => {
  function installHandler(reply: unknown) {
    const postMessage = vi.fn(async (_text: string) => reply);
    (window as unknown as { webkit: unknown }).webkit = { messageHandlers: { corvello: { postMessage } } };
    return postMessage;
  }

  it('is preferred over HTTP when the handler exists', async () => {
    const fetchMock = fakeFetch(200, 'null');
    const postMessage = installHandler(JSON.stringify({ ok: true, result: 'INV-20260105-0001' }));
    await expect(api.sales.getNextInvoice()).resolves.toBe('INV-20260105-0001');
    expect(JSON.parse(postMessage.mock.calls[0][0])).toEqual({ cmd: 'sales_get_next_invoice', args: {} });
    expect(fetchMock).not.toHaveBeenCalled();
  });

  it('carries the signed-in session in the message', async () => {
    sessionStorage.setItem('pos_token', 'session-2');
    const postMessage = installHandler(JSON.stringify({ ok: true, result: null }));
    await api.auth.logout();
    expect(JSON.parse(postMessage.mock.calls[0][0])).toEqual({ cmd: 'auth_logout', args: {}, token: 'session-2' });
  });

  it('resolves null results as null', async () => {
    installHandler(JSON.stringify({ ok: true, result: null }));
    await expect(api.settings.get('missing')).resolves.toBeNull();
  });

  it('rejects with the failure text as a plain string', async () => {
    installHandler(JSON.stringify({ ok: false, error: 'Business name is required' }));
    expectPlainString(
      await rejection(api.setup.provision({ business_name: ' ' })),
      'Business name is required',
    );
  });

  it('turns a failing handler into a plain string rejection', async () => {
    const postMessage = vi.fn(async () => Promise.reject(new Error('handler gone')));
    (window as unknown as { webkit: unknown }).webkit = { messageHandlers: { corvello: { postMessage } } };
    expectPlainString(await rejection(api.auth.logout()), 'handler gone');
  });
});

describe('a refusal with a reason', () => {
  const charged = {
    message: "This table's order was already charged at another till",
    reason: 'charged',
    invoice_number: 'INV-0009',
  };
  const transports: [string, (failure: unknown) => void][] = [
    ['HTTP', (failure) => fakeFetch(400, JSON.stringify(failure))],
    [
      'native window',
      (failure) => {
        const postMessage = vi.fn(async () => JSON.stringify({ ok: false, error: failure }));
        (window as unknown as { webkit: unknown }).webkit = { messageHandlers: { corvello: { postMessage } } };
      },
    ],
  ];

  it.each(transports)('rejects with a Refusal over the %s transport', async (_name, answerWith) => {
    answerWith(charged);
    const sale = { user_id: 1, subtotal: 0, tax_amount: 0, total: 0, payment_method: 'cash', items: [] };
    const reason = await rejection(api.sales.create(sale));
    expect(reason).toBeInstanceOf(Refusal);
    expect(reason).toMatchObject({ message: charged.message, reason: 'charged', invoiceNumber: 'INV-0009' });
  });

  it.each(transports)('rejects with the message alone for a reason it does not know (%s)', async (_name, answer) => {
    answer({ message: 'Something else', reason: 'unheard-of' });
    expectPlainString(await rejection(invoke('held_bills_take', { id: 1 })), 'Something else');
  });
});

describe('a refused session', () => {
  // Each transport answers every call with the same failure text.
  const transports: [string, (failure: string) => void][] = [
    ['HTTP', (failure) => fakeFetch(400, JSON.stringify(failure))],
    [
      'native window',
      (failure) => {
        const postMessage = vi.fn(async () => JSON.stringify({ ok: false, error: failure }));
        (window as unknown as { webkit: unknown }).webkit = { messageHandlers: { corvello: { postMessage } } };
      },
    ],
  ];

  describe.each(transports)('over the %s transport', (_name, answerWith) => {
    let heard: string[];
    let stop: () => void;
    beforeEach(() => {
      heard = [];
      stop = onSessionRefused((session) => heard.push(session));
    });
    afterEach(() => stop());

    it('reports the session a call carried when the back end refuses it as not signed in', async () => {
      sessionStorage.setItem('pos_token', 'old-session');
      answerWith('Not signed in');
      expectPlainString(await rejection(invoke('products_search_by_code', { code: 'T' })), 'Not signed in');
      expect(heard).toEqual(['old-session']);
    });

    it.each([
      ['a call made while signed out', null, 'products_get_all', 'Not signed in'],
      ['the sign-in call itself', 'old-session', 'auth_login', 'Not signed in'],
      ['the session restore', 'old-session', 'auth_get_session', 'Not signed in'],
      ['the sign-out', 'old-session', 'auth_logout', 'Not signed in'],
      ['another failure', 'old-session', 'products_get_all', 'Not signed in as admin'],
    ])('reports nothing for %s', async (_case, session, cmd, failure) => {
      if (session) sessionStorage.setItem('pos_token', session);
      answerWith(failure);
      await rejection(invoke(cmd));
      expect(heard).toEqual([]);
    });
  });

  it('stops reporting once the listener is removed', async () => {
    const heard: string[] = [];
    const stop = onSessionRefused((session) => heard.push(session));
    stop();
    sessionStorage.setItem('pos_token', 'old-session');
    fakeFetch(400, JSON.stringify('Not signed in'));
    await rejection(invoke('products_get_all'));
    expect(heard).toEqual([]);
  });
});
