import { useCallback, useMemo, useState, type ReactNode } from 'react';
import { flushSync } from 'react-dom';
import {
  Badge,
  Button,
  Chip,
  Dialog,
  DialogActions,
  DialogContent,
  DialogTitle,
  IconButton,
  List,
  ListItem,
  ListItemButton,
  ListItemText,
  Stack,
  TextField,
  Typography,
} from '@mui/material';
import DeleteOutlineIcon from '@mui/icons-material/DeleteOutline';
import PauseCircleOutlineIcon from '@mui/icons-material/PauseCircleOutline';
import ReceiptLongIcon from '@mui/icons-material/ReceiptLong';
import type { HeldBill } from '../../api';
import { failureText } from '../../api/failureText';
import { billItemCount } from '../../contexts/cartTotals';
import { localMinute } from '../../lib/localTime';
import { ConfirmDialog } from '../../widgets/ConfirmDialog';
import { ErrorSnackbar } from '../../widgets/ErrorSnackbar';
import { FormDialog } from '../../widgets/FormDialog';
import { KeyCap, TILL_KEYS } from './tillKeys';

/** Lines in a held bill's text; a text that cannot be read counts none. */
export function heldLineCount(itemsJson: string): number {
  try {
    const parsed = JSON.parse(itemsJson) as { items?: unknown };
    return Array.isArray(parsed?.items) ? billItemCount(parsed.items) : 0;
  } catch {
    return 0;
  }
}

/** What is asked before a held bill or a table's order is deleted, naming it. */
export function deleteQuestion(bill: HeldBill): string {
  if (bill.table_id !== null) return `Delete the order of table ${bill.label}? Its items are removed and the table is freed.`;
  const lines = heldLineCount(bill.items_json);
  return `Delete the held bill "${bill.label}" (${lines === 1 ? '1 item' : `${lines} items`})? Its items are removed.`;
}

/**
 * Deleting held bills from the chips and the list, each asked about first,
 * one click away from the chip that resumes it. The back end frees a table
 * whose order goes, in the same step.
 */
export function useHeldBillDelete(
  /** Deletes the bill; rejects with the failure. */
  remove: (bill: HeldBill) => Promise<void>,
  /** Runs when a deletion is confirmed, to place the focus; after Cancel it stays where it was. */
  afterConfirm?: () => void,
): { askDelete: (bill: HeldBill) => void; deleteViews: ReactNode } {
  // The bill asked about stays after the answer, so the closing dialog keeps its text.
  const [asked, setAsked] = useState<HeldBill | null>(null);
  const [asking, setAsking] = useState(false);
  const [failure, setFailure] = useState<string | null>(null);

  const askDelete = useCallback((bill: HeldBill) => {
    setAsked(bill);
    setAsking(true);
  }, []);

  const deleteBill = useCallback(
    async (bill: HeldBill) => {
      try {
        await remove(bill);
      } catch (reason) {
        const what = bill.table_id === null ? `The held bill "${bill.label}"` : `The order of table ${bill.label}`;
        setFailure(`${what} could not be deleted: ${failureText(reason, 'unknown error')}`);
      }
    },
    [remove],
  );

  const deleteViews = useMemo(
    () => (
      <>
        <ConfirmDialog
          open={asking}
          title={asked?.table_id === null ? 'Delete Held Bill' : 'Delete Table Order'}
          message={asked ? deleteQuestion(asked) : ''}
          confirmLabel="Delete"
          confirmColor="error"
          onCancel={() => setAsking(false)}
          onConfirm={() => {
            // Closed at once, so the focus placed next stays where it is put.
            flushSync(() => setAsking(false));
            if (asked) void deleteBill(asked);
            afterConfirm?.();
          }}
        />
        <ErrorSnackbar message={failure} onClose={() => setFailure(null)} />
      </>
    ),
    [asking, asked, failure, deleteBill, afterConfirm],
  );
  return { askDelete, deleteViews };
}

export interface HeldBillsStripProps {
  bills: HeldBill[];
  onOpenList: () => void;
  onResume: (bill: HeldBill) => void;
  onDelete: (bill: HeldBill) => void;
}

