import { fireEvent, render, screen, waitFor, within } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import type { HeldBill } from '../../api';
import { installFakeBackend, type FakeBackend } from '../../testing/fakeBackend';
import { HeldBillsDialog, HeldBillsStrip, useHeldBillDelete } from './HeldBills';

let backend: FakeBackend;
afterEach(() => backend.remove());

const bill = (id: number, label: string, table_id: number | null): HeldBill => ({
  id, label, user_id: 3, table_id, customer_id: null, items_json: '{"items":[]}', discount_amount: 0,
  discount_type: null, notes: null, created_at: '2026-03-14 09:30:00',
});
const counter = { ...bill(1, 'Bill #1', null), items_json: '{"items":[{"product_id":5,"quantity":2}]}' };
const table = bill(2, 'T4', 4);
const QUESTION = 'Delete the order of table T4? Its items are removed and the table is freed.';
const COUNTER_QUESTION = 'Delete the held bill "Bill #1" (1 item)? Its items are removed.';

function mount(remove: (b: HeldBill) => Promise<void>) {
  backend = installFakeBackend({ tables_update_status: () => null });
  const removed = vi.fn(remove);
  function Screen() {
    const { askDelete, deleteViews } = useHeldBillDelete(removed);
    return (
      <>
        <HeldBillsStrip bills={[counter, table]} onOpenList={() => {}} onResume={() => {}} onDelete={askDelete} />
        <HeldBillsDialog open bills={[counter, table]} onClose={() => {}} onResume={() => {}} onDelete={askDelete} />
        {deleteViews}
      </>
    );
  }
  render(<Screen />);
  return { removed };
}

const question = (title: string) => screen.findByRole('dialog', { name: title });

const chipDelete = (label: string) =>
  within(screen.getAllByText(label)[0].closest('.MuiChip-root') as HTMLElement).getByTestId('CancelIcon');

describe('deleting a held bill', { timeout: 20_000 }, () => {
  it.each([
    ['a counter bill from its chip', () => chipDelete('Bill #1'), 'Delete Held Bill', COUNTER_QUESTION, counter],
    ['a counter bill from the list', () => screen.getByRole('button', { name: 'Delete Bill #1' }), 'Delete Held Bill', COUNTER_QUESTION, counter],
    ["a table's order from its chip", () => chipDelete('T4'), 'Delete Table Order', QUESTION, table],
    ["a table's order from the list", () => screen.getByRole('button', { name: 'Delete T4' }), 'Delete Table Order', QUESTION, table],
  ])('asks before %s goes, naming it; cancel keeps it, confirm deletes it and writes no table status', async (_, cross, title, text, which) => {
    const { removed } = mount(async () => {});
    fireEvent.click(cross());
    const asked = await question(title);
    expect(within(asked).getByText(text)).toBeTruthy();
    fireEvent.click(within(asked).getByRole('button', { name: 'Cancel' }));
    await waitFor(() => expect(screen.queryByRole('dialog', { name: title })).toBeNull());
    expect(removed).not.toHaveBeenCalled();

    fireEvent.click(cross());
    fireEvent.click(within(await question(title)).getByRole('button', { name: 'Delete' }));
    await waitFor(() => expect(removed).toHaveBeenCalledWith(which));
    expect(backend.callsOf('tables_update_status')).toEqual([]);
  });

  it('says which bill could not be deleted', async () => {
    mount(async () => {
      throw 'database is locked';
    });
    fireEvent.click(chipDelete('T4'));
    fireEvent.click(within(await question('Delete Table Order')).getByRole('button', { name: 'Delete' }));
    // The open list leaves the bar outside its dialog hidden from roles, so it is found by its text.
    await screen.findByText('The order of table T4 could not be deleted: database is locked');
  });
});
