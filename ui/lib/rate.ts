// Every tax or escalation rate the application shows or prints goes through
// rateText, so a line and its summary write the same rate the same way.

/** A rate in percent: at most three decimals, never padded ("9%", "2.5%", "0.125%"). */
export function rateText(rate: number | null | undefined): string {
  const rounded = Math.round((rate ?? 0) * 1000) / 1000;
  return `${Number.isFinite(rounded) && rounded !== 0 ? rounded : 0}%`;
}
