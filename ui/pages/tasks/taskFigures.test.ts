import { afterEach, describe, expect, it, vi } from 'vitest';
import type { SessionUser, Task, User } from '../../api';
import { localDay } from '../../lib/localTime';
import {
  EMPTY_TASK,
  canSaveTask,
  formFromTask,
  isOverdue,
  priorityChip,
  shownTasks,
  statusChip,
  taskCounts,
  taskRecord,
} from './taskFigures';

afterEach(() => {
  vi.unstubAllEnvs();
});

function task(id: number, title: string, extra: Partial<Task> = {}): Task {
  return {
    id,
    title,
    description: '',
    status: 'pending',
    priority: 'medium',
    assignee_id: null,
    assignee_name: '',
    due_date: null,
    created_by: 0,
    created_by_name: '',
    created_at: '2026-12-01 10:00:00',
    updated_at: '2026-12-01 10:00:00',
    ...extra,
  };
}

describe('overdue', () => {
  it.each([
    ['unfinished, due yesterday', 'pending', '2026-12-16', true],
    ['in progress, due yesterday', 'in-progress', '2026-12-16', true],
    ['due today', 'pending', '2026-12-17', false],
    ['completed with a past date', 'completed', '2020-01-01', false],
    ['no due date', 'pending', null, false],
    ['empty due date', 'pending', '', false],
  ])('%s', (_, status, due, expected) => {
    expect(isOverdue({ status: status as string, due_date: due as string | null }, '2026-12-17')).toBe(expected);
  });

  it('follows the local day, not the UTC one', () => {
    // 02:00 on the 18th in India is still the 17th in UTC: a task due on the 17th is late already.
    vi.stubEnv('TZ', 'Asia/Kolkata');
    const istEarlyMorning = new Date('2026-12-17T20:30:00Z');
    expect(isOverdue({ status: 'pending', due_date: '2026-12-17' }, localDay(istEarlyMorning))).toBe(true);
    // 19:00 on the 17th in New York is the 18th in UTC: not late yet.
    vi.stubEnv('TZ', 'America/New_York');
    const nyEvening = new Date('2026-12-18T00:00:00Z');
    expect(isOverdue({ status: 'pending', due_date: '2026-12-17' }, localDay(nyEvening))).toBe(false);
  });
});

describe('counters and filters', () => {
  const tasks = [
    task(1, 'Call the Vendor', { status: 'in-progress', priority: 'high', description: 'about the invoice' }),
    task(2, 'Sweep the floor', { due_date: '2026-12-16', priority: 'low' }),
    task(3, 'File GST return', { status: 'completed', due_date: '2026-12-01', priority: 'high' }),
    task(4, 'Order invoices book', { priority: 'high' }),
  ];

  it('counts the whole list; an overdue task still counts under its status', () => {
    expect(taskCounts(tasks, '2026-12-17')).toEqual({ total: 4, pending: 2, inProgress: 1, completed: 1, overdue: 1 });
    expect(taskCounts([], '2026-12-17')).toEqual({ total: 0, pending: 0, inProgress: 0, completed: 0, overdue: 0 });
  });

  it.each([
    ['nothing chosen', 'all', 'all', '', [1, 2, 3, 4]],
    ['status', 'pending', 'all', '', [2, 4]],
    ['priority', 'all', 'high', '', [1, 3, 4]],
    ['both', 'pending', 'high', '', [4]],
    ['title search ignores case', 'all', 'all', 'VENDOR', [1]],
    ['a word only in a description finds nothing', 'all', 'all', 'about', []],
    ['search keeps the order received', 'all', 'all', 'o', [1, 2, 4]],
  ] as const)('%s', (_, status, priority, search, ids) => {
    expect(shownTasks(tasks, status, priority, search).map((t) => t.id)).toEqual(ids);
  });
});

describe('chips', () => {
  it.each([
    ['high', 'high', 'error'],
    ['medium', 'medium', 'warning'],
    ['low', 'low', 'success'],
    ['odd', 'odd', 'success'],
  ])('priority %s', (value, label, color) => {
    expect(priorityChip(value)).toEqual({ label, color });
  });

  it.each([
    ['pending', 'Pending', 'warning', false],
    ['in-progress', 'In Progress', 'info', false],
    ['completed', 'Completed', 'success', true],
    ['archived', 'Archived', 'success', false],
  ])('status %s', (value, label, color, filled) => {
    expect(statusChip(value)).toEqual({ label, color, filled });
  });
});

describe('the form', () => {
  const users: User[] = [
    { id: 7, username: 'ravi', full_name: 'Ravi Kumar', role: 'cashier', is_active: false, created_at: '' },
  ];
  const me: SessionUser = { id: 1, username: 'asha', full_name: 'Asha Rao', role: 'admin', is_active: true };

  it('needs a title besides spaces, and sends it untrimmed', () => {
    expect(canSaveTask({ ...EMPTY_TASK, title: '   ' })).toBe(false);
    expect(canSaveTask({ ...EMPTY_TASK, title: '  x' })).toBe(true);
    expect(taskRecord({ ...EMPTY_TASK, title: '  x' }, users, me).title).toBe('  x');
  });

  it('sends Unassigned and a cleared date as null, an empty description as ""', () => {
    expect(taskRecord({ ...EMPTY_TASK, title: 'T' }, users, me)).toEqual({
      title: 'T',
      description: '',
      status: 'pending',
      priority: 'medium',
      assignee_id: null,
      assignee_name: '',
      due_date: null,
      created_by: 1,
      created_by_name: 'Asha Rao',
    });
  });

  it('sends the chosen assignee as a number with the name, and round-trips a task', () => {
    const stored = task(3, 'Restock', {
      description: 'aisle 2',
      status: 'in-progress',
      priority: 'high',
      assignee_id: 7,
      assignee_name: 'Ravi Kumar',
      due_date: '2026-12-20',
      created_by: 9,
    });
    const form = formFromTask(stored);
    expect(form).toEqual({
      title: 'Restock',
      description: 'aisle 2',
      status: 'in-progress',
      priority: 'high',
      assignee_id: '7',
      due_date: '2026-12-20',
    });
    expect(taskRecord(form, users, me)).toMatchObject({ assignee_id: 7, assignee_name: 'Ravi Kumar', due_date: '2026-12-20' });
    expect(formFromTask(task(4, 'Bare'))).toEqual({ ...EMPTY_TASK, title: 'Bare' });
  });
});
