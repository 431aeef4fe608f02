import { invoke } from '../api/invoke';

const LIMIT = 2000;

function errorText(error: unknown): string {
  if (error instanceof Error) return `${error.message}\n${error.stack ?? ''}`;
  return String(error);
}

/** Keeps the latest uncaught front-end error in the setting `last_frontend_error`. */
export function recordFrontendError(kind: string, error: unknown): void {
  let record: string;
  try {
    record = `[${kind}] ${errorText(error)}`.slice(0, LIMIT);
  } catch {
    record = `[${kind}] (unprintable value)`;
  }
  invoke('settings_set', { key: 'last_frontend_error', value: record }).catch(() => {});
}

/** Records every uncaught error and unhandled rejection of the window. */
export function installErrorRecorder(target: Window = window): void {
  target.addEventListener('error', (event: ErrorEvent) => {
    recordFrontendError('error', event.error ?? event.message);
  });
  target.addEventListener('unhandledrejection', (event: PromiseRejectionEvent) => {
    recordFrontendError('unhandledrejection', event.reason);
  });
}
