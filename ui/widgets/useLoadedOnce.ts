import { useEffect, useState } from 'react';

/**
 * A list read once when the component mounts (a form's choices), empty until
 * it arrives.
 */
export function useLoadedOnce<T>(read: () => Promise<T[]>): T[] {
  const [rows, setRows] = useState<T[]>([]);
  useEffect(() => {
    void read().then(setRows);
    // Read once: `read` is a module-level or inline caller of the api.
  }, []);
  return rows;
}
