import { describe, expect, it } from 'vitest';
import { overBound } from './textBounds';

describe('overBound', () => {
  it.each([
    ['64 letters', 'a'.repeat(64), ''],
    ['65 letters', 'a'.repeat(65), 'Username must be at most 64 characters'],
    // Each is one code point but two UTF-16 units: a field's maxLength would count 128.
    ['64 emoji', '😀'.repeat(64), ''],
    ['65 emoji', '😀'.repeat(65), 'Username must be at most 64 characters'],
    ['64 Devanagari letters', 'क'.repeat(64), ''],
    ['empty', '', ''],
  ])('%s', (_case, text, message) => {
    expect(overBound('Username', 64, text)).toBe(message);
  });
});
