// The date fields as an Indian shop reads them, in a browser set to US English
// (as many Debian installs are), in Chromium and in WebKitGTK: Sales & Returns
// reads its range as dd/mm/yyyy, takes a day typed by keys, and picks one from
// its calendar opened by keys and by the mouse; each time the list holds the
// sales of the chosen days, as the back end answers for the same range.
import { afterAll, beforeAll, expect, test } from 'vitest';
import { HARNESS_USER, provision, startApp, type App } from './harness';
import { openKeys, type Keys } from './keys';
import { shelfProduct } from './till';

let app: App;
let keys: Keys;

const owner = { username: 'meena', password: 'counter-2025', full_name: 'Meena Iyer' };

interface Sale {
  invoice_number: string;
}

/** A cash sale of one packet at ₹100 and no tax, made now. */
function sale(productId: number, userId: number) {
  return {
    order_type: 'standard', table_id: null, customer_id: null, is_interstate: false, user_id: userId,
    subtotal: 100, tax_amount: 0, cgst_amount: 0, sgst_amount: 0, igst_amount: 0, cess_amount: 0,
    discount_amount: 0, discount_type: null, total: 100, payment_method: 'cash', notes: null,
    items: [{
      product_id: productId, item_code: 'TEA01', product_name: 'Assam Tea 250g', hsn_code: '0902', quantity: 1,
      unit_price: 100, gst_rate: 0, cess_rate: 0, discount: 0, taxable_amount: 100, cgst_amount: 0,
      sgst_amount: 0, igst_amount: 0, cess_amount: 0, line_total: 100,
    }],
  };
}

/** A day of the page's own calendar, as the field shows it and as it is sent. */
interface Day {
  shown: string; // dd/mm/yyyy
  sent: string; // yyyy-mm-dd
  typed: string; // the digits typed into the field's sections
  date: number;
  month: number;
}

const pageDay = (offset: number) =>
  keys.run((offset: number) => {
    const d = new Date();
    d.setDate(d.getDate() + offset);
    const two = (n: number) => String(n).padStart(2, '0');
    const [dd, mm, yyyy] = [two(d.getDate()), two(d.getMonth() + 1), String(d.getFullYear())];
    return { shown: `${dd}/${mm}/${yyyy}`, sent: `${yyyy}-${mm}-${dd}`, typed: dd + mm + yyyy, date: d.getDate(), month: d.getMonth() };
  }, offset) as Promise<Day>;

/** The invoices the list shows, once it has drawn `count` of them. */
async function listedInvoices(count: number): Promise<string[]> {
  await keys.until((count: number) => document.body.innerText.includes(`${count} invoices`), count);
  return keys.run(() =>
    [...document.querySelectorAll('[data-testid="sale-row"] td:first-child')].map((td) => td.textContent ?? '').sort(),
  );
}

async function backEndInvoices(from: Day, to: Day): Promise<string[]> {
  const found = await app.invoke<Sale[]>('sales_get_all', { from: from.sent, to: to.sent });
  return found.map((s) => s.invoice_number).sort();
}

/** The calendar's day grid is shown. */
const calendarOpen = () => document.querySelector('[role="dialog"] [role="grid"]') !== null;

beforeAll(async () => {
  app = await startApp();
  await provision(app, { business_name: 'Iyer Stores', business_state_code: '27' }, owner);
  const productId = await app.invoke<number>('products_create', { data: shelfProduct('TEA01', 'Assam Tea 250g', 100) });
  const users = await app.invoke<{ id: number; username: string }[]>('users_get_all', {});
  const userId = users.find((u) => u.username === HARNESS_USER.username)!.id;
  for (let i = 0; i < 3; i++) await app.invoke('sales_create', { data: sale(productId, userId) });
  keys = await openKeys(app, undefined, { language: 'en-US' });
  await keys.signIn(owner.username, owner.password);
});

afterAll(async () => {
  await keys?.close();
  await app?.stop();
});

test('Sales & Returns: dd/mm/yyyy in a US-English browser, typed by keys, picked by keys and by mouse', async () => {
  // The browser really speaks US English: its own dates put the month first.
  expect(await keys.run(() => [navigator.language, new Date(2026, 11, 18).toLocaleDateString()])).toEqual([
    'en-US',
    '12/18/2026',
  ]);
  const [weekAgo, yesterday, today] = [await pageDay(-7), await pageDay(-1), await pageDay(0)];
  await keys.open('/sales-history');
  const all = await listedInvoices(3);
  expect(all).toEqual(await backEndInvoices(weekAgo, today));
  expect(await keys.value('From')).toBe(weekAgo.shown);
  expect(await keys.value('To')).toBe(today.shown);
  await keys.screenshot('dates-sales-range');

  // By keys: the day, month and year typed into To's sections, no separators.
  await keys.focus('To');
  await keys.type(yesterday.typed);
  await keys.until((shown: string) => (document.activeElement as HTMLInputElement).value === shown, yesterday.shown);
  expect(await listedInvoices(0)).toEqual([]);
  expect(await backEndInvoices(weekAgo, yesterday)).toEqual([]);

  // The calendar by keys: from the field to its button, Enter, a day on, Enter.
  await keys.press('Tab');
  await keys.waitForFocus('Choose To');
  await keys.press('Enter');
  await keys.until(() => document.activeElement?.getAttribute('role') === 'gridcell');
  expect(await keys.focused()).toBe(String(yesterday.date));
  await keys.screenshot('dates-calendar-by-keys');
  await keys.press('ArrowRight');
  await keys.waitForFocus(String(today.date));
  await keys.press('Enter');
  await keys.waitForNoDialog();
  expect(await keys.value('To')).toBe(today.shown);
  expect(await listedInvoices(3)).toEqual(all);

  // The calendar by mouse: From's button, then today's day; the range is today alone.
  await keys.click('Choose From');
  await keys.until(calendarOpen);
  if (weekAgo.month !== today.month) await keys.click('Next month');
  await keys.screenshot('dates-calendar-by-mouse');
  await keys.click(String(today.date));
  await keys.waitForNoDialog();
  expect(await keys.value('From')).toBe(today.shown);
  expect(await listedInvoices(3)).toEqual(await backEndInvoices(today, today));
  expect(all).toHaveLength(3);
  await keys.screenshot('dates-sales-today');
});
