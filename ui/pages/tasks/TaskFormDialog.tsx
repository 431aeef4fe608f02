import { Grid, MenuItem, TextField } from '@mui/material';
import type { User } from '../../api';
import { FormDialog } from '../../shell/FormDialog';
import { canSaveTask, type TaskForm } from './taskFigures';

export interface TaskFormDialogProps {
  open: boolean;
  editing: boolean;
  form: TaskForm;
  onChange: (form: TaskForm) => void;
  users: User[];
  saving: boolean;
  onSave: () => void;
  onClose: () => void;
}

const PRIORITIES = [
  { value: 'low', label: 'Low' },
  { value: 'medium', label: 'Medium' },
  { value: 'high', label: 'High' },
];

const STATUSES = [
  { value: 'pending', label: 'Pending' },
  { value: 'in-progress', label: 'In Progress' },
  { value: 'completed', label: 'Completed' },
];

/** Add or edit one task; the page owns the values and the save. */
export function TaskFormDialog({ open, editing, form, onChange, users, saving, onSave, onClose }: TaskFormDialogProps) {
  const set = (key: keyof TaskForm) => (e: React.ChangeEvent<HTMLInputElement>) =>
    onChange({ ...form, [key]: e.target.value });

  return (
    <FormDialog
      open={open}
      title={editing ? 'Edit Task' : 'Add Task'}
      maxWidth="sm"
      submitLabel={saving ? 'Saving...' : editing ? 'Update' : 'Create'}
      submitDisabled={saving || !canSaveTask(form)}
      onSubmit={onSave}
      onClose={onClose}
    >
      <Grid container spacing={2} sx={{ pt: 1 }}>
        <Grid size={12}>
          <TextField label="Title" required autoFocus fullWidth value={form.title} onChange={set('title')} />
        </Grid>
        <Grid size={12}>
          <TextField
            label="Description"
            fullWidth
            multiline
            rows={3}
            value={form.description}
            onChange={set('description')}
          />
        </Grid>
        <Grid size={{ xs: 12, sm: 6 }}>
          <TextField select label="Priority" fullWidth value={form.priority} onChange={set('priority')}>
            {PRIORITIES.map((p) => (
              <MenuItem key={p.value} value={p.value}>
                {p.label}
              </MenuItem>
            ))}
          </TextField>
        </Grid>
        <Grid size={{ xs: 12, sm: 6 }}>
          <TextField select label="Status" fullWidth value={form.status} onChange={set('status')}>
            {STATUSES.map((s) => (
              <MenuItem key={s.value} value={s.value}>
                {s.label}
              </MenuItem>
            ))}
          </TextField>
        </Grid>
        <Grid size={{ xs: 12, sm: 6 }}>
          <TextField
            select
            label="Assignee"
            fullWidth
            value={form.assignee_id}
            onChange={set('assignee_id')}
            slotProps={{ select: { displayEmpty: true }, inputLabel: { shrink: true } }}
          >
            <MenuItem value="">Unassigned</MenuItem>
            {users.map((u) => (
              <MenuItem key={u.id} value={String(u.id)}>
                {u.full_name}
              </MenuItem>
            ))}
          </TextField>
        </Grid>
        <Grid size={{ xs: 12, sm: 6 }}>
          <TextField
            label="Due Date"
            type="date"
            fullWidth
            value={form.due_date}
            onChange={set('due_date')}
            slotProps={{ inputLabel: { shrink: true } }}
          />
        </Grid>
      </Grid>
    </FormDialog>
  );
}

export default TaskFormDialog;
