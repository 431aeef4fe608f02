// A refusal that carries its reason as a value beside its text: a kept bill
// changed, charged (with the sale's number), deleted, resumed or held at
// another till. The back end sends it as {message, reason, invoice_number};
// invoke rejects with a Refusal for it, and with the plain text for every
// other failure. The page words each reason itself, never by its text.

export type RefusalReason = 'changed' | 'charged' | 'deleted' | 'resumed' | 'held';

const REASONS: readonly RefusalReason[] = ['changed', 'charged', 'deleted', 'resumed', 'held'];

function isReason(value: unknown): value is RefusalReason {
  return typeof value === 'string' && (REASONS as readonly string[]).includes(value);
}

/**
 * An Error as well, so a screen that shows an error's message shows the
 * refusal's text without knowing of reasons.
 */
export class Refusal extends Error {
  readonly reason: RefusalReason;
  /** The sale's number when the bill was charged; null otherwise. */
  readonly invoiceNumber: string | null;

  constructor(message: string, reason: RefusalReason, invoiceNumber: string | null = null) {
    super(message);
    this.name = 'Refusal';
    this.reason = reason;
    this.invoiceNumber = invoiceNumber;
  }

  /** The text, so a refusal shown or compared as a string reads as before. */
  toString(): string {
    return this.message;
  }
}

/**
 * The refusal a failure carries: a Refusal as invoke rejects with, or the
 * bridge's object ({message, reason, invoice_number}); null for anything
 * else (a plain failure text, an error, an unknown reason).
 */
export function refusalOf(failure: unknown): Refusal | null {
  if (failure instanceof Refusal) return failure;
  if (!failure || typeof failure !== 'object') return null;
  const { message, reason, invoice_number: invoice } = failure as Record<string, unknown>;
  if (typeof message !== 'string' || !isReason(reason)) return null;
  return new Refusal(message, reason, typeof invoice === 'string' && invoice !== '' ? invoice : null);
}
