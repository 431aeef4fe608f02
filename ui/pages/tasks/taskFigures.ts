// The tasks page's own arithmetic: overdue, counters, filters, chips and the
// form. The page filters and counts the whole list itself.
import type { CreateTask, SessionUser, Task, User } from '../../api';

export type StatusFilter = 'all' | 'pending' | 'in-progress' | 'completed';
export type PriorityFilter = 'all' | 'high' | 'medium' | 'low';

/** Unfinished, dated, and due before today (the local day, year-month-day: compared as text). */
export function isOverdue(task: Pick<Task, 'status' | 'due_date'>, today: string): boolean {
  return task.status !== 'completed' && !!task.due_date && task.due_date < today;
}

export interface TaskCounts {
  total: number;
  pending: number;
  inProgress: number;
  completed: number;
  overdue: number;
}

/** The counters, always over the whole list whatever the filters. */
export function taskCounts(tasks: Task[], today: string): TaskCounts {
  const counts: TaskCounts = { total: tasks.length, pending: 0, inProgress: 0, completed: 0, overdue: 0 };
  for (const t of tasks) {
    if (t.status === 'pending') counts.pending++;
    else if (t.status === 'in-progress') counts.inProgress++;
    else if (t.status === 'completed') counts.completed++;
    if (isOverdue(t, today)) counts.overdue++;
  }
  return counts;
}

/** The rows the table shows, in the order received; the search looks at titles only. */
export function shownTasks(tasks: Task[], status: StatusFilter, priority: PriorityFilter, search: string): Task[] {
  const needle = search.toLowerCase();
  return tasks.filter(
    (t) =>
      (status === 'all' || t.status === status) &&
      (priority === 'all' || t.priority === priority) &&
      (!needle || t.title.toLowerCase().includes(needle)),
  );
}

export type ChipColor = 'error' | 'warning' | 'success' | 'info';

export function priorityChip(priority: string): { label: string; color: ChipColor } {
  if (priority === 'high') return { label: 'high', color: 'error' };
  if (priority === 'medium') return { label: 'medium', color: 'warning' };
  return { label: priority, color: 'success' };
}

export function statusChip(status: string): { label: string; color: ChipColor; filled: boolean } {
  if (status === 'pending') return { label: 'Pending', color: 'warning', filled: false };
  if (status === 'in-progress') return { label: 'In Progress', color: 'info', filled: false };
  return { label: status.charAt(0).toUpperCase() + status.slice(1), color: 'success', filled: status === 'completed' };
}

/** The dialog's values; the assignee is a user id as text, "" for Unassigned. */
export interface TaskForm {
  title: string;
  description: string;
  status: string;
  priority: string;
  assignee_id: string;
  due_date: string;
}

export const EMPTY_TASK: TaskForm = {
  title: '',
  description: '',
  status: 'pending',
  priority: 'medium',
  assignee_id: '',
  due_date: '',
};

export function formFromTask(task: Task): TaskForm {
  return {
    title: task.title,
    description: task.description || '',
    status: task.status,
    priority: task.priority,
    assignee_id: task.assignee_id != null ? String(task.assignee_id) : '',
    due_date: task.due_date || '',
  };
}

export const canSaveTask = (form: TaskForm) => form.title.trim() !== '';

/** What create and update send: the title as typed, the signed-in user as creator. */
export function taskRecord(form: TaskForm, users: User[], me: SessionUser | null): CreateTask {
  const assigneeId = form.assignee_id ? Number(form.assignee_id) : null;
  const assignee = assigneeId === null ? undefined : users.find((u) => u.id === assigneeId);
  return {
    title: form.title,
    description: form.description || '',
    status: form.status,
    priority: form.priority,
    assignee_id: assigneeId,
    assignee_name: assignee?.full_name ?? '',
    due_date: form.due_date || null,
    created_by: me?.id ?? null,
    created_by_name: me?.full_name ?? '',
  };
}
