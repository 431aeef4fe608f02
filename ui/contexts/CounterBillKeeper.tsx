import { useEffect } from 'react';
import { api } from '../api';
import { failureText } from '../api/failureText';
import { localClock } from '../lib/localTime';
import { useAuth } from './AuthContext';
import { useCartActions, type CounterBill } from './CartContext';
import { cartStateText, parseCartState } from './cartTotals';
import { keepForReturn, takeOnReturn } from './sessionReturn';

/** The label of a counter's bill held at sign-out: whose it is and when, in local time. */
export function signOutLabel(fullName: string, at: Date): string {
  return `${fullName}'s bill, ${localClock(at.toISOString())}`;
}

export const signOutHeldNote = (label: string) =>
  `Your bill was held as "${label}": anyone at the till can resume it from Held Bills.`;

const worthKeeping = (bill: CounterBill) => bill.items.length > 0 || bill.customer !== null;

/**
 * Keeps the counter's bill wherever the page's session goes: held under the
 * user's name at sign-out (the sign-out stops if that fails), kept in the
 * page's session storage for the same user when the session ends elsewhere
 * or the page reloads, and brought back at that user's next sign-in (or at
 * once, when the session outlived the reload). A table's bill needs none of
 * this: it is kept in the database after every change.
 */
export function CounterBillKeeper() {
  const { user, onSessionEnd, beforeSignOut } = useAuth();
  const { getCart } = useCartActions();
  const userId = user?.id ?? null;

  useEffect(() => {
    if (userId === null) return;
    const kept = takeOnReturn<CounterBill>(userId, 'counter_bill');
    if (!kept) return;
    const saved = parseCartState(JSON.stringify(kept));
    if (saved) getCart().returnCounterBill({ ...saved, customer: kept.customer ?? null });
  }, [userId, getCart]);

  useEffect(
    () =>
      onSessionEnd((ended) => {
        const cart = getCart();
        const bill = cart.getCounterBill();
        if (worthKeeping(bill)) keepForReturn(ended.id, 'counter_bill', bill);
        cart.endSession();
      }),
    [onSessionEnd, getCart],
  );

  // Written as the page goes, not at each scan: a reload costs the scan path nothing.
  useEffect(() => {
    if (userId === null) return;
    const keep = () => {
      const bill = getCart().getCounterBill();
      if (worthKeeping(bill)) keepForReturn(userId, 'counter_bill', bill);
    };
    // A page shown again from the browser's cache still has its bill: the copy must not come back later.
    const shownAgain = (event: PageTransitionEvent) => {
      if (event.persisted) takeOnReturn(userId, 'counter_bill');
    };
    window.addEventListener('pagehide', keep);
    window.addEventListener('pageshow', shownAgain);
    return () => {
      window.removeEventListener('pagehide', keep);
      window.removeEventListener('pageshow', shownAgain);
    };
  }, [userId, getCart]);

  useEffect(
    () =>
      beforeSignOut(async (leaving) => {
        const cart = getCart();
        // A table's last change reaches the back end while the session is still open.
        await cart.tableBillSaved();
        const bill = cart.getCounterBill();
        if (bill.items.length === 0) return null;
        const label = signOutLabel(leaving.full_name, new Date());
        try {
          await api.heldBills.create({ label, user_id: leaving.id, items_json: cartStateText(bill) });
        } catch (failure) {
          throw new Error(
            `The counter's bill could not be held, so you are still signed in: ${failureText(failure, 'unknown error')}`,
          );
        }
        cart.counterBillHeld();
        return signOutHeldNote(label);
      }),
    [beforeSignOut, getCart],
  );

  return null;
}
