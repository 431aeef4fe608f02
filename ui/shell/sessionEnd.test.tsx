// A session ended elsewhere, as the whole application meets it: the next
// refused call leads to the sign-in page with its message, and the same user
// signing in again gets the page and the counter bill (kept in the back end) back; another user does not.
import { fireEvent, render, screen, waitFor, within } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { Party, Product } from '../api';
import { installFakeBackend, type FakeBackend } from '../testing/fakeBackend';
import { App } from './App';

vi.mock('../pages/dashboard/DashboardPage', () => ({ DashboardPage: () => <div>dashboard page</div> }));

const cashier = { id: 2, username: 'ravi', full_name: 'Ravi Kumar', role: 'cashier', is_active: true };
const other = { id: 5, username: 'meera', full_name: 'Meera Das', role: 'cashier', is_active: true };

const tea: Product = {
  id: 1, item_code: 'TEA1', name: 'Assam Tea', sku: null, barcode: null, hsn_code: null, category_id: null,
  category_name: null, price: 120, cost_price: 0, gst_rate: 0, cess_rate: 0, unit: 'pcs', stock_quantity: 9,
  low_stock_threshold: 1, track_inventory: true, is_active: true,
};
const meena: Party = {
  id: 8, name: 'Meena Traders', mobile: '98450', email: '', gstin: '', pan: '', type: 'customer', billing_address: '',
  shipping_address: '', state_code: '', opening_balance: 0, total_purchases: 0, total_sales: 0, notes: '',
  created_at: '', updated_at: '',
};

let backend: FakeBackend;
// Once set, every call but the session's own is refused, as for a token the back end has dropped.
let refusing = false;
// Each user's kept counter bill, and whose session the calls carry.
let counterBills: Record<string, { id: number; items_json: string } | null>;
let signedIn = 'ravi';
let nextRevision = 1;

function start() {
  refusing = false;
  counterBills = {};
  signedIn = 'ravi';
  const open = {
    counter_bill_get: () => counterBills[signedIn] ?? null,
    counter_bill_keep: ({ data }: Record<string, unknown>) => {
      const d = data as { revision: number | null; items_json?: string };
      if (d.revision !== (counterBills[signedIn]?.id ?? null)) throw { message: 'stale', reason: 'changed' };
      counterBills[signedIn] = d.items_json === undefined ? null : { id: nextRevision++, items_json: d.items_json };
      return counterBills[signedIn]?.id ?? null;
    },
    settings_get_all: () => ({ business_name: 'Sharma Stores', business_mode: 'retail', setup_completed: 'true' }),
    products_search_by_code: ({ code }: Record<string, unknown>) => (code === 'TEA1' ? [tea] : []),
    products_get_by_barcode: () => null,
    products_get_all: () => [tea],
    categories_get_all: () => [],
    held_bills_get_all: () => [],
    parties_get_all: () => [meena],
    sales_create: () => ({ id: 1, invoice_number: 'INV-1' }),
  };
  const guarded = Object.fromEntries(
    Object.entries(open).map(([cmd, handler]) => [
      cmd,
      (args: Record<string, unknown>) => {
        if (refusing) throw 'Not signed in';
        return handler(args);
      },
    ]),
  );
  backend = installFakeBackend({
    ...guarded,
    auth_get_session: ({ token }) => (token === 'tok' ? { success: true, user: cashier, token, error: null } : null),
    auth_login: ({ username }) => {
      refusing = false;
      signedIn = String(username);
      const user = username === 'ravi' ? cashier : other;
      return { success: true, user, token: `tok-${username}`, error: null };
    },
  });
  sessionStorage.setItem('pos_token', 'tok');
  window.location.hash = '#/billing';
  render(<App />);
}

// The whole application in jsdom is slow to draw on a busy machine.
const SLOW = { timeout: 10_000 };
const codeField = () => screen.getByLabelText('Item Code / Barcode') as HTMLInputElement;

async function billTeaForMeena() {
  fireEvent.change(await screen.findByLabelText('Item Code / Barcode', {}, SLOW), { target: { value: 'tea1' } });
  await screen.findByText('Assam Tea — ₹120.00', {}, SLOW);
  fireEvent.keyDown(codeField(), { key: 'Enter' });
  fireEvent.keyDown(screen.getByLabelText('Qty'), { key: 'Enter' });
  await within(await screen.findByTestId('cart-lines', {}, SLOW)).findByText('Assam Tea');
  fireEvent.change(screen.getByPlaceholderText('Customer name or phone...'), { target: { value: 'Me' } });
  fireEvent.click(await screen.findByText('Meena Traders'));
  await screen.findByRole('button', { name: 'Remove customer' });
}

// The sale is the refused call here: the payment dialog catches its failure,
// where a refused search would be left to the page's error recorder.
async function endSessionByNextCall() {
  // Written and read: the bill is the back end's before the session ends.
  await waitFor(() => expect(counterBills.ravi?.items_json).toContain('Meena Traders'), SLOW);
  refusing = true;
  fireEvent.click(screen.getByRole('button', { name: /^Charge/ }));
  fireEvent.click(await screen.findByRole('button', { name: 'Complete Sale' }));
  await screen.findByText('Your session has ended. Please sign in again.', {}, SLOW);
}

async function signIn(username: string) {
  fireEvent.change(screen.getByLabelText('Username'), { target: { value: username } });
  fireEvent.change(screen.getByLabelText('Password', { exact: true }), { target: { value: 'secret' } });
  fireEvent.click(screen.getByRole('button', { name: 'Sign In' }));
}

beforeEach(() => sessionStorage.clear());
afterEach(() => {
  backend.remove();
  window.location.hash = '';
});

describe('a session that ends elsewhere', { timeout: 60_000 }, () => {
  it('shows the sign-in page with the message at the first refused call, and brings the same user back to the bill', async () => {
    start();
    await billTeaForMeena();
    await endSessionByNextCall();
    expect(window.location.hash).toBe('#/login');
    expect(sessionStorage.getItem('pos_token')).toBeNull();

    await signIn('ravi');
    await within(await screen.findByTestId('cart-lines', {}, SLOW)).findByText('Assam Tea', {}, SLOW);
    expect(window.location.hash).toBe('#/billing');
    expect(screen.getAllByTestId('line-quantity').map((q) => q.textContent)).toEqual(['1']);
    expect(screen.getByText('Meena Traders')).toBeTruthy();
    expect(screen.queryByText('Your session has ended. Please sign in again.')).toBeNull();
    expect(backend.callsOf('sales_create')).toHaveLength(1);
  });

  it('gives another user neither the page nor the bill', async () => {
    start();
    await billTeaForMeena();
    await endSessionByNextCall();

    await signIn('meera');
    await screen.findByText('dashboard page', {}, SLOW);
    expect(window.location.hash).toBe('#/');
    window.location.hash = '#/billing';
    await screen.findByText('Cart is empty. Enter item code or select products.', {}, SLOW);
    expect(screen.queryByText('Meena Traders')).toBeNull();
    // The screen's catalogue has loaded: nothing of it is still on its way when the test ends.
    await screen.findByText('₹120.00', {}, SLOW);
  });
});
