import { fireEvent, screen, waitFor, within } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { Task } from '../../api';
import { installFakeBackend, type FakeBackend } from '../../testing/fakeBackend';
import { renderScreen } from '../../testing/renderScreen';
import { TasksPage } from './TasksPage';

const manager = { id: 7, username: 'meera', full_name: 'Meera Iyer', role: 'manager', is_active: true };

const stored: Task = {
  id: 3,
  title: 'Restock rice',
  description: '',
  status: 'pending',
  priority: 'high',
  assignee_id: 9,
  assignee_name: 'Ravi Kumar',
  due_date: null,
  created_by: 7,
  created_by_name: 'Meera Iyer',
  created_at: '2026-12-01 10:00:00',
  updated_at: '2026-12-01 10:00:00',
};

let backend: FakeBackend;

beforeEach(() => {
  sessionStorage.setItem('pos_token', 'tok');
  backend = installFakeBackend({
    settings_get_all: () => ({ setup_completed: 'true' }),
    auth_get_session: ({ token }) => ({ success: true, user: manager, token, error: null }),
    tasks_get_all: () => [stored],
    users_get_all: () => [],
    tasks_delete: () => null,
  });
});

afterEach(() => {
  backend.remove();
  sessionStorage.clear();
  vi.restoreAllMocks();
});

function renderPage() {
  renderScreen(<TasksPage />);
}

// Dialogs and selects render slowly on a busy machine.
describe('TasksPage', { timeout: 20_000 }, () => {
  it('keeps the dialog and its values when a save fails, and says why in an alert', async () => {
    backend.set('tasks_create', () => {
      throw 'FOREIGN KEY constraint failed';
    });
    const alert = vi.spyOn(window, 'alert').mockImplementation(() => {});
    renderPage();
    await screen.findByText('Restock rice');
    fireEvent.click(screen.getByRole('button', { name: 'Add Task' }));
    const dialog = screen.getByRole('dialog');
    fireEvent.change(within(dialog).getByLabelText(/^Title/), { target: { value: '  Sweep' } });
    fireEvent.click(within(dialog).getByRole('button', { name: 'Create' }));

    await waitFor(() => expect(alert).toHaveBeenCalledWith('Error: FOREIGN KEY constraint failed'));
    expect(backend.callsOf('tasks_create')[0].data).toMatchObject({
      title: '  Sweep',
      description: '',
      assignee_id: null,
      due_date: null,
      created_by: 7,
      created_by_name: 'Meera Iyer',
    });
    expect(screen.getByRole('dialog')).toBeTruthy();
    expect((within(dialog).getByLabelText(/^Title/) as HTMLInputElement).value).toBe('  Sweep');
    expect(within(dialog).getByRole('button', { name: 'Create' })).toHaveProperty('disabled', false);
    expect(backend.callsOf('tasks_get_all')).toHaveLength(1);
  });

  it('offers only Unassigned when the users cannot be loaded, and still names a stored assignee', async () => {
    backend.set('users_get_all', () => {
      throw 'Not allowed';
    });
    renderPage();
    await screen.findByText('Ravi Kumar');
    fireEvent.click(screen.getByRole('button', { name: 'Add Task' }));
    fireEvent.mouseDown(within(screen.getByRole('dialog')).getByLabelText('Assignee'));
    const options = within(screen.getByRole('listbox')).getAllByRole('option');
    expect(options.map((o) => o.textContent)).toEqual(['Unassigned']);
  });

  it('deletes after the question and loads the list again', async () => {
    renderPage();
    await screen.findByText('Restock rice');
    fireEvent.click(screen.getByRole('button', { name: 'Delete Restock rice' }));
    screen.getByText('Are you sure you want to delete "Restock rice"?');
    backend.set('tasks_get_all', () => []);
    fireEvent.click(within(screen.getByRole('dialog')).getByRole('button', { name: 'Delete' }));
    await screen.findByText('No tasks found');
    expect(backend.callsOf('tasks_delete')).toEqual([{ id: 3 }]);
    screen.getByText('0 tasks');
  });
});
