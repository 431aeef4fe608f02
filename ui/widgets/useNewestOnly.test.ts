import { renderHook } from '@testing-library/react';
import { describe, expect, it } from 'vitest';
import { useNewestOnly } from './useNewestOnly';

function deferred<T>() {
  let resolve!: (value: T) => void;
  const promise = new Promise<T>((r) => (resolve = r));
  return { promise, resolve };
}

describe('useNewestOnly', () => {
  it('drops an older answer that arrives after a newer one', async () => {
    const { result } = renderHook(() => useNewestOnly());
    const delivered: string[] = [];
    const older = deferred<string>();
    const newer = deferred<string>();
    result.current(older.promise, (v) => delivered.push(v));
    result.current(newer.promise, (v) => delivered.push(v));
    newer.resolve('newer');
    older.resolve('older');
    await Promise.all([older.promise, newer.promise]);
    await Promise.resolve();
    expect(delivered).toEqual(['newer']);
  });

  it('keeps the same function across renders, so loaders can depend on it', () => {
    const { result, rerender } = renderHook(() => useNewestOnly());
    const first = result.current;
    rerender();
    expect(result.current).toBe(first);
  });
});
