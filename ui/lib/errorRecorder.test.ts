import { afterEach, describe, expect, it } from 'vitest';
import { installFakeBackend, type FakeBackend } from '../testing/fakeBackend';
import { recordFrontendError } from './errorRecorder';

let backend: FakeBackend;
afterEach(() => backend.remove());

const settle = () => new Promise((resolve) => setTimeout(resolve, 0));

describe('recordFrontendError', () => {
  it('stores the kind, the message and the stack of an error', async () => {
    backend = installFakeBackend({ settings_set: () => null });
    const error = new Error('boom');
    error.stack = 'Error: boom\n    at render';
    recordFrontendError('error', error);
    await settle();
    expect(backend.callsOf('settings_set')).toEqual([
      { key: 'last_frontend_error', value: '[error] boom\nError: boom\n    at render' },
    ]);
  });

  it('stores a rejected failure text as it is, cut to 2,000 characters', async () => {
    backend = installFakeBackend({ settings_set: () => null });
    recordFrontendError('unhandledrejection', 'Purchase order not found');
    recordFrontendError('render', 'x'.repeat(3000));
    await settle();
    const [first, second] = backend.callsOf('settings_set');
    expect(first.value).toBe('[unhandledrejection] Purchase order not found');
    expect(second.value).toBe(('[render] ' + 'x'.repeat(3000)).slice(0, 2000));
    expect((second.value as string).length).toBe(2000);
  });

  it('swallows a failing write', async () => {
    backend = installFakeBackend({
      settings_set: () => {
        throw 'disk full';
      },
    });
    const unhandled: unknown[] = [];
    const listener = (e: PromiseRejectionEvent) => unhandled.push(e.reason);
    window.addEventListener('unhandledrejection', listener);
    recordFrontendError('error', 'anything');
    await settle();
    await settle();
    window.removeEventListener('unhandledrejection', listener);
    expect(backend.callsOf('settings_set')).toHaveLength(1);
    expect(unhandled).toEqual([]);
  });
});
