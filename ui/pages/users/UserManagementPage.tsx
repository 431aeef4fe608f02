import { useCallback, useEffect, useState, type FormEvent } from 'react';
import {
  Alert,
  Box,
  Button,
  Chip,
  Dialog,
  DialogActions,
  DialogContent,
  DialogTitle,
  IconButton,
  Paper,
  Stack,
  Table,
  TableBody,
  TableCell,
  TableContainer,
  TableHead,
  TableRow,
  TextField,
  Tooltip,
  Typography,
} from '@mui/material';
import PersonAddIcon from '@mui/icons-material/PersonAdd';
import EditIcon from '@mui/icons-material/Edit';
import PersonOffIcon from '@mui/icons-material/PersonOff';
import { api, type User } from '../../api';
import { failureText } from '../../api/failureText';
import { localDate } from '../../lib/localTime';
import { ConfirmDialog } from '../../widgets/ConfirmDialog';
import { PageTitle } from '../../widgets/PageTitle';
import { SelectField } from '../../widgets/SelectField';
import { roleColor } from '../../lib/roleColor';
import { useDialogTarget } from '../../widgets/useDialogTarget';
import { formChanged } from '../../widgets/formValues';
import { useDiscardQuestion } from '../../widgets/useDiscardQuestion';
import { usernameTooLong } from '../../lib/username';

const ROLES = [
  { value: 'admin', label: 'Admin' },
  { value: 'manager', label: 'Manager' },
  { value: 'cashier', label: 'Cashier' },
];

interface Draft {
  full_name: string;
  username: string;
  password: string;
  role: string;
}

const emptyDraft: Draft = { full_name: '', username: '', password: '', role: 'cashier' };

interface UserDialogProps {
  editing: User | null;
  open: boolean;
  onClose: () => void;
  onSaved: () => void;
}

function UserDialog({ editing, open, onClose, onSaved }: UserDialogProps) {
  const [draft, setDraft] = useState<Draft>(emptyDraft);
  const [opened, setOpened] = useState<Draft>(emptyDraft);
  const [error, setError] = useState('');
  const [busy, setBusy] = useState(false);

  useEffect(() => {
    if (!open) return;
    setError('');
    const values = editing
      ? { full_name: editing.full_name, username: editing.username, password: '', role: editing.role }
      : emptyDraft;
    setOpened(values);
    setDraft(values);
  }, [open, editing]);

  const set = (key: keyof Draft) => (e: { target: { value: string } }) =>
    setDraft((d) => ({ ...d, [key]: e.target.value }));

  // A new sign-in name over the bound is refused whole, never cut.
  const tooLong = editing ? '' : usernameTooLong(draft.username);

  const save = async (e: FormEvent) => {
    e.preventDefault();
    if (!draft.full_name.trim() || tooLong) return;
    if (!editing && (!draft.username.trim() || !draft.password)) return;
    setBusy(true);
    setError('');
    try {
      if (editing) {
        await api.users.update(editing.id, {
          fullName: draft.full_name,
          role: draft.role,
          ...(draft.password ? { password: draft.password } : {}),
        });
      } else {
        await api.users.create({
          username: draft.username,
          password: draft.password,
          full_name: draft.full_name,
          role: draft.role,
        });
      }
      onSaved();
    } catch (failure) {
      setError(failureText(failure, editing ? 'Could not update the user.' : 'Could not create the user.'));
    } finally {
      setBusy(false);
    }
  };

  const leave = useDiscardQuestion(open, formChanged(opened, draft), onClose);

  return (
    <>
      <Dialog open={open} onClose={leave.onDialogClose} maxWidth="xs" fullWidth>
        <form onSubmit={save} noValidate>
          <DialogTitle>{editing ? 'Edit User' : 'Add User'}</DialogTitle>
          <DialogContent>
            <Stack spacing={2} sx={{ pt: 1 }}>
              {error && <Alert severity="error">{error}</Alert>}
              <TextField label="Full Name" required autoFocus fullWidth value={draft.full_name} onChange={set('full_name')} />
              {!editing && (
                <TextField
                  label="Username"
                  required
                  fullWidth
                  value={draft.username}
                  onChange={set('username')}
                  autoComplete="off"
                  error={tooLong !== ''}
                  helperText={tooLong || undefined}
                />
              )}
              <TextField
                label={editing ? 'New Password (leave blank to keep)' : 'Password'}
                type="password"
                required={!editing}
                fullWidth
                value={draft.password}
                onChange={set('password')}
                autoComplete="new-password"
              />
              <SelectField label="Role" fullWidth choices={ROLES} value={draft.role} onChange={set('role')} />
            </Stack>
          </DialogContent>
          <DialogActions sx={{ px: 3, pb: 2 }}>
            <Button onClick={leave.close}>Cancel</Button>
            <Button type="submit" variant="contained" disabled={busy || tooLong !== ''}>
              {editing ? 'Update' : 'Create'}
            </Button>
          </DialogActions>
        </form>
      </Dialog>
      {leave.question}
    </>
  );
}

