import { describe, expect, it } from 'vitest';
import {
  buildHsnSummary,
  exclusiveFromInclusive,
  lineFigures,
  round2,
  splitTax,
  type TaxLine,
} from './gst';

const line = (over: Partial<TaxLine>): TaxLine => ({
  unit_price: 0,
  quantity: 1,
  discount: 0,
  gst_rate: 0,
  cess_rate: 0,
  hsn_code: '',
  ...over,
});

describe('round2', () => {
  it.each([
    [0.2625, 0.26], // 10.5 × 2.5 %
    [2.675, 2.68], // × 100 is exactly 267.5: the half goes up
    [1.005, 1.0], // × 100 is just under 100.5
    [-0.125, -0.12], // halves go towards positive infinity
    [0.005, 0.01],
    [99.999, 100],
  ])('%d → %d', (amount, expected) => {
    expect(round2(amount)).toBe(expected);
  });
});

describe('exclusiveFromInclusive', () => {
  it.each([
    [118, 18, 0, 100],
    [100, 5, 1, 94.34], // 100 / 1.06 = 94.3396…
    [100, 28, 12, 71.43], // 100 / 1.40 = 71.4285…
    [100, 0, 0, 100],
    [59, 18, 0, 50],
  ])('%d at %d %% + %d %% cess → %d', (amount, gst, cess, expected) => {
    expect(exclusiveFromInclusive(amount, gst, cess)).toBe(expected);
  });
});

describe('splitTax', () => {
  it('halves the rate into CGST and SGST within the state', () => {
    expect(splitTax(100, 18, 0, false)).toEqual({
      taxableAmount: 100,
      cgstRate: 9,
      cgstAmount: 9,
      sgstRate: 9,
      sgstAmount: 9,
      igstRate: 0,
      igstAmount: 0,
      cessRate: 0,
      cessAmount: 0,
      totalTax: 18,
    });
  });

  it('charges the whole rate as IGST across states', () => {
    expect(splitTax(100, 18, 0, true)).toEqual({
      taxableAmount: 100,
      cgstRate: 0,
      cgstAmount: 0,
      sgstRate: 0,
      sgstAmount: 0,
      igstRate: 18,
      igstAmount: 18,
      cessRate: 0,
      cessAmount: 0,
      totalTax: 18,
    });
  });

  it('rounds the total from the unrounded parts', () => {
    // 10.5 × 2.5 % = 0.2625 each → 0.26 + 0.26 shown, but 0.525 → 0.53 in total
    const a = splitTax(10.5, 5, 0, false);
    expect([a.cgstRate, a.cgstAmount, a.sgstAmount, a.totalTax]).toEqual([2.5, 0.26, 0.26, 0.53]);
    // 1 × 0.5 % = 0.005 each → 0.01 + 0.01 shown, but 0.01 in total
    const b = splitTax(1, 1, 0, false);
    expect([b.cgstAmount, b.sgstAmount, b.totalTax]).toEqual([0.01, 0.01, 0.01]);
  });

  it('adds cess on the same taxable value, either way', () => {
    // 28 % GST + 12 % cess on 1000: 140 + 140 + 120
    const local = splitTax(1000, 28, 12, false);
    expect([local.cgstAmount, local.sgstAmount, local.cessRate, local.cessAmount, local.totalTax]).toEqual([
      140, 140, 12, 120, 400,
    ]);
    // 333.33: IGST 93.3324 → 93.33, cess 39.9996 → 40.00, total 133.332 → 133.33
    const inter = splitTax(333.33, 28, 12, true);
    expect([inter.igstAmount, inter.cessAmount, inter.totalTax]).toEqual([93.33, 40, 133.33]);
  });

  it('keeps the taxable value it was given unrounded', () => {
    expect(splitTax(10.555, 5, 0, false).taxableAmount).toBe(10.555);
  });
});

