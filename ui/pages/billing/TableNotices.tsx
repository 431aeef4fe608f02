import { Alert, Button, LinearProgress } from '@mui/material';
import { useTillMessages } from '../../contexts/CartContext';
import { linesText } from '../../contexts/tillMoves';

export { linesText };

/**
 * What the shown bill's screen must say: its kept bill is being read (what
 * is scanned meanwhile is added to it once it is), it could not be read (and
 * may be read again), or it was changed or ended at another till, naming
 * what this till had that the kept bill lacks, so nothing typed goes without
 * a word. The named lines go from the notice as they are added again.
 */
export function TableNotices() {
  const { reading, failure, notice, atTable, readAgain, noticeSeen } = useTillMessages();
  const whose = atTable ? "This table's order" : 'Your bill';
  return (
    <>
      {reading && <LinearProgress aria-label={atTable ? "Reading the table's order" : 'Reading your bill'} />}
      {failure !== null && (
        <Alert
          severity="error"
          action={
            <Button color="inherit" size="small" onClick={readAgain}>
              Try again
            </Button>
          }
        >
          {whose} could not be read: {failure}. What you add is kept once it has been read; Charge waits for it.
        </Alert>
      )}
      {notice && (
        <Alert severity="warning" onClose={noticeSeen} data-testid="table-notice">
          {notice.message}.{' '}
          {notice.notKept.length > 0
            ? `${notice.offer}, add again if still wanted: ${linesText(notice.notKept)}.`
            : 'The bill below is the one kept now.'}
        </Alert>
      )}
    </>
  );
}
