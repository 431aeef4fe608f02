import { createContext, use, useCallback, useContext, useEffect, useMemo, useRef, useState, type ReactNode } from 'react';
import type { Customer, HeldBill } from '../api';
import { roundQuantity } from '../lib/quantity';
import { useAppSettings } from './AppSettingsContext';
import { discountEntryOf, entryRefusal, settleDiscount, shownTotals } from './billDiscount';
import {
  billBeforeDiscount,
  boundedDiscount,
  type CartLine,
  type CartTotals,
  type DiscountType,
} from './cartTotals';
import { useTillBill } from './tillMoves';
import {
  shownBill,
  shownBillKey,
  shownKept,
  stateOf,
  tableRevision,
  type Bill,
  type BillChange,
  type BillNotice,
  type OpenTable,
  type Refusal,
  type SavedBill,
} from './tillBill';

export type { CartLine, CartState, CartTotals, DiscountType } from './cartTotals';
export type { BillNotice, OpenTable, Refusal, SavedBill } from './tillBill';

/** The bill's customer, as the customer picker makes it from a party: a customer record. */
export type CartCustomer = Customer;

/** What the billing screen makes from a product; the cart adds the rest. */
export type NewCartLine = Omit<CartLine, 'quantity' | 'discount' | 'notes'>;

export interface CartContextValue extends Bill, CartTotals {
  priceIncludesGst: boolean;
  autoRoundOff: boolean;
  addItem: (line: NewCartLine, quantity?: number) => void;
  updateItemQuantity: (productId: number, quantity: number) => void;
  updateItemDiscount: (productId: number, discount: number) => void;
  updateItemNotes: (productId: number, notes: string) => void;
  removeItem: (productId: number) => void;
  /** Empties the shown bill after Clear, and its kept bill with it. */
  clearCart: () => void;
  /** The shown bill was charged: its sale took the kept bill, and a new bill begins. */
  billCharged: () => void;
  /**
   * Turns the counter's kept bill into a held bill with this label (Hold, and
   * at sign-out, also while a table is shown); rejects with the reason when it cannot.
   */
  holdCounter: (label: string) => Promise<void>;
  setCustomer: (customer: CartCustomer | null) => void;
  /** Sets the bill discount; `entry` is the text typed for it (without it, the amount as text). */
  setDiscount: (amount: number, type: DiscountType, entry?: string) => void;
  setNotes: (notes: string) => void;
  setIsInterstate: (flag: boolean) => void;
  setPriceIncludesGst: (flag: boolean) => void;
  setAutoRoundOff: (flag: boolean) => void;
  /**
   * Takes a held bill up as the counter's bill; a table open at the time is
   * left, its order kept. Resolves with why it failed, or null.
   */
  resumeHeld: (held: HeldBill) => Promise<string | null>;
  /** Leaves the shown table, if any, keeping its order, and shows the table's kept bill. */
  openTable: (table: OpenTable) => void;
  /** Leaves this table if it is the one shown, keeping its order; the counter's bill is shown again. */
  leaveTable: (tableId: number) => void;
  /** The session ended: nothing is shown any more; every bill stays kept. */
  endSession: () => void;
  /** Changes whenever a bill ends or another bill is shown. */
  billKey: string;
  /** The name the shown table's order is kept under; null at the counter. */
  tableLabel: string | null;
  /** False until the shown bill's kept state has been read (and while it is read again). */
  billLoaded: boolean;
  /** The shown bill's sale was refused: the bill is read again and the refusal said. */
  saleRefused: (refusal: Refusal) => void;
  /** Resolves once every change made so far is written. */
  billSaved: () => Promise<void>;
  /**
   * Whether the shown bill has been read, and the revisions a sale names, as
   * they are now: a write answered a moment ago is known here before the next render.
   */
  keptNow: () => { loaded: boolean; tableRevision: number | null; counterRevision: number | null };
  /** The counter's bill as it is now, also while a table's bill is open, and whether it has been read. */
  getCounterBill: () => SavedBill & { loaded: boolean; waiting: boolean };
}

const CartContext = createContext<CartContextValue | null>(null);

/** The cart's functions, which never change: using them does not re-render on every line. */
export type CartActions = Pick<
  CartContextValue,
  | 'addItem'
  | 'updateItemQuantity'
  | 'removeItem'
  | 'setCustomer'
  | 'setDiscount'
  | 'setIsInterstate'
  | 'setPriceIncludesGst'
  | 'setAutoRoundOff'
