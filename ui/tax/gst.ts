// Tax arithmetic of a bill. Every figure is rounded by round2 alone, at the
// points shown, so that the cart, the stored sale and the printed invoice agree.

/** Nearest cent, exact halves going up (towards positive infinity). */
export function round2(amount: number): number {
  return Math.round(amount * 100) / 100;
}

/** The taxable value inside a GST-inclusive amount, rounded to the cent. */
export function exclusiveFromInclusive(amount: number, gstRate: number, cessRate: number): number {
  return round2(amount / (1 + (gstRate + cessRate) / 100));
}

export interface TaxSplit {
  taxableAmount: number;
  cgstRate: number;
  cgstAmount: number;
  sgstRate: number;
  sgstAmount: number;
  igstRate: number;
  igstAmount: number;
  cessRate: number;
  cessAmount: number;
  totalTax: number;
}

/**
 * CGST + SGST within the state, IGST across states, plus cess. The total is
 * rounded from the unrounded parts, so it may differ by a cent from the sum
 * of the rounded parts.
 */
export function splitTax(taxable: number, gstRate: number, cessRate: number, interstate: boolean): TaxSplit {
  const cess = taxable * (cessRate / 100);
  if (interstate) {
    const igst = taxable * (gstRate / 100);
    return {
      taxableAmount: taxable,
      cgstRate: 0,
      cgstAmount: 0,
      sgstRate: 0,
      sgstAmount: 0,
      igstRate: gstRate,
      igstAmount: round2(igst),
      cessRate,
      cessAmount: round2(cess),
      totalTax: round2(igst + cess),
    };
  }
  const half = gstRate / 2;
  const part = taxable * (half / 100);
  return {
    taxableAmount: taxable,
    cgstRate: half,
    cgstAmount: round2(part),
    sgstRate: half,
    sgstAmount: round2(part),
    igstRate: 0,
    igstAmount: 0,
    cessRate,
    cessAmount: round2(cess),
    totalTax: round2(part + part + cess),
  };
}

/** A bill line as the tax helpers read it (the cart line). */
export interface TaxLine {
  unit_price: number;
  quantity: number;
  /** Line discount in currency. */
  discount: number;
  gst_rate: number;
  cess_rate: number;
  hsn_code?: string | null;
}

export interface LineTaxOptions {
  /** The bill's inter-state flag. */
  interstate: boolean;
  /** Setting `price_includes_gst` is "true". */
  pricesIncludeGst: boolean;
  /** Setting `gst_enabled` is "true"; off means the line carries no tax. */
  gstEnabled?: boolean;
}

export interface LineFigures {
  /** Unit price × quantity − discount. */
  lineValue: number;
  taxableValue: number;
  tax: TaxSplit;
  /** Taxable value + total tax. */
  lineTotal: number;
}

function noTax(taxable: number): TaxSplit {
  return {
    taxableAmount: taxable,
    cgstRate: 0,
    cgstAmount: 0,
    sgstRate: 0,
    sgstAmount: 0,
    igstRate: 0,
    igstAmount: 0,
    cessRate: 0,
    cessAmount: 0,
    totalTax: 0,
  };
}

/** The one rule that turns a bill line into its taxable value and taxes. */
export function lineFigures(line: TaxLine, options: LineTaxOptions): LineFigures {
  const lineValue = line.unit_price * line.quantity - line.discount;
  if (options.gstEnabled === false) {
    return { lineValue, taxableValue: lineValue, tax: noTax(lineValue), lineTotal: lineValue };
  }
  const taxableValue = options.pricesIncludeGst
    ? exclusiveFromInclusive(lineValue, line.gst_rate, line.cess_rate)
    : lineValue;
  const tax = splitTax(taxableValue, line.gst_rate, line.cess_rate, options.interstate);
  return { lineValue, taxableValue, tax, lineTotal: taxableValue + tax.totalTax };
}

export interface HsnSummaryRow {
  hsn_code: string;
  taxable_value: number;
  cgst_rate: number;
  cgst_amount: number;
  sgst_rate: number;
  sgst_amount: number;
  igst_rate: number;
  igst_amount: number;
  cess_amount: number;
  total_tax: number;
}

/**
 * Tax per HSN code, in the order the codes first appear. A row keeps the
 * rates of its first line; amounts are summed unrounded and rounded once.
 */
export function buildHsnSummary(
  lines: readonly TaxLine[],
  interstate: boolean,
  pricesIncludeGst: boolean,
): HsnSummaryRow[] {
  const rows = new Map<string, HsnSummaryRow>();
  for (const line of lines) {
    const key = line.hsn_code ? line.hsn_code : 'N/A';
    const { taxableValue, tax } = lineFigures(line, { interstate, pricesIncludeGst });
    const row = rows.get(key);
    if (!row) {
      rows.set(key, {
        hsn_code: key,
        taxable_value: taxableValue,
        cgst_rate: tax.cgstRate,
        cgst_amount: tax.cgstAmount,
        sgst_rate: tax.sgstRate,
        sgst_amount: tax.sgstAmount,
        igst_rate: tax.igstRate,
        igst_amount: tax.igstAmount,
        cess_amount: tax.cessAmount,
        total_tax: tax.totalTax,
      });
      continue;
    }
    row.taxable_value += taxableValue;
    row.cgst_amount += tax.cgstAmount;
    row.sgst_amount += tax.sgstAmount;
    row.igst_amount += tax.igstAmount;
    row.cess_amount += tax.cessAmount;
    row.total_tax += tax.totalTax;
  }
  return [...rows.values()].map(roundedHsnRow);
}

/** A summary row with its summed amounts taken to the paisa. */
export function roundedHsnRow(row: HsnSummaryRow): HsnSummaryRow {
  return {
    ...row,
    taxable_value: round2(row.taxable_value),
    cgst_amount: round2(row.cgst_amount),
    sgst_amount: round2(row.sgst_amount),
    igst_amount: round2(row.igst_amount),
    cess_amount: round2(row.cess_amount),
    total_tax: round2(row.total_tax),
  };
}
