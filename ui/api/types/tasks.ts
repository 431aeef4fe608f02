export interface TaskFilters {
  search?: string | null;
  status?: string | null;
  priority?: string | null;
  assignee_id?: number | null;
}

export interface CreateTask {
  title: string;
  description?: string | null;
  status?: string | null;
  priority?: string | null;
  due_date?: string | null;
  assignee_id?: number | null;
  created_by?: number | null;
  /** Sent by the tasks page beside the ids; the back end reads neither. */
  assignee_name?: string;
  created_by_name?: string;
}

export interface Task {
  id: number;
  title: string;
  description: string;
  status: string;
  priority: string;
  assignee_id: number | null;
  assignee_name: string;
  due_date: string | null;
  created_by: number;
  created_by_name: string;
  created_at: string;
  updated_at: string;
}