> & {
  /** The whole cart as it is now, for handlers that run after the render that made them. */
  getCart: () => CartContextValue;
};

const CartActionsContext = createContext<CartActions | null>(null);
// The customer alone, for the picker, which has nothing to do with the lines.
const CartCustomerContext = createContext<CartCustomer | null>(null);
// The open table alone, for the billing screen's list of held bills.
const CartTableContext = createContext<number | null>(null);

/** The totals with the one flag of the bill they show beside them. */
export interface CartSummary extends CartTotals {
  isInterstate: boolean;
}

export interface CartDiscount {
  amount: number;
  type: DiscountType;
  /** The text typed for it, shown as typed. */
  entry: string;
  /** Why it takes nothing off the bill, or null. */
  refusal: string | null;
  /** The bill it belongs to (`billKey`). */
  billKey: string;
  /** The discount is refused (above the bill, or not an amount): the bill cannot be charged. */
  overBill: boolean;
}

// The parts a scan changes, each alone, so the cart panel draws again only the
// part that changed: the lines, the totals, the discount, and whether there are lines.
const CartItemsContext = createContext<CartLine[]>([]);
const CartSummaryContext = createContext<CartSummary | null>(null);
const CartDiscountContext = createContext<CartDiscount | null>(null);
const CartHasLinesContext = createContext(false);
const CartOverBillContext = createContext(false);

/** What the till has to tell: a read under way or failed, a bill changed or ended at another till. */
export interface TillMessages {
  /** The shown bill's kept state is being read. */
  reading: boolean;
  failure: string | null;
  notice: BillNotice | null;
  /** Whether the shown bill is a table's. */
  atTable: boolean;
  readAgain: () => void;
  noticeSeen: () => void;
  /** A refusal of a table the till has left, said wherever the till is. */
  away: string | null;
  awaySeen: () => void;
  /** Counts the refusals so far. */
  refusals: number;
}
const NO_MESSAGES: TillMessages = {
  reading: false, failure: null, notice: null, atTable: false, readAgain: () => {}, noticeSeen: () => {},
  away: null, awaySeen: () => {}, refusals: 0,
};
const TillMessagesContext = createContext<TillMessages>(NO_MESSAGES);

function changeLine(items: CartLine[], productId: number, change: (line: CartLine) => CartLine | null): CartLine[] {
  const index = items.findIndex((line) => line.product_id === productId);
  if (index < 0) return items;
  const next = change(items[index]);
  const copy = items.slice();
  if (next) copy[index] = next;
  else copy.splice(index, 1);
  return copy;
}

