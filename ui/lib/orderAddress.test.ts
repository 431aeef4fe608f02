import { describe, expect, it } from 'vitest';
import { orderAddress } from './orderAddress';

describe('order address', () => {
  it.each(['Patio & Bar', 'Corner #2', 'A+B / 50%', 'छत 1'])('carries %j intact', (name) => {
    const address = orderAddress({ id: 12, name });
    const query = new URLSearchParams(address.slice(address.indexOf('?') + 1));
    expect(address.startsWith('/orders?')).toBe(true);
    expect(address).not.toContain('#');
    expect([query.get('tableId'), query.get('tableName')]).toEqual(['12', name]);
  });
});
