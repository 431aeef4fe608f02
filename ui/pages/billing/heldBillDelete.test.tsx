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
const counter = bill(1, 'Bill #1', null);
const table = bill(2, 'T4', 4);
const QUESTION = 'Delete the order of table T4? Its items are removed and the table is freed.';

function mount(remove: (b: HeldBill) => Promise<void>, freeTable: () => unknown = () => null) {
  const order: string[] = [];
  backend = installFakeBackend({
    tables_update_status: () => {
      order.push('free');
      return freeTable();
    },
  });
  const removed = vi.fn(async (b: HeldBill) => {
    order.push(`remove ${b.id}`);
    await remove(b);
  });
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
  return { removed, order };
}

const question = () => screen.findByRole('dialog', { name: 'Delete Table Order' });
const confirmDelete = async () =>
  fireEvent.click(within(await question()).getByRole('button', { name: 'Delete' }));

const chipDelete = (label: string) =>
  within(screen.getAllByText(label)[0].closest('.MuiChip-root') as HTMLElement).getByTestId('CancelIcon');

describe('deleting a held bill', { timeout: 20_000 }, () => {
  it('deletes a counter bill at one click, without asking or touching a table', async () => {
    const { removed } = mount(async () => {});
    fireEvent.click(chipDelete('Bill #1'));
    expect(removed).toHaveBeenCalledWith(counter);
    expect(screen.queryByText(QUESTION)).toBeNull();
    expect(backend.callsOf('tables_update_status')).toEqual([]);
  });

  it.each([
    ['chip', () => chipDelete('T4')],
    ['list', () => screen.getByRole('button', { name: 'Delete T4' })],
  ])("asks before a table's order goes from the %s; cancel keeps it, confirm deletes, then frees", async (_, cross) => {
    const { removed, order } = mount(async () => {});
    fireEvent.click(cross());
    const asked = await question();
    expect(within(asked).getByText(QUESTION)).toBeTruthy();
    fireEvent.click(within(asked).getByRole('button', { name: 'Cancel' }));
    await waitFor(() => expect(screen.queryByRole('dialog', { name: 'Delete Table Order' })).toBeNull());
    expect(removed).not.toHaveBeenCalled();

    fireEvent.click(cross());
    await confirmDelete();
    await waitFor(() => expect(order).toEqual(['remove 2', 'free']));
    expect(backend.callsOf('tables_update_status')).toEqual([{ id: 4, status: 'vacant' }]);
  });

  it('leaves the table alone when the order cannot be deleted, and names a table that could not be freed', async () => {
    mount(async () => {
      throw 'database is locked';
    });
    fireEvent.click(chipDelete('T4'));
    await confirmDelete();
    // The open list leaves the bar outside its dialog hidden from roles, so it is found by its text.
    await screen.findByText('The order of table T4 could not be deleted: database is locked');
    expect(backend.callsOf('tables_update_status')).toEqual([]);
    backend.remove();

    mount(async () => {}, () => {
      throw 'Not allowed';
    });
    fireEvent.click(chipDelete('T4'));
    await confirmDelete();
    await screen.findByText('The order of table T4 was deleted, but the table could not be freed: Not allowed');
  });
});
