import { describe, expect, it } from 'vitest';
import { itemsPerCategory } from './CategoriesPanel';
import { sortOrderFromText } from './CategoryDialog';

describe('category panel figures', () => {
  it('counts items per category, leaving out the uncategorised', () => {
    const counts = itemsPerCategory([{ category_id: 2 }, { category_id: 0 }, { category_id: 2 }, { category_id: 5 }]);
    expect([...counts.entries()].sort()).toEqual([
      [2, 2],
      [5, 1],
    ]);
  });

  it.each([
    ['2.7', 2],
    ['', 0],
    ['x', 0],
    ['-3', -3],
  ])('sort order %j reads as %i', (text, value) => {
    expect(sortOrderFromText(text)).toBe(value);
  });
});
