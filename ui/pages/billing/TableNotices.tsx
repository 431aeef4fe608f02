import { Alert, Button, LinearProgress } from '@mui/material';
import { useTableMessages } from '../../contexts/CartContext';
import type { CartLine } from '../../contexts/cartTotals';
import { quantityText } from '../../lib/quantity';

/** "Masala Dosa ×2, Filter Coffee ×1" */
export function linesText(lines: readonly CartLine[]): string {
  return lines.map((line) => `${line.product_name} ×${quantityText(line.quantity)}`).join(', ');
}

/**
 * What the shown table's screen must say: its order is being read (what is
 * scanned meanwhile is added to it once it is), it could not be read (and
 * may be read again), or another till changed it, naming what this till had
 * that the order now lacks, so nothing typed goes without a word.
 */
export function TableNotices() {
  const { reading, failure, notice, readAgain, noticeSeen } = useTableMessages();
  return (
    <>
      {reading && <LinearProgress aria-label="Reading the table's order" />}
      {failure !== null && (
        <Alert
          severity="error"
          action={
            <Button color="inherit" size="small" onClick={readAgain}>
              Try again
            </Button>
          }
        >
          This table's order could not be read: {failure}. What you add is kept once it has been read.
        </Alert>
      )}
      {notice && (
        <Alert severity="warning" onClose={noticeSeen} data-testid="table-notice">
          {notice.message}.{' '}
          {notice.notKept.length > 0
            ? `Not in the order now, add again if still wanted: ${linesText(notice.notKept)}.`
            : 'The order below is the one kept now.'}
        </Alert>
      )}
    </>
  );
}
