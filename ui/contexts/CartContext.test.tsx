import { act, render } from '@testing-library/react';
import { describe, expect, it, vi } from 'vitest';
import { AppSettingsProvider, defaultSettings } from './AppSettingsContext';
import { CartProvider, useCart, type CartContextValue, type CartCustomer, type NewCartLine } from './CartContext';
import { cartStateText, parseCartState, type CartState } from './cartTotals';

function mountCart(gstEnabled = true) {
  const seen: { current: CartContextValue } = { current: null as unknown as CartContextValue };
  function Probe() {
    seen.current = useCart();
    return null;
  }
  render(
    <AppSettingsProvider loaded={{ ...defaultSettings, gst_enabled: gstEnabled ? 'true' : 'false' }}>
      <CartProvider>
        <Probe />
      </CartProvider>
    </AppSettingsProvider>,
  );
  return seen;
}

const tea: NewCartLine = {
  product_id: 1, item_code: 'T1', product_name: 'Tea', hsn_code: '0902', unit_price: 100, gst_rate: 18, cess_rate: 0,
  unit: 'pcs',
};
const sugar: NewCartLine = {
  product_id: 2, item_code: '', product_name: 'Sugar', hsn_code: '', unit_price: 45, gst_rate: 5, cess_rate: 0,
};
const customer: CartCustomer = {
  id: 7, name: 'Ravi', phone: null, email: null, gstin: null, state_code: '29', address: null, notes: null,
  total_purchases: 0, created_at: '',
};

describe('cart', () => {
  it('grows an existing line instead of adding another, keeping its first price and unit', () => {
    const cart = mountCart();
    act(() => cart.current.addItem(tea));
    act(() => cart.current.addItem({ ...tea, unit_price: 150, product_name: 'Tea (new)' }));
    act(() => cart.current.addItem(sugar, 250));
    expect(cart.current.items).toEqual([
      { ...tea, quantity: 2, discount: 0, notes: '' },
      { ...sugar, quantity: 250, discount: 0, notes: '' },
    ]);
    expect(cart.current.itemCount).toBe(2);
    expect(Object.keys(cart.current.items[0])).toEqual([
      'product_id', 'item_code', 'product_name', 'hsn_code', 'unit_price', 'gst_rate', 'cess_rate', 'unit', 'quantity',
      'discount', 'notes',
    ]);
  });

  it('carries a weighed quantity through the amounts and the steps without drift, counting each line as one item', () => {
    const rice: NewCartLine = { ...sugar, product_id: 3, product_name: 'Rice', unit_price: 40, unit: 'kg' };
    const looseTea: NewCartLine = { ...tea, unit: 'kg' };
    const cart = mountCart();
    act(() => cart.current.addItem(rice, 2.5));
    expect([cart.current.itemCount, cart.current.subtotal, cart.current.taxTotal, cart.current.grandTotal]).toEqual([
      1, 100, 5, 105,
    ]);
    act(() => {
      for (let i = 0; i < 3; i += 1) cart.current.addItem(looseTea, 0.1);
    });
    expect(cart.current.items.map((l) => l.quantity)).toEqual([2.5, 0.3]);
    expect(cart.current.itemCount).toBe(2);
    act(() => cart.current.updateItemQuantity(3, 2.5 + 1));
    expect(cart.current.subtotal).toBe(170);
    // "Less" on half a kilogram leaves nothing of the line.
    act(() => cart.current.updateItemQuantity(3, 0.5));
    act(() => cart.current.addItem({ ...sugar, product_id: 4, product_name: 'Soap', unit: 'pcs' }, 2));
    expect(cart.current.itemCount).toBe(3);
    act(() => cart.current.updateItemQuantity(3, 0.5 - 1));
    expect(cart.current.items.map((l) => l.product_id)).toEqual([1, 4]);
  });

  it('removes a line at quantity 0 and leaves unknown products alone', () => {
    const cart = mountCart();
    act(() => {
      cart.current.addItem(tea, 2);
      cart.current.addItem(sugar, 3);
    });
    act(() => cart.current.updateItemQuantity(99, 5));
    act(() => cart.current.updateItemDiscount(99, 5));
    act(() => cart.current.removeItem(99));
    expect(cart.current.items.map((l) => l.quantity)).toEqual([2, 3]);
    act(() => cart.current.updateItemQuantity(1, 0));
    expect(cart.current.items.map((l) => l.product_id)).toEqual([2]);
    act(() => cart.current.updateItemQuantity(2, -1));
    expect(cart.current.items).toEqual([]);
  });

  it('follows the GST setting and the line discount', () => {
    const on = mountCart(true);
    act(() => on.current.addItem(tea));
    act(() => on.current.updateItemDiscount(1, 10));
    expect([on.current.subtotal, on.current.taxTotal, on.current.grandTotal]).toEqual([90, 16.2, 106]);
    const off = mountCart(false);
    act(() => off.current.addItem(tea));
    expect([off.current.subtotal, off.current.taxTotal, off.current.grandTotal, off.current.hsnSummary]).toEqual([
      100, 0, 100, [],
    ]);
  });

  it.each([
    [-20, 'flat', 0],
    [-5, 'percent', 0],
    [150, 'percent', 100],
    [NaN, 'flat', 0],
    // Above the 118 bill: refused, nothing taken off.
    [250, 'flat', 0],
    [118, 'flat', 118],
    [12.5, 'percent', 12.5],
  ] as const)('keeps a bill discount of %d (%s) as %d', (amount, type, kept) => {
    const cart = mountCart();
    act(() => cart.current.addItem(tea));
    act(() => cart.current.setDiscount(amount, type));
    expect([cart.current.discountAmount, cart.current.discountType]).toEqual([kept, type]);
    expect(cart.current.grandTotal).toBeGreaterThanOrEqual(0);
    expect(cart.current.grandTotal).toBeLessThanOrEqual(118);
  });

  it('clears the bill but keeps the two settings flags', () => {
    const cart = mountCart();
    act(() => {
      cart.current.addItem(tea);
      cart.current.setCustomer(customer);
      cart.current.setIsInterstate(true);
      cart.current.setDiscount(5, 'percent');
      cart.current.setNotes('gift');
      cart.current.setPriceIncludesGst(true);
      cart.current.setAutoRoundOff(false);
    });
    act(() => cart.current.clearCart());
    const c = cart.current;
    expect([c.items, c.customer, c.tableId, c.discountAmount, c.discountType, c.notes, c.isInterstate]).toEqual([
      [], null, null, 0, 'flat', '', false,
    ]);
    expect([c.priceIncludesGst, c.autoRoundOff]).toEqual([true, false]);
  });
});

