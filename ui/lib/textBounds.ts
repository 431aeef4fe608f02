// Texts the back end bounds in length are counted as it counts them, in
// Unicode code points (a Hindi letter or an emoji is one), and refused whole
// when over the bound: a field never cuts what was typed or pasted.

export function codePoints(text: string): number {
  let n = 0;
  for (const _ of text) n += 1;
  return n;
}

/** "<Field> must be at most <max> characters" when the text is over the bound, else ''. */
export function overBound(field: string, max: number, text: string): string {
  return codePoints(text) > max ? `${field} must be at most ${max} characters` : '';
}

// A GSTIN has 15 characters and a PAN 10: a longer paste is shown whole and refused.
export const GSTIN_LENGTH = 15;
export const PAN_LENGTH = 10;
export const gstinTooLong = (gstin: string) => overBound('GSTIN', GSTIN_LENGTH, gstin);
export const panTooLong = (pan: string) => overBound('PAN', PAN_LENGTH, pan);