export function UserManagementPage() {
  const [users, setUsers] = useState<User[]>([]);
  const userDialog = useDialogTarget<User>();
  const deactivation = useDialogTarget<User>();
  const [error, setError] = useState('');

  const load = useCallback(async () => {
    setUsers(await api.users.getAll());
  }, []);

  useEffect(() => {
    void load();
  }, [load]);

  const saved = () => {
    userDialog.close();
    void load();
  };

  const confirmDeactivate = async () => {
    const user = deactivation.target;
    deactivation.close();
    if (!user) return;
    setError('');
    try {
      await api.users.delete(user.id);
      await load();
    } catch (failure) {
      setError(failureText(failure, `Could not deactivate ${user.full_name}.`));
    }
  };

  return (
    <Box>
      <Stack direction="row" justifyContent="space-between" alignItems="center" sx={{ mb: 3 }}>
        <PageTitle gutterBottom={false}>User Management</PageTitle>
        <Button variant="contained" startIcon={<PersonAddIcon />} onClick={() => userDialog.show(null)}>
          Add User
        </Button>
      </Stack>

      {error && (
        <Alert severity="error" onClose={() => setError('')} sx={{ mb: 2 }}>
          {error}
        </Alert>
      )}

      <TableContainer component={Paper} variant="outlined">
        <Table>
          <TableHead>
            <TableRow>
              <TableCell>Name</TableCell>
              <TableCell>Username</TableCell>
              <TableCell>Role</TableCell>
              <TableCell>Status</TableCell>
              <TableCell>Created</TableCell>
              <TableCell align="center">Actions</TableCell>
            </TableRow>
          </TableHead>
          <TableBody>
            {users.map((u) => (
              <TableRow key={u.id} hover data-testid={`user-row-${u.username}`}>
                <TableCell>
                  <Typography fontWeight={600}>{u.full_name}</Typography>
                </TableCell>
                <TableCell>{u.username}</TableCell>
                <TableCell>
                  <Chip size="small" color={roleColor(u.role)} label={u.role.toUpperCase()} />
                </TableCell>
                <TableCell>
                  <Chip
                    size="small"
                    variant="outlined"
                    color={u.is_active ? 'success' : 'default'}
                    label={u.is_active ? 'Active' : 'Inactive'}
                  />
                </TableCell>
                <TableCell sx={{ whiteSpace: 'nowrap' }}>{localDate(u.created_at)}</TableCell>
                <TableCell align="center" sx={{ whiteSpace: 'nowrap' }}>
                  <Tooltip title="Edit">
                    <IconButton size="small" onClick={() => userDialog.show(u)} aria-label={`Edit ${u.username}`}>
                      <EditIcon fontSize="small" />
                    </IconButton>
                  </Tooltip>
                  <Tooltip title="Deactivate">
                    <span>
                      <IconButton
                        size="small"
                        color="error"
                        disabled={!u.is_active}
                        onClick={() => deactivation.show(u)}
                        aria-label={`Deactivate ${u.username}`}
                      >
                        <PersonOffIcon fontSize="small" />
                      </IconButton>
                    </span>
                  </Tooltip>
                </TableCell>
              </TableRow>
            ))}
          </TableBody>
        </Table>
      </TableContainer>

      <UserDialog editing={userDialog.target} open={userDialog.open} onClose={userDialog.close} onSaved={saved} />

      <ConfirmDialog
        open={deactivation.open}
        title="Deactivate User"
        message={`Are you sure you want to deactivate "${deactivation.target?.full_name ?? ''}"?`}
        confirmLabel="Deactivate"
        confirmColor="error"
        onConfirm={() => void confirmDeactivate()}
        onCancel={deactivation.close}
      />
    </Box>
  );
}

export default UserManagementPage;
