// CSV text built in the page for downloads (stock log, sales export).
// Every data cell is quoted; a doubled quote escapes a quote inside a cell.

export type CsvCell = string | number | null | undefined;

// Cells starting with these run as formulas in spreadsheets.
const FORMULA_START = /^[=+\-@\t\r]/;

function textCell(text: string): string {
  const safe = FORMULA_START.test(text) ? `'${text}` : text;
  return `"${safe.replace(/"/g, '""')}"`;
}

function cell(value: CsvCell): string {
  if (typeof value === 'number') {
    // Number#toString already gives the shortest form that reads back the same.
    return `"${Number.isFinite(value) ? String(value) : ''}"`;
  }
  return textCell(value ?? '');
}

export function buildCsv(header: readonly string[], rows: readonly (readonly CsvCell[])[]): string {
  const lines = [header.join(',')];
  for (const row of rows) lines.push(row.map(cell).join(','));
  return lines.join('\n');
}

// Saves the text as a UTF-8 file (no byte-order mark) through a temporary object address.
export function downloadCsv(fileName: string, text: string): void {
  const blob = new Blob([text], { type: 'text/csv' });
  const url = URL.createObjectURL(blob);
  const link = document.createElement('a');
  link.href = url;
  link.download = fileName;
  document.body.appendChild(link);
  link.click();
  link.remove();
  URL.revokeObjectURL(url);
}
