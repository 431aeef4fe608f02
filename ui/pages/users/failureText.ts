/** The text of a failed command: the back end rejects with a plain string. */
export function failureText(failure: unknown, fallback: string): string {
  if (typeof failure === 'string' && failure.trim()) return failure;
  if (failure instanceof Error && failure.message) return failure.message;
  return fallback;
}
