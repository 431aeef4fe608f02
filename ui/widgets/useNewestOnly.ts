import { useCallback, useRef } from 'react';

/**
 * Delivers a load's answer only while it is the newest load started: when the
 * filters change fast, an older answer that arrives late must not overwrite
 * the table.
 */
export function useNewestOnly() {
  const latest = useRef(0);
  return useCallback(<T>(answer: Promise<T>, deliver: (value: T) => void) => {
    const request = ++latest.current;
    void answer.then((value) => {
      if (request === latest.current) deliver(value);
    });
  }, []);
}
