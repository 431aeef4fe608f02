import { describe, expect, it } from 'vitest';
import type { Service } from '../../api';
import {
  BLANK_SERVICE_FORM,
  canSaveService,
  formFromService,
  serviceFromForm,
  servicesPerCategory,
  sortOrderFromText,
} from './serviceForm';

const service: Service = {
  id: 7,
  name: 'AC gas refill',
  category_id: 3,
  category_name: 'Repairs',
  sac_code: '998714',
  rate: 1499.5,
  unit: 'visit',
  gst_rate: 18,
  status: 'inactive',
  description: 'Split and window units',
  is_active: true,
  created_at: '',
  updated_at: '',
};

describe('service form', () => {
  it('sends a new service with only a name and a rate of 0 with nulls, not empty texts', () => {
    expect(serviceFromForm({ ...BLANK_SERVICE_FORM, name: '  Wiring  ', rate: '0' })).toEqual({
      name: '  Wiring  ',
      sac_code: null,
      category_id: null,
      rate: 0,
      unit: 'fixed',
      gst_rate: 18,
      description: null,
      status: 'active',
    });
  });

  it('sends an emptied or unreadable GST rate as 0', () => {
    expect(serviceFromForm({ ...BLANK_SERVICE_FORM, name: 'x', rate: '5', gstRate: '' }).gst_rate).toBe(0);
    expect(serviceFromForm({ ...BLANK_SERVICE_FORM, name: 'x', rate: 'abc', gstRate: '-' })).toMatchObject({
      rate: 0,
      gst_rate: 0,
    });
  });

  it('fills from a service and sends it back unchanged, a deleted category included', () => {
    const form = formFromService(service);
    expect(form).toEqual({
      name: 'AC gas refill',
      sacCode: '998714',
      categoryId: '3',
      rate: '1499.5',
      unit: 'visit',
      gstRate: '18',
      description: 'Split and window units',
      status: 'inactive',
    });
    expect(serviceFromForm(form)).toEqual({
      name: 'AC gas refill',
      sac_code: '998714',
      category_id: 3,
      rate: 1499.5,
      unit: 'visit',
      gst_rate: 18,
      description: 'Split and window units',
      status: 'inactive',
    });
    expect(formFromService({ ...service, category_id: 0, sac_code: '', description: '' })).toMatchObject({
      categoryId: '',
      sacCode: '',
      description: '',
    });
  });

  it.each([
    ['', '10', false],
    ['   ', '10', false],
    ['Visit', '', false],
    ['Visit', '0', true],
    [' Visit ', '12.5', true],
  ])('can save with name %j and rate %j: %s', (name, rate, expected) => {
    expect(canSaveService({ ...BLANK_SERVICE_FORM, name, rate })).toBe(expected);
  });
});

describe('category panel figures', () => {
  it('counts services per category, leaving out the uncategorised', () => {
    const counts = servicesPerCategory([{ category_id: 2 }, { category_id: 0 }, { category_id: 2 }, { category_id: 5 }]);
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