/** The newest three held bills as chips, and the button to the whole list. */
export function HeldBillsStrip({ bills, onOpenList, onResume, onDelete }: HeldBillsStripProps) {
  if (bills.length === 0) return null;
  return (
    <Stack direction="row" spacing={1} alignItems="center" sx={{ flexWrap: 'wrap', rowGap: 1 }}>
      <Badge badgeContent={bills.length} color="warning">
        <Button
          size="small"
          variant="outlined"
          color="warning"
          startIcon={<ReceiptLongIcon />}
          onClick={onOpenList}
          aria-keyshortcuts={TILL_KEYS.heldBills}
        >
          Held Bills
          <KeyCap action="heldBills" />
        </Button>
      </Badge>
      {bills.slice(0, 3).map((bill) => (
        <Chip
          key={bill.id}
          variant="outlined"
          color="warning"
          label={bill.label}
          onClick={() => onResume(bill)}
          onDelete={() => onDelete(bill)}
        />
      ))}
    </Stack>
  );
}

export interface HoldBillDialogProps {
  open: boolean;
  defaultLabel: string;
  onClose: () => void;
  onHold: (label: string) => void;
  /** Runs once the dialog has gone, however it closed. */
  onExited?: () => void;
}

export function HoldBillDialog({ open, defaultLabel, onClose, onHold, onExited }: HoldBillDialogProps) {
  const [label, setLabel] = useState(defaultLabel);
  // The proposed label is in the field before the field first shows, so it is what gets selected.
  const [shownOpen, setShownOpen] = useState(open);
  if (open !== shownOpen) {
    setShownOpen(open);
    if (open) setLabel(defaultLabel);
  }
  return (
    <FormDialog
      open={open}
      title="Hold Bill"
      maxWidth="xs"
      submitLabel="Hold Bill"
      submitIcon={<PauseCircleOutlineIcon />}
      onSubmit={() => onHold(label)}
      onClose={onClose}
      onExited={onExited}
      enterSubmits
    >
      <TextField
        label="Bill Label"
        placeholder="e.g. Table 5, Customer Name"
        autoFocus
        fullWidth
        size="small"
        value={label}
        onChange={(e) => setLabel(e.target.value)}
        onFocus={(e) => e.target.select()}
        sx={{ mt: 1 }}
      />
    </FormDialog>
  );
}

export interface HeldBillsDialogProps {
  open: boolean;
  bills: HeldBill[];
  onClose: () => void;
  onResume: (bill: HeldBill) => void;
  onDelete: (bill: HeldBill) => void;
}

/**
 * The held bills to resume or delete. The screen places the focus as it closes
 * the list, so the list gives none back; while it fades out it shows the bills
 * as they were, and a list read again meanwhile gives no row the focus.
 */
export function HeldBillsDialog({ open, bills: current, onClose, onResume, onDelete }: HeldBillsDialogProps) {
  const [bills, setBills] = useState(current);
  if (open && bills !== current) setBills(current);
  return (
    <Dialog open={open} onClose={onClose} maxWidth="sm" fullWidth disableRestoreFocus>
      <DialogTitle>Held Bills ({bills.length})</DialogTitle>
      <DialogContent>
        {bills.length === 0 ? (
          <Typography color="text.secondary" textAlign="center" sx={{ py: 3 }}>
            No held bills
          </Typography>
        ) : (
          <List dense>
            {bills.map((bill, i) => (
              <ListItem
                key={bill.id}
                disablePadding
                secondaryAction={
                  <IconButton edge="end" color="error" aria-label={`Delete ${bill.label}`} onClick={() => onDelete(bill)}>
                    <DeleteOutlineIcon />
                  </IconButton>
                }
              >
                {/* The newest has the focus when the list opens: Enter takes it up, Tab reaches the others. */}
                <ListItemButton autoFocus={i === 0} onClick={() => onResume(bill)}>
                  <ListItemText
                    primary={bill.label}
                    secondary={`${heldLineCount(bill.items_json)} items — ${localMinute(bill.created_at)}`}
                  />
                </ListItemButton>
              </ListItem>
            ))}
          </List>
        )}
      </DialogContent>
      <DialogActions sx={{ px: 3, pb: 2 }}>
        <Button onClick={onClose}>Close</Button>
      </DialogActions>
    </Dialog>
  );
}
