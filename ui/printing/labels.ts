import JsBarcode from 'jsbarcode';
import { money } from '../lib/money';

// Sticker labels for one product: business name, product name, CODE128 barcode, price.

export const MAX_LABEL_COPIES = 500;

export interface LabelCodes {
  barcode: string | null;
  item_code: string | null;
  sku: string | null;
}

export interface LabelSheet {
  barcodeSvg: string;
  businessName: string;
  productName: string;
  currencySymbol: string;
  price: number;
  showPrice: boolean;
  copies: number;
  widthMm: number;
  heightMm: number;
}

/** The code printed on the label: barcode, else item code, else SKU. */
export function labelValue(codes: LabelCodes): string | null {
  for (const code of [codes.barcode, codes.item_code, codes.sku]) {
    if (code) return code;
  }
  return null;
}

/** CODE128 carries 7-bit ASCII only. */
export function isCode128Text(value: string): boolean {
  return /^[\x00-\x7F]+$/.test(value);
}

function wholeNumber(text: string): number {
  const n = Number.parseInt(text, 10);
  return Number.isNaN(n) ? NaN : n;
}

export function readCopies(text: string): number {
  const n = wholeNumber(text);
  if (Number.isNaN(n) || n < 1) return 1;
  return Math.min(n, MAX_LABEL_COPIES);
}

/** Label size in millimetres; an unreadable or zero entry falls back to the default. */
export function readSize(text: string, fallback: number): number {
  const n = wholeNumber(text);
  return Number.isNaN(n) || n === 0 ? fallback : n;
}

/** Draws the value into the SVG element; false when it cannot be drawn. */
export function drawBarcode(svg: SVGSVGElement, value: string, textMargin: number): boolean {
  if (!isCode128Text(value)) return false;
  let valid = true;
  try {
    JsBarcode(svg, value, {
      format: 'CODE128',
      width: 2,
      height: 50,
      lineColor: '#000000',
      background: '#ffffff',
      margin: 5,
      displayValue: true,
      textAlign: 'center',
      font: 'monospace',
      fontSize: 14,
      textMargin,
      valid: (ok: boolean) => {
        valid = ok;
      },
    });
  } catch {
    return false;
  }
  return valid;
}

/** The barcode's SVG markup for a printed label, or null when it cannot be drawn. */
export function barcodeMarkup(value: string): string | null {
  const svg = document.createElementNS('http://www.w3.org/2000/svg', 'svg');
  return drawBarcode(svg, value, 2) ? svg.outerHTML : null;
}

export function escapeHtml(text: string): string {
  return text
    .replace(/&/g, '&amp;')
    .replace(/</g, '&lt;')
    .replace(/>/g, '&gt;')
    .replace(/"/g, '&quot;')
    .replace(/'/g, '&#39;');
}

const LABEL_STYLE = `
* { margin: 0; padding: 0; box-sizing: border-box; }
body { font-family: Arial,sans-serif; padding: 3mm; }
.labels { display: flex; flex-direction: row; flex-wrap: wrap; gap: 1mm; }
.label { display: inline-flex; flex-direction: column; align-items: center; justify-content: center;
  border: 1px dashed #ccc; padding: 1mm; overflow: hidden; break-inside: avoid; page-break-inside: avoid; }
.company { font-size: 7px; font-weight: 600; text-align: center; text-transform: uppercase;
  letter-spacing: 0.5px; opacity: 0.7; }
.name { font-size: 8px; font-weight: 700; text-align: center; max-width: 100%;
  white-space: nowrap; overflow: hidden; text-overflow: ellipsis; }
.barcode { width: 100%; text-align: center; line-height: 0; }
.barcode svg { max-width: 90%; height: auto; }
.price { font-size: 11px; font-weight: 700; }
@media print { .label { border: none; } }
`;

function labelBlock(sheet: LabelSheet): string {
  const parts = [`<div class="label" style="width:${sheet.widthMm}mm;height:${sheet.heightMm}mm">`];
  if (sheet.businessName) parts.push(`<div class="company">${escapeHtml(sheet.businessName)}</div>`);
  parts.push(`<div class="name">${escapeHtml(sheet.productName)}</div>`);
  parts.push(`<div class="barcode">${sheet.barcodeSvg}</div>`);
  if (sheet.showPrice) {
    parts.push(`<div class="price">${escapeHtml(money(sheet.currencySymbol, sheet.price))}</div>`);
  }
  parts.push('</div>');
  return parts.join('');
}

/** The complete page written into the print window. */
export function labelsDocument(sheet: LabelSheet): string {
  const block = labelBlock(sheet);
  return (
    '<!DOCTYPE html><html><head><meta charset="utf-8"><title>Labels</title>' +
    `<style>${LABEL_STYLE}</style></head><body><div class="labels">` +
    block.repeat(sheet.copies) +
    '</div></body></html>'
  );
}

/** Opens the print window with the labels; false when the window cannot be opened. */
export function printLabels(sheet: LabelSheet): boolean {
  const win = window.open('', '_blank', 'width=600,height=400');
  if (!win) return false;
  win.document.open();
  win.document.write(labelsDocument(sheet));
  win.document.close();
  window.setTimeout(() => {
    win.focus();
    win.print();
    win.close();
  }, 300);
  return true;
}
