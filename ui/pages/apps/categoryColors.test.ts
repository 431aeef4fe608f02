import { describe, expect, test } from 'vitest';
import { categoryColor } from './categoryColors';

describe('category colours', () => {
  test('the light theme draws the catalogue colours as they are', () => {
    expect(categoryColor('payment', 'light')).toBe('#1565C0');
    expect(categoryColor('accounting', 'light')).toBe('#2E7D32');
    expect(categoryColor('shipping', 'light')).toBe('#E65100');
    expect(categoryColor('communication', 'light')).toBe('#7B1FA2');
    expect(categoryColor('analytics', 'light')).toBe('#00838F');
  });
});
