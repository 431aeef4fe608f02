/**
 * Whether two form values hold the same thing: texts, numbers and flags by
 * value, lists item by item, records field by field. A field missing on one
 * side counts as one holding undefined, so a record built again from the same
 * row compares equal.
 */
export function sameValues(a: unknown, b: unknown): boolean {
  if (Object.is(a, b)) return true;
  if (Array.isArray(a) || Array.isArray(b)) {
    if (!Array.isArray(a) || !Array.isArray(b) || a.length !== b.length) return false;
    return a.every((item, i) => sameValues(item, b[i]));
  }
  if (!isRecord(a) || !isRecord(b)) return false;
  const keys = new Set([...Object.keys(a), ...Object.keys(b)]);
  for (const key of keys) if (!sameValues(a[key], b[key])) return false;
  return true;
}

function isRecord(value: unknown): value is Record<string, unknown> {
  return typeof value === 'object' && value !== null && Object.getPrototypeOf(value) === Object.prototype;
}

/** Whether a form holds something other than what it opened with. */
export function formChanged<Values>(opened: Values, current: Values): boolean {
  return !sameValues(opened, current);
}
