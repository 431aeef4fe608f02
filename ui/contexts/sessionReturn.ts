// What a page keeps of a session that ended elsewhere (another sign-in of the
// same user, a changed password, an expiry), so that the same user's next
// sign-in in this window picks up where they were (the bills themselves are
// kept in the back end). Each part is kept under the user's id and taken
// once; another user never reads it.

export type ReturnPart = 'route';

const keyOf = (userId: number, part: ReturnPart) => `pos_return_${part}_${userId}`;

export function keepForReturn(userId: number, part: ReturnPart, value: unknown): void {
  try {
    sessionStorage.setItem(keyOf(userId, part), JSON.stringify(value));
  } catch {
    // storage unavailable: the user starts afresh
  }
}

/** The part kept for this user, removed as it is read; null when none (or unreadable). */
export function takeOnReturn<T>(userId: number, part: ReturnPart): T | null {
  try {
    const key = keyOf(userId, part);
    const text = sessionStorage.getItem(key);
    sessionStorage.removeItem(key);
    return text === null ? null : (JSON.parse(text) as T);
  } catch {
    return null;
  }
}
