import { describe, expect, it } from 'vitest';
import { buildCsv } from './csv';

describe('buildCsv', () => {
  it('writes an unquoted header, quoted cells and no trailing newline', () => {
    const text = buildCsv(
      ['Date', 'Product', 'Qty Change'],
      [
        ['2026-03-05 10:20', 'Cola 500ml', 3],
        ['2026-03-05 11:00', 'Rice', -1.5],
      ],
    );
    expect(text).toBe(
      'Date,Product,Qty Change\n' +
        '"2026-03-05 10:20","Cola 500ml","3"\n' +
        '"2026-03-05 11:00","Rice","-1.5"',
    );
  });

  it('writes only the header when there are no rows', () => {
    expect(buildCsv(['A', 'B'], [])).toBe('A,B');
  });

  it.each([
    ['plain', '"plain"'],
    ['say "hi"', '"say ""hi"""'],
    ['a,b\nc', '"a,b\nc"'],
    ['', '""'],
    [null, '""'],
    [undefined, '""'],
    ['=SUM(A1:A2)', `"'=SUM(A1:A2)"`],
    ['+91 98765', `"'+91 98765"`],
    ['-2 damaged', `"'-2 damaged"`],
    ['@cmd', `"'@cmd"`],
    ['\tindent', `"'\tindent"`],
    ['\rreturn', `"'\rreturn"`],
    ['="x"', `"'=""x"""`],
    ['a=b', '"a=b"'],
    [-5, '"-5"'],
    [2.5, '"2.5"'],
    [12, '"12"'],
    [0.1 + 0.2, '"0.30000000000000004"'],
  ] as const)('writes the cell %j as %s', (value, expected) => {
    expect(buildCsv(['H'], [[value]])).toBe(`H\n${expected}`);
  });

  it('keeps empty cells in place', () => {
    expect(buildCsv(['A', 'B', 'C'], [['x', null, '']])).toBe('A,B,C\n"x","",""');
  });
});
