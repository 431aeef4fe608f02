/**
 * A command's failure as the user sees it: the rejection itself when it is a
 * text (commands reject with a plain string), else the message of an error,
 * else the given sentence.
 */
export function failureText(failure: unknown, fallback: string): string {
  if (typeof failure === 'string' && failure.trim()) return failure;
  if (failure && typeof failure === 'object') {
    const message = (failure as { message?: unknown }).message;
    if (typeof message === 'string' && message) return message;
  }
  return fallback;
}
