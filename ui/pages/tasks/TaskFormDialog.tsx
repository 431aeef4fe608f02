import { Grid, TextField } from '@mui/material';
import type { User } from '../../api';
import { FormDialog } from '../../widgets/FormDialog';
import { SelectField, recordChoices } from '../../widgets/SelectField';
import { canSaveTask, type TaskForm } from './taskFigures';
import { DateField } from '../../widgets/DateField';

export interface TaskFormDialogProps {
  open: boolean;
  editing: boolean;
  form: TaskForm;
  onChange: (form: TaskForm) => void;
  /** Whether the form holds something other than what it opened with. */
  dirty: boolean;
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
export function TaskFormDialog(props: TaskFormDialogProps) {
  const { open, editing, form, onChange, users, saving, onSave, onClose, dirty } = props;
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
      dirty={dirty}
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
          <SelectField
            label="Priority"
            fullWidth
            choices={PRIORITIES}
            value={form.priority}
            onChange={set('priority')}
          />
        </Grid>
        <Grid size={{ xs: 12, sm: 6 }}>
          <SelectField label="Status" fullWidth choices={STATUSES} value={form.status} onChange={set('status')} />
        </Grid>
        <Grid size={{ xs: 12, sm: 6 }}>
          <SelectField
            label="Assignee"
            fullWidth
            none="Unassigned"
            choices={recordChoices(users, (u) => u.full_name)}
            value={form.assignee_id}
            onChange={set('assignee_id')}
          />
        </Grid>
        <Grid size={{ xs: 12, sm: 6 }}>
          <DateField label="Due Date" fullWidth value={form.due_date} onChange={(due_date) => onChange({ ...form, due_date })} />
        </Grid>
      </Grid>
    </FormDialog>
  );
}

export default TaskFormDialog;