describe('lineFigures', () => {
  // 2 × 59 − 18 discount = 100
  const shirt = line({ unit_price: 59, quantity: 2, discount: 18, gst_rate: 18 });

  it('taxes the line value on top within the state', () => {
    const f = lineFigures(shirt, { interstate: false, pricesIncludeGst: false, gstEnabled: true });
    expect(f.lineValue).toBe(100);
    expect(f.taxableValue).toBe(100);
    expect([f.tax.cgstAmount, f.tax.sgstAmount, f.tax.igstAmount]).toEqual([9, 9, 0]);
    expect(f.lineTotal).toBe(118);
  });

  it('taxes the line value on top across states', () => {
    const f = lineFigures(shirt, { interstate: true, pricesIncludeGst: false });
    expect([f.tax.cgstAmount, f.tax.igstRate, f.tax.igstAmount]).toEqual([0, 18, 18]);
    expect(f.lineTotal).toBe(118);
  });

  it('back-calculates the taxable value from GST-inclusive prices', () => {
    // 100 / 1.18 = 84.7457… → 84.75; 84.75 × 9 % = 7.6275 → 7.63 each; 15.255 → 15.26
    const f = lineFigures(shirt, { interstate: false, pricesIncludeGst: true });
    expect(f.taxableValue).toBe(84.75);
    expect([f.tax.cgstAmount, f.tax.sgstAmount, f.tax.totalTax]).toEqual([7.63, 7.63, 15.26]);
    expect(round2(f.lineTotal)).toBe(100.01); // lands on the price paid, give or take a cent
  });

  it('backs cess out of inclusive prices too', () => {
    // 140 / 1.40 = 100: CGST 14, SGST 14, cess 12 → back to 140
    const f = lineFigures(line({ unit_price: 140, gst_rate: 28, cess_rate: 12 }), {
      interstate: false,
      pricesIncludeGst: true,
    });
    expect(f.taxableValue).toBe(100);
    expect([f.tax.cgstAmount, f.tax.sgstAmount, f.tax.cessAmount, f.tax.totalTax]).toEqual([14, 14, 12, 40]);
    expect(f.lineTotal).toBe(140);
  });

  it('carries no tax with GST switched off', () => {
    const f = lineFigures(line({ unit_price: 140, quantity: 3, discount: 20, gst_rate: 28, cess_rate: 12 }), {
      interstate: true,
      pricesIncludeGst: true,
      gstEnabled: false,
    });
    expect(f.taxableValue).toBe(400);
    expect(f.tax.totalTax).toBe(0);
    expect([f.tax.igstAmount, f.tax.cgstAmount, f.tax.sgstAmount, f.tax.cessAmount]).toEqual([0, 0, 0, 0]);
    expect(f.lineTotal).toBe(400);
  });
});

describe('buildHsnSummary', () => {
  it('sums lines of one code under the rates of the first line', () => {
    const rows = buildHsnSummary(
      [
        line({ hsn_code: '1905', unit_price: 100, gst_rate: 5 }), // 2.50 + 2.50
        line({ hsn_code: '2202', unit_price: 40, quantity: 3, gst_rate: 18 }), // 120: 10.80 + 10.80
        line({ hsn_code: '1905', unit_price: 200, gst_rate: 18 }), // 18 + 18
      ],
      false,
      false,
    );
    expect(rows).toEqual([
      {
        hsn_code: '1905',
        taxable_value: 300,
        cgst_rate: 2.5,
        cgst_amount: 20.5,
        sgst_rate: 2.5,
        sgst_amount: 20.5,
        igst_rate: 0,
        igst_amount: 0,
        cess_amount: 0,
        total_tax: 41,
      },
      {
        hsn_code: '2202',
        taxable_value: 120,
        cgst_rate: 9,
        cgst_amount: 10.8,
        sgst_rate: 9,
        sgst_amount: 10.8,
        igst_rate: 0,
        igst_amount: 0,
        cess_amount: 0,
        total_tax: 21.6,
      },
    ]);
    expect(Object.keys(rows[0])).toEqual([
      'hsn_code',
      'taxable_value',
      'cgst_rate',
      'cgst_amount',
      'sgst_rate',
      'sgst_amount',
      'igst_rate',
      'igst_amount',
      'cess_amount',
      'total_tax',
    ]);
  });

  it('puts lines without a code under N/A and rounds the sums once', () => {
    // three lines of 0.1 sum to 0.30000000000000004 before the final rounding
    const tiny = line({ unit_price: 0.1, gst_rate: 0 });
    const rows = buildHsnSummary([tiny, { ...tiny, hsn_code: null }, { ...tiny, hsn_code: undefined }], true, false);
    expect(rows).toHaveLength(1);
    expect(rows[0].hsn_code).toBe('N/A');
    expect(rows[0].taxable_value).toBe(0.3);
  });

  it('sums the rounded line taxes, across states with cess', () => {
    // 10.5 @ 5 %: IGST 0.525 → 0.53 per line, twice → 1.06; cess 1 % of 10.5 = 0.105 → 0.11 per line
    const l = line({ hsn_code: '8544', unit_price: 10.5, gst_rate: 5, cess_rate: 1 });
    const [row] = buildHsnSummary([l, l], true, false);
    expect([row.igst_rate, row.igst_amount, row.cess_amount, row.cgst_amount]).toEqual([5, 1.06, 0.22, 0]);
    // each line's total: 0.525 + 0.105 = 0.63 → 0.63; twice → 1.26
    expect(row.total_tax).toBe(1.26);
  });

  it('shows the back-calculated value with GST-inclusive prices', () => {
    const [row] = buildHsnSummary([line({ hsn_code: '2202', unit_price: 118, gst_rate: 18 })], false, true);
    expect(row.taxable_value).toBe(100);
    expect(row.total_tax).toBe(18);
  });
});