describe('held-bill text', () => {
  const empty: CartState = { items: [], discountAmount: 0, discountType: 'flat', notes: '' };

  it('writes an empty cart as the four keys in order, and the buyer after them when given', () => {
    expect(cartStateText(empty)).toBe('{"items":[],"discountAmount":0,"discountType":"flat","notes":""}');
    expect(Object.keys(JSON.parse(cartStateText({ ...empty, customer: null, isInterstate: false })))).toEqual([
      'items', 'discountAmount', 'discountType', 'notes', 'customer', 'isInterstate',
    ]);
  });

  it('reads back lines, discount, note, the buyer and the kind of tax', () => {
    const cart = mountCart();
    act(() => {
      cart.current.addItem(tea, 2);
      cart.current.addItem(sugar);
      cart.current.setDiscount(10, 'percent');
      cart.current.setNotes('deliver');
      cart.current.setCustomer(customer);
      cart.current.setIsInterstate(true);
    });
    const c = cart.current;
    const text = cartStateText({ ...c, customer: c.customer, isInterstate: c.isInterstate });
    expect(parseCartState(text)).toEqual({
      items: c.items, discountEntry: '10', discountAmount: 10, discountType: 'percent', notes: 'deliver', customer,
      isInterstate: true,
    });
  });

  it('fills the keys a text leaves out, an older text without a buyer among them', () => {
    expect(parseCartState('{"discountType":""}')).toEqual({ ...empty, discountEntry: '', customer: null, isInterstate: false });
    expect(parseCartState('{"items":[],"customer":{"name":"no id"}}')!.customer).toBeNull();
  });

  it.each([
    ['not JSON', 'items: tea'],
    ['items not a list', '{"items":{"0":{"product_id":1}},"discountAmount":0,"discountType":"flat","notes":""}'],
    ['items a text', '{"items":"tea"}'],
    ['a bare number', '42'],
    ['null', 'null'],
  ])('reads nothing from an unreadable text: %s', (_label, text) => {
    const log = vi.spyOn(console, 'error').mockImplementation(() => {});
    expect(parseCartState(text)).toBeNull();
    expect(log.mock.calls[0][0]).toBe('Failed to restore cart:');
    log.mockRestore();
  });

  it('refuses to run outside its provider', () => {
    const log = vi.spyOn(console, 'error').mockImplementation(() => {});
    function Orphan() {
      useCart();
      return null;
    }
    expect(() => render(<Orphan />)).toThrow('useCart must be used within a CartProvider');
    log.mockRestore();
  });
});
