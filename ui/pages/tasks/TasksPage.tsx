import { useCallback, useEffect, useMemo, useState } from 'react';
import {
  Box,
  Button,
  Chip,
  Stack,
  TableCell,
  TableRow,
  ToggleButton,
  ToggleButtonGroup,
  Typography,
} from '@mui/material';
import { alpha } from '@mui/material/styles';
import AddIcon from '@mui/icons-material/Add';
import AssignmentOutlinedIcon from '@mui/icons-material/AssignmentOutlined';
import CheckCircleOutlineIcon from '@mui/icons-material/CheckCircleOutline';
import HourglassEmptyIcon from '@mui/icons-material/HourglassEmpty';
import PlayCircleOutlineIcon from '@mui/icons-material/PlayCircleOutline';
import WarningAmberIcon from '@mui/icons-material/WarningAmber';
import { api, type Task, type User } from '../../api';
import { useAuth } from '../../contexts/AuthContext';
import { DeleteConfirmation } from '../../widgets/DeleteConfirmation';
import { EditDeleteButtons } from '../../widgets/EditDeleteButtons';
import { PageTitle } from '../../widgets/PageTitle';
import { EmptyTableRow, OutlinedTable, RowCount } from '../../widgets/TableParts';
import { useConfirmedDelete } from '../../widgets/useConfirmedDelete';
import { useDialogTarget } from '../../widgets/useDialogTarget';
import { useNewestOnly } from '../../widgets/useNewestOnly';
import { useRecordForm } from '../../widgets/useRecordForm';
import { localDay } from '../../lib/localTime';
import { FigureCard } from '../../widgets/FigureCard';
import { InstantSearchField } from '../../widgets/SearchField';
import { TaskFormDialog } from './TaskFormDialog';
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
  type PriorityFilter,
  type StatusFilter,
} from './taskFigures';

const COLUMNS = 7;

