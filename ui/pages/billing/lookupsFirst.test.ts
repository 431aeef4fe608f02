import { describe, expect, test } from 'vitest';
import { afterLookups, lookup } from './lookupsFirst';

function deferred<T>() {
  let resolve!: (value: T) => void;
  let reject!: (reason: unknown) => void;
  const promise = new Promise<T>((res, rej) => {
    resolve = res;
    reject = rej;
  });
  return { promise, resolve, reject };
}

// One turn of the event loop: jsdom has no idle callback, so the catalogue's idle check is a zero
// timer, queued before this one and so run first; every promise callback runs before either.
const turn = () => new Promise((resolve) => setTimeout(resolve, 0));

function watch(wait: Promise<void>) {
  const state = { done: false };
  void wait.then(() => (state.done = true));
  return state;
}

describe('the catalogue waits for scans on their way', () => {
  test('goes ahead at once when no lookup is on its way', async () => {
    const catalogue = watch(afterLookups());
    await turn();
    expect(catalogue.done).toBe(true);
  });

  test.each([
    ['answered', (d: ReturnType<typeof deferred<string>>) => d.resolve('found')],
    ['failed', (d: ReturnType<typeof deferred<string>>) => d.reject('no connection')],
  ])('waits until every lookup is %s', async (_end, end) => {
    const first = deferred<string>();
    const second = deferred<string>();
    const firstAnswer = lookup(first.promise);
    const secondAnswer = lookup(second.promise);
    const catalogue = watch(afterLookups());
    await turn();
    expect(catalogue.done).toBe(false);

    end(first);
    await firstAnswer.catch(() => {});
    await turn();
    expect(catalogue.done).toBe(false);

    end(second);
    await secondAnswer.catch(() => {});
    await turn();
    expect(catalogue.done).toBe(true);
  });
});
