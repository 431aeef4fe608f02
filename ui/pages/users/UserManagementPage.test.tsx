import { beforeEach, describe, expect, it, vi } from 'vitest';
import { configure, fireEvent, render, screen, within } from '@testing-library/react';

const mocks = vi.hoisted(() => ({ getAll: vi.fn(), create: vi.fn(), update: vi.fn(), delete: vi.fn() }));
vi.mock('../../api', () => ({ api: { users: mocks } }));

import { UserManagementPage } from './UserManagementPage';

configure({ asyncUtilTimeout: 10_000 });
vi.setConfig({ testTimeout: 60_000 });

const LAST_ADMIN = 'The last active administrator cannot be deactivated or demoted.';
const users = [
  { id: 1, username: 'asha', full_name: 'Asha Rao', role: 'admin', is_active: true, created_at: '2024-05-01 09:00:00' },
  { id: 2, username: 'ravi', full_name: 'Ravi Kumar', role: 'cashier', is_active: true, created_at: '2024-05-02 09:00:00' },
];

beforeEach(() => {
  mocks.getAll.mockResolvedValue(users);
});

async function open() {
  render(<UserManagementPage />);
  await screen.findByText('Asha Rao');
}

describe('UserManagementPage', () => {
  it('shows a refused deactivation and keeps the list', async () => {
    mocks.delete.mockRejectedValue(LAST_ADMIN);
    await open();
    fireEvent.click(screen.getByRole('button', { name: 'Deactivate asha' }));
    const dialog = await screen.findByRole('dialog');
    expect(within(dialog).getByText('Are you sure you want to deactivate "Asha Rao"?')).toBeTruthy();
    fireEvent.click(within(dialog).getByRole('button', { name: 'Deactivate' }));
    await screen.findByText(LAST_ADMIN);
    expect(mocks.delete).toHaveBeenCalledWith(1);
    expect(mocks.getAll).toHaveBeenCalledTimes(1);
  });

  it('keeps the dialog open with the failure text when a create is refused', async () => {
    mocks.create.mockRejectedValue('UNIQUE constraint failed: users.username');
    await open();
    fireEvent.click(screen.getByRole('button', { name: 'Add User' }));
    const dialog = await screen.findByRole('dialog');
    fireEvent.change(within(dialog).getByLabelText(/Full Name/), { target: { value: 'Second Ravi' } });
    fireEvent.change(within(dialog).getByLabelText(/Username/), { target: { value: 'ravi' } });
    fireEvent.change(within(dialog).getByLabelText(/Password/), { target: { value: 'pw' } });
    fireEvent.click(within(dialog).getByRole('button', { name: 'Create' }));
    await within(dialog).findByText('UNIQUE constraint failed: users.username');
    expect(mocks.create).toHaveBeenCalledWith({ username: 'ravi', password: 'pw', full_name: 'Second Ravi', role: 'cashier' });
  });

  it('edits without sending a password when the field is left blank', async () => {
    mocks.update.mockResolvedValue(null);
    await open();
    fireEvent.click(screen.getByRole('button', { name: 'Edit ravi' }));
    const dialog = await screen.findByRole('dialog');
    expect(within(dialog).queryByLabelText(/Username/)).toBeNull();
    fireEvent.change(within(dialog).getByLabelText(/Full Name/), { target: { value: 'Ravi K' } });
    fireEvent.click(within(dialog).getByRole('button', { name: 'Update' }));
    await vi.waitFor(() => expect(mocks.getAll).toHaveBeenCalledTimes(2));
    expect(mocks.update).toHaveBeenCalledWith(2, { fullName: 'Ravi K', role: 'cashier' });
  });
});
