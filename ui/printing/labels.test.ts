import { describe, expect, it, vi } from 'vitest';
import { barcodeMarkup, isCode128Text, labelValue, labelsDocument, readCopies, readSize, type LabelSheet } from './labels';

const sheet: LabelSheet = {
  barcodeSvg: '<svg id="bc"></svg>',
  businessName: 'Sharma Stores',
  productName: 'Cola 500ml',
  currencySymbol: '₹',
  price: 40,
  showPrice: true,
  copies: 1,
  widthMm: 50,
  heightMm: 25,
};

const count = (text: string, part: string) => text.split(part).length - 1;

describe('labelValue', () => {
  it.each([
    [{ barcode: '890123', item_code: 'B001', sku: 'SKU-1' }, '890123'],
    [{ barcode: '', item_code: 'B001', sku: 'SKU-1' }, 'B001'],
    [{ barcode: null, item_code: null, sku: 'SKU-1' }, 'SKU-1'],
    [{ barcode: null, item_code: '', sku: '' }, null],
  ])('picks the first present code of %j', (codes, expected) => {
    expect(labelValue(codes)).toBe(expected);
  });
});

describe('entry readers', () => {
  it.each([
    ['3', 3],
    ['0', 1],
    ['-4', 1],
    ['', 1],
    ['abc', 1],
    ['2.7', 2],
    ['500', 500],
    ['501', 500],
    ['100000', 500],
  ])('reads copies %j as %i', (text, expected) => {
    expect(readCopies(text)).toBe(expected);
  });

  it.each([
    ['0', 50],
    ['', 50],
    ['x', 50],
    ['38', 38],
  ])('reads width %j as %i', (text, expected) => {
    expect(readSize(text, 50)).toBe(expected);
  });

  it('accepts 7-bit ASCII only', () => {
    expect(isCode128Text('AB-12 x/y')).toBe(true);
    expect(isCode128Text('café')).toBe(false);
    expect(isCode128Text('È')).toBe(false);
    expect(isCode128Text('')).toBe(false);
  });
});

describe('labelsDocument', () => {
  it('repeats one identical block per copy, sized in millimetres', () => {
    const html = labelsDocument({ ...sheet, copies: 3 });
    expect(html).toContain('<title>Labels</title>');
    expect(count(html, '<div class="label" style="width:50mm;height:25mm">')).toBe(3);
    expect(count(html, '<svg id="bc"></svg>')).toBe(3);
    expect(count(html, '<div class="price">₹40.00</div>')).toBe(3);
    expect(count(html, '<div class="company">Sharma Stores</div>')).toBe(3);
  });

  it('leaves out the price line when the price is hidden and the company line when no name is set', () => {
    const html = labelsDocument({ ...sheet, showPrice: false, businessName: '' });
    expect(html).not.toContain('class="price"');
    expect(html).not.toContain('class="company"');
    expect(html).toContain('<div class="name">Cola 500ml</div>');
  });

  it('writes names as text, not markup', () => {
    const html = labelsDocument({ ...sheet, productName: 'Salt & <b>Pepper</b>', businessName: 'A "B" Co' });
    expect(html).toContain('<div class="name">Salt &amp; &lt;b&gt;Pepper&lt;/b&gt;</div>');
    expect(html).toContain('<div class="company">A &quot;B&quot; Co</div>');
    expect(html).not.toContain('<b>Pepper');
  });
});

describe('barcodeMarkup', () => {
  // The page's DOM has no canvas; the renderer only needs text widths from it.
  const fakeCanvas = () =>
    vi
      .spyOn(HTMLCanvasElement.prototype, 'getContext')
      .mockReturnValue({ font: '', measureText: (t: string) => ({ width: t.length * 8 }) } as never);

  it('draws the value as CODE128 bars with its text underneath', () => {
    fakeCanvas();
    const markup = barcodeMarkup('B001');
    expect(markup).not.toBeNull();
    const svg = new DOMParser().parseFromString(markup!, 'image/svg+xml').documentElement;
    expect(svg.querySelectorAll('rect').length).toBeGreaterThan(5);
    const text = svg.querySelector('text');
    expect(text?.textContent).toBe('B001');
    expect(text?.getAttribute('font-family')).toBe('monospace');
    expect(text?.getAttribute('font-size')).toBe('14');
    // margin 5 + bars 50 + gap 2 + text 14 + margin 5
    expect(svg.getAttribute('height')).toBe('76px');
  });

  it('draws nothing for text outside 7-bit ASCII', () => {
    fakeCanvas();
    expect(barcodeMarkup('café')).toBeNull();
    expect(barcodeMarkup('\u00C8')).toBeNull();
  });
});