/** The bill being built; one per signed-in layout, shared by every screen under it. */
export function CartProvider({ children }: { children: ReactNode }) {
  const { gstEnabled } = useAppSettings();
  const [priceIncludesGst, setPriceIncludesGst] = useState(false);
  const [autoRoundOff, setAutoRoundOff] = useState(true);
  const { till, move, billSaved, tillNow, holdCounter, resumeHeld } = useTillBill();
  const bill = shownBill(till);
  const billKey = shownBillKey(till);
  const tableLabel = till.table?.table.label ?? null;
  const shown = shownKept(till);
  const billLoaded = shown.loaded;
  // The counter's kept bill is read as the signed-in layout begins.
  useEffect(() => move({ type: 'openCounter' }), [move]);

  // A flat discount that a change leaves above the bill is refused for good.
  const update = useCallback(
    (change: BillChange) =>
      move({ type: 'edit', change: (b) => settleDiscount(change(b), { priceIncludesGst, gstEnabled }) }),
    [move, priceIncludesGst, gstEnabled],
  );

  const addItem = useCallback(
    (line: NewCartLine, quantity = 1) =>
      update((b) => {
        const exists = b.items.some((item) => item.product_id === line.product_id);
        const items = exists
          ? changeLine(b.items, line.product_id, (item) => ({
              ...item,
              quantity: roundQuantity(item.quantity + quantity),
            }))
          : [
              ...b.items,
              {
                product_id: line.product_id,
                item_code: line.item_code,
                product_name: line.product_name,
                hsn_code: line.hsn_code,
                unit_price: line.unit_price,
                gst_rate: line.gst_rate,
                cess_rate: line.cess_rate,
                unit: line.unit,
                quantity: roundQuantity(quantity),
                discount: 0,
                notes: '',
              },
            ];
        return { ...b, items };
      }),
    [update],
  );

  const updateItemQuantity = useCallback(
    (productId: number, quantity: number) =>
      update((b) => ({
        ...b,
        items: changeLine(b.items, productId, (item) => {
          const next = roundQuantity(quantity);
          return next <= 0 ? null : { ...item, quantity: next };
        }),
      })),
    [update],
  );

  const updateItemDiscount = useCallback(
    (productId: number, discount: number) =>
      update((b) => ({ ...b, items: changeLine(b.items, productId, (item) => ({ ...item, discount })) })),
    [update],
  );

  const updateItemNotes = useCallback(
    (productId: number, notes: string) =>
      update((b) => ({ ...b, items: changeLine(b.items, productId, (item) => ({ ...item, notes })) })),
    [update],
  );

  const removeItem = useCallback(
    (productId: number) => update((b) => ({ ...b, items: changeLine(b.items, productId, () => null) })),
    [update],
  );

  const clearCart = useCallback(() => move({ type: 'cleared' }), [move]);
  const billCharged = useCallback(() => move({ type: 'charged' }), [move]);
  const saleRefused = useCallback((refusal: Refusal) => move({ type: 'saleRefused', ...refusal }), [move]);
  const failure = shown.failure;
  const notice = shown.notice;
  const reading = !shown.loaded && failure === null;
  const atTable = till.table !== null;
  const away = till.away;
  const refusals = till.refusals;
  const tillMessages = useMemo<TillMessages>(
    () => ({
      reading,
      failure,
      notice,
      atTable,
      readAgain: () => move({ type: 'readAgain' }),
      noticeSeen: () => move({ type: 'noticeSeen' }),
      away,
      awaySeen: () => move({ type: 'awaySeen' }),
      refusals,
    }),
    [reading, failure, notice, atTable, away, refusals, move],
  );
  const setCustomer = useCallback((customer: CartCustomer | null) => update((b) => ({ ...b, customer })), [update]);
  const setDiscount = useCallback(
    (amount: number, type: DiscountType, entry?: string) =>
      update((b) => ({ ...b, discountAmount: boundedDiscount(amount, type), discountType: type, discountEntry: entry })),
    [update],
  );
  const setNotes = useCallback((notes: string) => update((b) => ({ ...b, notes })), [update]);
  const setIsInterstate = useCallback((isInterstate: boolean) => update((b) => ({ ...b, isInterstate })), [update]);

  // Read from the newest state, also by a handler made before the last render.
  const getCounterBill = useCallback(() => {
    const { counter } = tillNow();
    return { ...stateOf(counter.bill), loaded: counter.loaded, waiting: counter.pending.length > 0 };
  }, [tillNow]);

  const keptNow = useCallback(() => {
    const now = tillNow();
    return { loaded: shownKept(now).loaded, tableRevision: tableRevision(now), counterRevision: now.counterRevision };
  }, [tillNow]);

  const openTable = useCallback((table: OpenTable) => move({ type: 'openTable', table }), [move]);
  const leaveTable = useCallback((tableId: number) => move({ type: 'leaveTable', tableId }), [move]);
  const endSession = useCallback(() => move({ type: 'sessionEnd' }), [move]);
  // Leaving the signed-in layout is signing out: a table shown then is left as by any other path.
  useEffect(() => () => move({ type: 'signOut' }), [move]);

  const totals = useMemo(
    () =>
      shownTotals(
        {
          items: bill.items,
          discountAmount: bill.discountAmount,
          discountType: bill.discountType,
          isInterstate: bill.isInterstate,
          priceIncludesGst,
          autoRoundOff,
          gstEnabled,
        },
        bill.discountEntry,
      ),
    [
      bill.items,
      bill.discountAmount,
      bill.discountType,
      bill.discountEntry,
      bill.isInterstate,
      priceIncludesGst,
      autoRoundOff,
      gstEnabled,
    ],
  );

  const value = useMemo<CartContextValue>(
    () => ({
      ...bill,
      ...totals,
      priceIncludesGst,
      autoRoundOff,
      addItem,
      updateItemQuantity,
      updateItemDiscount,
      updateItemNotes,
      removeItem,
      clearCart,
      billCharged,
      holdCounter,
      setCustomer,
      setDiscount,
      setNotes,
      setIsInterstate,
      setPriceIncludesGst,
      setAutoRoundOff,
      resumeHeld,
      openTable,
      leaveTable,
      endSession,
      billKey,
      tableLabel,
      billLoaded,
      saleRefused,
      billSaved,
      keptNow,
      getCounterBill,
    }),
    [
      bill,
      totals,
      priceIncludesGst,
      autoRoundOff,
      addItem,
      updateItemQuantity,
      updateItemDiscount,
      updateItemNotes,
      removeItem,
      clearCart,
      billCharged,
      holdCounter,
      setCustomer,
      setDiscount,
      setNotes,
      setIsInterstate,
      resumeHeld,
      openTable,
      leaveTable,
      endSession,
      billKey,
      tableLabel,
      billLoaded,
      saleRefused,
      billSaved,
      keptNow,
      getCounterBill,
    ],
  );

  const summary = useMemo<CartSummary>(() => ({ ...totals, isInterstate: bill.isInterstate }), [totals, bill.isInterstate]);
  const refusal = entryRefusal(bill, billBeforeDiscount(totals));
  const overBill = bill.items.length > 0 && refusal !== null;
  const entry = discountEntryOf(bill);
  const discount = useMemo<CartDiscount>(
    () => ({ amount: bill.discountAmount, type: bill.discountType, entry, refusal, billKey, overBill }),
    [bill.discountAmount, bill.discountType, entry, refusal, billKey, overBill],
  );

  const latest = useRef(value);
  latest.current = value;
  const getCart = useCallback(() => latest.current, []);

  const actions = useMemo<CartActions>(
    () => ({
      addItem,
      updateItemQuantity,
      removeItem,
      setCustomer,
      setDiscount,
      setIsInterstate,
      setPriceIncludesGst,
      setAutoRoundOff,
      getCart,
    }),
    [addItem, updateItemQuantity, removeItem, setCustomer, setDiscount, setIsInterstate, getCart],
  );

  return (
    <CartActionsContext.Provider value={actions}>
      <CartCustomerContext.Provider value={bill.customer}>
        <CartTableContext.Provider value={bill.tableId}>
          <TillMessagesContext.Provider value={tillMessages}>
            <CartItemsContext.Provider value={bill.items}>
              <CartSummaryContext.Provider value={summary}>
                <CartDiscountContext.Provider value={discount}>
                  <CartHasLinesContext.Provider value={bill.items.length > 0}>
                    <CartOverBillContext.Provider value={overBill}>
                      <CartContext.Provider value={value}>{children}</CartContext.Provider>
                    </CartOverBillContext.Provider>
                  </CartHasLinesContext.Provider>
                </CartDiscountContext.Provider>
              </CartSummaryContext.Provider>
            </CartItemsContext.Provider>
          </TillMessagesContext.Provider>
        </CartTableContext.Provider>
      </CartCustomerContext.Provider>
    </CartActionsContext.Provider>
  );
}

