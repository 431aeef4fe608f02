import { describe, expect, it } from 'vitest';
import type { RestaurantTable } from '../../api';
import { capacityFromText, cardAction, floorsOf, statusColour, tablesShown } from './tables';

const table = (id: number, name: string, floor: string, status = 'vacant'): RestaurantTable => ({
  id, name, capacity: 4, status, position_x: 0, position_y: 0, floor, is_active: true,
});

describe('capacity typed in the Add Table dialog', () => {
  it.each([
    ['6', 6],
    ['6.5', 6],
    [' 8 seats', 8],
    ['0', 4],
    ['-3', 4],
    ['abc', 4],
    ['', 4],
  ])('%j gives %d', (text, expected) => {
    expect(capacityFromText(text)).toBe(expected);
  });
});

describe('floors', () => {
  const list = [table(1, 'G1', 'Ground'), table(2, 'G2', 'Ground'), table(3, 'M1', 'Main')];

  it('come in list order, and the grid shows the chosen floor only when there are two or more', () => {
    const floors = floorsOf(list);
    expect(floors).toEqual(['Ground', 'Main']);
    expect(tablesShown(list, floors, 1).map((t) => t.name)).toEqual(['M1']);
    const oneFloor = [table(1, 'A', 'Main'), table(2, 'B', 'Main')];
    expect(tablesShown(oneFloor, floorsOf(oneFloor), 1).map((t) => t.name)).toEqual(['A', 'B']);
  });

  it('keep showing the last floor when the chosen one is gone', () => {
    expect(tablesShown(list, floorsOf(list), 5).map((t) => t.name)).toEqual(['M1']);
  });
});

describe('status', () => {
  it('decides the card click and colour', () => {
    expect(['vacant', 'occupied', 'reserved', 'closed'].map(cardAction)).toEqual(['open', 'open', 'none', 'none']);
    expect(statusColour('reserved')).toBe('#2196F3');
    expect(statusColour('closed')).toBe('#ccc');
    expect(statusColour('constructor')).toBe('#ccc');
  });
});
