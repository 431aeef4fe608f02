// An amount in English words with Indian grouping (crore, lakh, thousand).

const ONES = [
  '', 'One', 'Two', 'Three', 'Four', 'Five', 'Six', 'Seven', 'Eight', 'Nine', 'Ten',
  'Eleven', 'Twelve', 'Thirteen', 'Fourteen', 'Fifteen', 'Sixteen', 'Seventeen', 'Eighteen', 'Nineteen',
];
const TENS = ['', '', 'Twenty', 'Thirty', 'Forty', 'Fifty', 'Sixty', 'Seventy', 'Eighty', 'Ninety'];

export function wordsBelowThousand(n: number): string {
  if (n === 0) return '';
  if (n < 20) return ONES[n];
  if (n < 100) return TENS[Math.floor(n / 10)] + (n % 10 ? ' ' + ONES[n % 10] : '');
  const rest = n % 100;
  return ONES[Math.floor(n / 100)] + ' Hundred' + (rest ? ' and ' + wordsBelowThousand(rest) : '');
}

/** Whole rupees in words; a crore count of 1000 or more is itself grouped. */
function wholeWords(rupees: number): string {
  const crores = Math.floor(rupees / 10_000_000);
  let rest = rupees % 10_000_000;
  const lakhs = Math.floor(rest / 100_000);
  rest %= 100_000;
  const thousands = Math.floor(rest / 1000);
  const units = rest % 1000;
  const groups: string[] = [];
  if (crores) groups.push((crores < 1000 ? wordsBelowThousand(crores) : wholeWords(crores)) + ' Crore');
  if (lakhs) groups.push(wordsBelowThousand(lakhs) + ' Lakh');
  if (thousands) groups.push(wordsBelowThousand(thousands) + ' Thousand');
  if (units) groups.push(wordsBelowThousand(units));
  return groups.join(' ');
}

export function amountInWords(amount: number): string {
  // Counted in whole paise first, so 0.999 is One Rupees and not 100 paise.
  const paiseTotal = Math.round(Math.abs(amount) * 100);
  if (paiseTotal === 0) return 'Zero Rupees Only';
  const rupees = Math.floor(paiseTotal / 100);
  const paise = paiseTotal % 100;
  let words = '';
  if (rupees > 0) words = wholeWords(rupees) + ' Rupees';
  if (paise > 0) words += (rupees > 0 ? ' and ' : '') + wordsBelowThousand(paise) + ' Paise';
  words += ' Only';
  return amount < 0 ? 'Minus ' + words : words;
}
