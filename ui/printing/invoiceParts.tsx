import type { CSSProperties, ReactNode, Ref } from 'react';
import { amountInWords } from './amountInWords';
import { stateWithCode, type PaperSize } from './documents';

/** Type sizes shared by the A4/A5 invoices; each invoice adds its own totals-table width. */
export const INVOICE_SIZES = {
  A4: { base: '11px', name: '18px', small: '9px', title: '13px', pad: '4px 6px', width: '210mm' },
  A5: { base: '9px', name: '14px', small: '7.5px', title: '11px', pad: '2px 4px', width: '148mm' },
} as const;

export type InvoiceSize = (typeof INVOICE_SIZES)[PaperSize];

export interface InvoiceProps<Data> {
  data: Data;
  paperSize?: PaperSize;
  /** The outermost element: its markup is what gets printed. */
  ref?: Ref<HTMLDivElement>;
}

export const invoiceBorder = '1px solid #333';

/** Cell and text styles for one paper size; inline so the printed copy matches the preview. */
export function invoiceStyles(s: InvoiceSize) {
  const border = invoiceBorder;
  const td: CSSProperties = { border, padding: s.pad };
  return {
    border,
    th: { border, padding: s.pad, fontWeight: 700, textAlign: 'center', background: '#f5f5f5' } as CSSProperties,
    td,
    num: { ...td, textAlign: 'right' } as CSSProperties,
    mid: { ...td, textAlign: 'center' } as CSSProperties,
    rule: <hr style={{ border: 'none', borderTop: border, margin: '8px 0' }} />,
    small: { fontSize: s.small } as CSSProperties,
  };
}

export function stateLine(code: string | undefined): string | null {
  const state = stateWithCode(code);
  return state ? `State: ${state}` : null;
}

/** The page box with its centred title and the rule under it. */
export function InvoicePage({ s, className, title, ref, children }: {
  s: InvoiceSize;
  className: string;
  title: ReactNode;
  ref?: Ref<HTMLDivElement>;
  children: ReactNode;
}) {
  return (
    <div
      ref={ref}
      className={className}
      style={{
        fontFamily: "'Segoe UI', Arial, sans-serif",
        fontSize: s.base,
        color: '#000',
        background: '#fff',
        width: '100%',
        maxWidth: s.width,
        lineHeight: 1.4,
      }}
    >
      <div style={{ textAlign: 'center', fontWeight: 700, fontSize: s.title, textTransform: 'uppercase', letterSpacing: 1 }}>
        {title}
      </div>
      <hr style={{ border: 'none', borderTop: invoiceBorder, margin: '8px 0' }} />
      {children}
    </div>
  );
}

export function AmountInWordsBox({ s, amount }: { s: InvoiceSize; amount: number }) {
  return (
    <div style={{ border: invoiceBorder, background: '#fafafa', padding: s.pad, marginTop: 8, fontWeight: 600 }}>
      Amount in Words: {amountInWords(amount)}
    </div>
  );
}

/** The footer row: a note on the left, a signature line with its caption on the right. */
export function SignatureFooter({ s, note, caption, children }: {
  s: InvoiceSize;
  note: ReactNode;
  caption: string;
  children?: ReactNode;
}) {
  const small: CSSProperties = { fontSize: s.small };
  return (
    <div style={{ display: 'flex', justifyContent: 'space-between', alignItems: 'flex-end', marginTop: 16, gap: 16 }}>
      {note}
      <div style={{ textAlign: 'center', minWidth: 150 }}>
        <div style={{ height: 40 }} />
        <div style={{ borderTop: invoiceBorder }} />
        <div style={{ ...small, fontWeight: 600 }}>{caption}</div>
        {children}
      </div>
    </div>
  );
}
