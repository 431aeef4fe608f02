import { useEffect } from 'react';
import { Alert, Snackbar } from '@mui/material';
import { failureText } from '../api/failureText';
import { localClock } from '../lib/localTime';
import { useAuth } from './AuthContext';
import { useCartActions, useTillMessages } from './CartContext';

/** The label of a counter's bill held at sign-out: whose it is and when, in local time. */
export function signOutLabel(fullName: string, at: Date): string {
  return `${fullName}'s bill, ${localClock(at.toISOString())}`;
}

export const signOutHeldNote = (label: string) =>
  `Your bill was held as "${label}": anyone at the till can resume it from Held Bills.`;

/** Why sign-out stops while the counter's bill has changes its read has not answered for. */
export const NOT_READ_AT_SIGN_OUT =
  "The counter's bill has not been read yet, so you are still signed in: open Billing and press Try again";

/**
 * The counter's bill across the session's end. The bill itself is kept in
 * the back end after every change, so a reload, a closed window or a session
 * ended elsewhere finds it there at the same user's next sign-in. Sign-out
 * turns it into a held bill under the user's name that anyone can resume
 * (the sign-out stops if that fails). Also says, wherever the till is, that a
 * table's write was refused after the till had left the table.
 */
export function CounterBillKeeper() {
  const { onSessionEnd, beforeSignOut } = useAuth();
  const { getCart } = useCartActions();
  const { away, awaySeen } = useTillMessages();

  useEffect(() => onSessionEnd(() => getCart().endSession()), [onSessionEnd, getCart]);

  useEffect(
    () =>
      beforeSignOut(async (leaving) => {
        const cart = getCart();
        // Every change reaches the back end while the session is still open.
        await cart.billSaved();
        const bill = cart.getCounterBill();
        if (!bill.loaded && bill.waiting) throw new Error(NOT_READ_AT_SIGN_OUT);
        if (!bill.loaded || bill.items.length === 0) return null;
        const label = signOutLabel(leaving.full_name, new Date());
        try {
          await cart.holdCounter(label);
        } catch (failure) {
          throw new Error(
            `The counter's bill could not be held, so you are still signed in: ${failureText(failure, 'unknown error')}`,
          );
        }
        return signOutHeldNote(label);
      }),
    [beforeSignOut, getCart],
  );

  return (
    <Snackbar open={away !== null} anchorOrigin={{ vertical: 'top', horizontal: 'center' }}>
      <Alert severity="warning" variant="filled" onClose={awaySeen} data-testid="away-notice">
        {away}
      </Alert>
    </Snackbar>
  );
}
