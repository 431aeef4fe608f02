// Printed documents are copied from the rendered preview: the nodes are
// imported into the print window, so every text stays text and nothing is
// parsed as markup.

export interface PrintJob {
  title: string;
  styleSheet: string;
  /** The rendered preview whose markup is printed. */
  source: Element;
  width: number;
  height: number;
  delayMs: number;
}

/** Opens the print window with a copy of the preview; false when no window opens. */
export function printElement(job: PrintJob): boolean {
  const win = window.open('', '_blank', `width=${job.width},height=${job.height}`);
  if (!win) return false;
  const doc = win.document;
  doc.open();
  doc.write('<!DOCTYPE html><html><head><meta charset="utf-8"></head><body></body></html>');
  doc.close();
  doc.title = job.title;
  const style = doc.createElement('style');
  style.textContent = job.styleSheet;
  doc.head.append(style);
  doc.body.append(doc.importNode(job.source, true));
  win.focus();
  window.setTimeout(() => {
    win.print();
    win.close();
  }, job.delayMs);
  return true;
}

export const RECEIPT_STYLE = `
* { margin: 0; padding: 0; box-sizing: border-box; }
body { font-family: 'Courier New', monospace; font-size: 12px; padding: 8px; width: 302px; }
@media print { body { width: auto; } }
table { width: 100%; border-collapse: collapse; }
td, th { padding: 2px 0; font-size: 11px; }
th { text-align: left; border-bottom: 1px solid #000; }
.total-row td { font-weight: bold; font-size: 14px; border-top: 2px solid #000; padding-top: 4px; }
.hsn-table { margin-top: 6px; }
.hsn-table td, .hsn-table th { font-size: 9px; padding: 1px 2px; border: 1px solid #ccc; }
.divider { border-top: 1px dashed #000; margin: 4px 0; }
.divider-double { border-top: 2px solid #000; margin: 4px 0; }
`;

export function invoiceStyle(paper: 'A4' | 'A5'): string {
  const [w, h] = paper === 'A5' ? ['148mm', '210mm'] : ['210mm', '297mm'];
  return `
* { margin: 0; padding: 0; box-sizing: border-box; }
body { font-family: 'Segoe UI', Arial, sans-serif; color: #000; background: #fff;
  max-width: ${w}; margin: 20px auto; padding: 20px; }
table { border-collapse: collapse; width: 100%; }
@media print {
  @page { size: ${w} ${h}; margin: 10mm; }
  body { max-width: none; margin: 0; padding: 0; -webkit-print-color-adjust: exact; print-color-adjust: exact; }
}
`;
}
