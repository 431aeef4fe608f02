import { useEffect } from 'react';
import { useAuth } from './AuthContext';
import { useCartActions, type CounterBill } from './CartContext';
import { parseCartState } from './cartTotals';
import { keepForReturn, takeOnReturn } from './sessionReturn';

/**
 * Keeps the counter's bill when the session ends elsewhere and brings it back
 * at the same user's next sign-in. A table's bill needs none of this: it is
 * kept in the database after every change.
 */
export function CounterBillKeeper() {
  const { user, onSessionEnd } = useAuth();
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
        if (bill.items.length > 0 || bill.customer) keepForReturn(ended.id, 'counter_bill', bill);
        cart.endSession();
      }),
    [onSessionEnd, getCart],
  );

  return null;
}