export function TasksPage() {
  const { user } = useAuth();
  const [tasks, setTasks] = useState<Task[]>([]);
  const [users, setUsers] = useState<User[]>([]);
  const [statusFilter, setStatusFilter] = useState<StatusFilter>('all');
  const [priorityFilter, setPriorityFilter] = useState<PriorityFilter>('all');
  const [search, setSearch] = useState('');
  const dialog = useDialogTarget<Task>();
  const newest = useNewestOnly();

  // A failed load shows an empty list and no message.
  const loadTasks = useCallback(() => {
    newest(api.tasks.getAll().catch((): Task[] => []), setTasks);
  }, [newest]);

  useEffect(() => {
    loadTasks();
    api.users
      .getAll()
      .then(setUsers)
      .catch(() => setUsers([]));
  }, [loadTasks]);

  const removal = useConfirmedDelete<Task>((id) => api.tasks.delete(id), loadTasks, 'The task could not be deleted.');

  const today = localDay();
  const counts = useMemo(() => taskCounts(tasks, today), [tasks, today]);
  const rows = useMemo(
    () => shownTasks(tasks, statusFilter, priorityFilter, search),
    [tasks, statusFilter, priorityFilter, search],
  );

  const { form, setForm, saving, save, dirty } = useRecordForm({
    open: dialog.open,
    editing: dialog.target,
    blank: EMPTY_TASK,
    fromRow: formFromTask,
    canSave: canSaveTask,
    toRecord: (f) => taskRecord(f, users, user),
    create: (record) => api.tasks.create(record),
    update: (id, record) => api.tasks.update(id, record),
    failure: 'The task could not be saved.',
    onSaved: loadTasks,
    onClose: dialog.close,
  });

  const cards = [
    { label: 'Total Tasks', value: counts.total, color: '#1565C0', icon: <AssignmentOutlinedIcon /> },
    { label: 'Pending', value: counts.pending, color: '#E65100', icon: <HourglassEmptyIcon /> },
    { label: 'In Progress', value: counts.inProgress, color: '#1976D2', icon: <PlayCircleOutlineIcon /> },
    { label: 'Completed', value: counts.completed, color: '#2E7D32', icon: <CheckCircleOutlineIcon /> },
    { label: 'Overdue', value: counts.overdue, color: '#C62828', icon: <WarningAmberIcon /> },
  ];

  const statusOptions: { value: StatusFilter; label: string; count: number }[] = [
    { value: 'all', label: 'All', count: counts.total },
    { value: 'pending', label: 'Pending', count: counts.pending },
    { value: 'in-progress', label: 'In Progress', count: counts.inProgress },
    { value: 'completed', label: 'Completed', count: counts.completed },
  ];

  const priorityOptions: { value: PriorityFilter; label: string }[] = [
    { value: 'all', label: 'All Priority' },
    { value: 'high', label: 'High' },
    { value: 'medium', label: 'Medium' },
    { value: 'low', label: 'Low' },
  ];

  return (
    <Box>
      <PageTitle>Tasks</PageTitle>

      <Box
        sx={{
          display: 'grid',
          gridTemplateColumns: { xs: 'repeat(2, minmax(0, 1fr))', sm: 'repeat(5, minmax(0, 1fr))' },
          gap: 2,
          mb: 3,
        }}
      >
        {cards.map((c) => (
          <FigureCard key={c.label} label={c.label} value={c.value} color={c.color} icon={c.icon} />
        ))}
      </Box>

      <Stack direction="row" spacing={2} useFlexGap flexWrap="wrap" alignItems="center" mb={2}>
        <ToggleButtonGroup
          size="small"
          exclusive
          value={statusFilter}
          onChange={(_, value: StatusFilter | null) => value && setStatusFilter(value)}
          aria-label="Status filter"
        >
          {statusOptions.map((o) => (
            <ToggleButton key={o.value} value={o.value} sx={{ textTransform: 'none', px: 1.5 }}>
              {`${o.label} (${o.count})`}
            </ToggleButton>
          ))}
        </ToggleButtonGroup>
        <ToggleButtonGroup
          size="small"
          exclusive
          value={priorityFilter}
          onChange={(_, value: PriorityFilter | null) => value && setPriorityFilter(value)}
          aria-label="Priority filter"
        >
          {priorityOptions.map((o) => (
            <ToggleButton key={o.value} value={o.value} sx={{ textTransform: 'none', px: 1.5 }}>
              {o.label}
            </ToggleButton>
          ))}
        </ToggleButtonGroup>
        <InstantSearchField value={search} onChange={setSearch} placeholder="Search tasks..." width={240} />
        <Button variant="contained" startIcon={<AddIcon />} onClick={() => dialog.show(null)} sx={{ ml: 'auto' }}>
          Add Task
        </Button>
      </Stack>

      <OutlinedTable
        columns={[
          'Title',
          'Priority',
          'Status',
          'Assignee',
          'Due Date',
          'Created By',
          { label: 'Actions', align: 'center' },
        ]}
      >
        {rows.map((t) => {
          const overdue = isOverdue(t, today);
          const priority = priorityChip(t.priority);
          const status = statusChip(t.status);
          return (
            <TableRow
              key={t.id}
              hover
              data-testid={`task-row-${t.id}`}
              sx={
                overdue
                  ? (theme) => ({
                      backgroundColor: alpha(theme.palette.error.main, 0.08),
                      '& > td': { color: 'error.main' },
                    })
                  : undefined
              }
            >
              <TableCell sx={{ minWidth: 180 }}>
                <Typography variant="body2" fontWeight={500} color="inherit">
                  {t.title}
                </Typography>
                {t.description && (
                  <Typography
                    variant="caption"
                    component="div"
                    color={overdue ? 'inherit' : 'text.secondary'}
                    noWrap
                    title={t.description}
                    sx={{ maxWidth: 300 }}
                  >
                    {t.description}
                  </Typography>
                )}
              </TableCell>
              <TableCell>
                <Chip size="small" variant="outlined" color={priority.color} label={priority.label} />
              </TableCell>
              <TableCell>
                <Chip
                  size="small"
                  variant={status.filled ? 'filled' : 'outlined'}
                  color={status.color}
                  label={status.label}
                />
              </TableCell>
              <TableCell>{t.assignee_name || '—'}</TableCell>
              <TableCell sx={{ whiteSpace: 'nowrap' }}>
                {t.due_date ? (
                  overdue ? (
                    <>
                      <Typography variant="body2" color="error" fontWeight={700}>
                        {t.due_date}
                      </Typography>
                      <Typography variant="caption" color="error" fontWeight={700} component="div">
                        Overdue
                      </Typography>
                    </>
                  ) : (
                    t.due_date
                  )
                ) : (
                  '—'
                )}
              </TableCell>
              <TableCell>{t.created_by_name || '—'}</TableCell>
              <TableCell align="center" sx={{ whiteSpace: 'nowrap' }}>
                <EditDeleteButtons name={t.title} onEdit={() => dialog.show(t)} onDelete={() => removal.ask(t)} />
              </TableCell>
            </TableRow>
          );
        })}
        {rows.length === 0 && (
          <EmptyTableRow colSpan={COLUMNS} icon={<AssignmentOutlinedIcon sx={{ fontSize: 56, opacity: 0.5 }} />}>
            No tasks found
          </EmptyTableRow>
        )}
      </OutlinedTable>
      <RowCount count={rows.length} one="task" many="tasks" />

      <TaskFormDialog
        open={dialog.open}
        editing={dialog.target !== null}
        form={form}
        onChange={setForm}
        dirty={dirty}
        users={users}
        saving={saving}
        onSave={() => void save()}
        onClose={dialog.close}
      />

      <DeleteConfirmation
        removal={removal}
        title="Delete Task"
        message={`Are you sure you want to delete "${removal.target?.title ?? ''}"?`}
      />
    </Box>
  );
}

export default TasksPage;
