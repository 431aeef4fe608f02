// A stand-in for the back end in unit tests: installs a native-window message
// handler that answers each command from a table of handlers. A handler
// returns the result, or throws a string to fail the call with that text (or
// a refusal object, {message, reason, invoice_number?}, to refuse it with a reason).
import { cleanup } from '@testing-library/react';
import { resetBridge } from '../api/invoke';

export type FakeHandler = (args: Record<string, unknown>) => unknown;

export interface FakeBackend {
  calls: { cmd: string; args: Record<string, unknown> }[];
  callsOf(cmd: string): Record<string, unknown>[];
  set(cmd: string, handler: FakeHandler): void;
  remove(): void;
}

export function installFakeBackend(handlers: Record<string, FakeHandler> = {}): FakeBackend {
  const table = { ...handlers };
  const calls: FakeBackend['calls'] = [];
  const postMessage = async (text: string) => {
    const { cmd, args } = JSON.parse(text) as { cmd: string; args: Record<string, unknown> };
    calls.push({ cmd, args });
    const handler = table[cmd];
    if (!handler) return JSON.stringify({ ok: false, error: `Command ${cmd} not found` });
    try {
      const result = await handler(args);
      return JSON.stringify({ ok: true, result: result === undefined ? null : result });
    } catch (error) {
      // A refusal with a reason travels as the object it is; any other failure as its text.
      const refusal = typeof error === 'object' && error !== null && 'reason' in error;
      return JSON.stringify({ ok: false, error: refusal ? error : String(error) });
    }
  };
  (window as unknown as { webkit: unknown }).webkit = { messageHandlers: { corvello: { postMessage } } };
  resetBridge();
  return {
    calls,
    callsOf: (cmd) => calls.filter((c) => c.cmd === cmd).map((c) => c.args),
    set: (cmd, handler) => {
      table[cmd] = handler;
    },
    // Unmount first: a screen still mounted could start a call after the bridge is gone.
    remove: () => {
      cleanup();
      delete (window as unknown as { webkit?: unknown }).webkit;
      resetBridge();
    },
  };
}
