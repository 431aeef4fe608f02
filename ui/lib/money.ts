// Every amount the application shows or prints goes through money: the
// currency symbol, two decimals, and a negative amount's sign before the
// symbol ("−₹0.20"). The sign is the minus sign U+2212, as in print; CSV
// exports write plain numbers and never use these helpers.
import { round2 } from '../tax';

export const MINUS = '\u2212';

/** Two decimals and the sign before the symbol; never "−₹0.00". */
export function money(currency: string, amount: number | null | undefined): string {
  const rounded = round2(amount ?? 0);
  if (rounded < 0) return MINUS + currency + (-rounded).toFixed(2);
  return currency + (rounded === 0 ? 0 : rounded).toFixed(2);
}

/** An adjustment such as a round-off, with "+" before a positive amount. */
export function signedMoney(currency: string, amount: number | null | undefined): string {
  return (round2(amount ?? 0) > 0 ? '+' : '') + money(currency, amount);
}

/** An amount taken off, such as a discount: always with the minus sign. */
export function deductedMoney(currency: string, amount: number): string {
  return money(currency, -Math.abs(amount));
}

/** A summary card's amount in whole currency units: "₹1235", "−₹500". */
export function wholeMoney(currency: string, amount: number | null | undefined): string {
  const rounded = Math.round(amount ?? 0);
  return (rounded < 0 ? MINUS : '') + currency + String(Math.abs(rounded));
}

/** A figure under a heading that names the currency: two decimals, the same sign. */
export function amountText(amount: number | null | undefined): string {
  return money('', amount);
}