export function useCart(): CartContextValue {
  const context = useContext(CartContext);
  if (!context) throw new Error('useCart must be used within a CartProvider');
  return context;
}

/**
 * The whole cart while `follow` is true, drawn again on each of its changes;
 * otherwise the cart as it is now, without drawing again when it changes (a
 * closed dialog has nothing of the cart to show).
 */
export function useCartWhile(follow: boolean): CartContextValue {
  const { getCart } = useCartActions();
  if (!follow) return getCart();
  const context = use(CartContext);
  if (!context) throw new Error('useCart must be used within a CartProvider');
  return context;
}

export function useCartActions(): CartActions {
  const context = useContext(CartActionsContext);
  if (!context) throw new Error('useCartActions must be used within a CartProvider');
  return context;
}

export function useCartCustomer(): CartCustomer | null {
  useCartActions(); // the same error outside a provider, where no customer would look like none chosen
  return useContext(CartCustomerContext);
}

export function useCartTableId(): number | null {
  useCartActions(); // the same error outside a provider, where no table would look like none open
  return useContext(CartTableContext);
}

/** The shown bill's lines alone. */
export function useCartItems(): CartLine[] {
  useCartActions();
  return useContext(CartItemsContext);
}

/** The shown bill's totals alone. */
export function useCartSummary(): CartSummary {
  useCartActions();
  return useContext(CartSummaryContext)!;
}

/** The shown bill's discount as typed. */
export function useCartDiscount(): CartDiscount {
  useCartActions();
  return useContext(CartDiscountContext)!;
}

/** Whether the shown bill has lines: changes with the first line and after the last. */
export function useCartHasLines(): boolean {
  useCartActions();
  return useContext(CartHasLinesContext);
}

/** Whether the shown bill's discount is refused, so the bill cannot be charged. */
export function useCartOverBill(): boolean {
  useCartActions();
  return useContext(CartOverBillContext);
}

/** The shown bill's read and notice, and a refusal said wherever the till is; outside a provider, none. */
export function useTillMessages(): TillMessages {
  return useContext(TillMessagesContext);
}
