import { useEffect, useState, type ChangeEvent, type ReactNode } from 'react';
import {
  Alert,
  Avatar,
  Box,
  Button,
  Card,
  CardContent,
  Chip,
  Divider,
  Grid,
  Snackbar,
  Stack,
  TextField,
  Typography,
} from '@mui/material';
import SaveIcon from '@mui/icons-material/Save';
import dayjs from 'dayjs';
import { api } from '../../api';
import { useAuth } from '../../contexts/AuthContext';
import { localDate, localDay } from '../../lib/localTime';
import { PageTitle } from '../../widgets/PageTitle';
import { roleColor } from '../../lib/roleColor';
import { passwordChangeProblem, roleDescription } from './profileChecks';

interface Notice {
  severity: 'success' | 'error';
  text: string;
}

/** The local day of a stored UTC timestamp as "05 Mar 2024", or "-" when unknown. */
function shownDate(value: string | null | undefined): string {
  if (!value) return '-';
  const d = dayjs(localDate(value));
  return d.isValid() ? d.format('DD MMM YYYY') : '-';
}

const initialCapital = (s: string) => (s ? s[0].toUpperCase() + s.slice(1) : s);

function InfoRow({ label, children }: { label: string; children: ReactNode }) {
  return (
    <Stack direction="row" justifyContent="space-between" sx={{ py: 1 }}>
      <Typography color="text.secondary">{label}</Typography>
      <Typography fontWeight={500}>{children}</Typography>
    </Stack>
  );
}

export function ProfilePage() {
  const { user } = useAuth();
  const [fullName, setFullName] = useState(user?.full_name ?? '');
  const [current, setCurrent] = useState('');
  const [next, setNext] = useState('');
  const [confirm, setConfirm] = useState('');
  const [saving, setSaving] = useState(false);
  const [notice, setNotice] = useState<Notice>({ severity: 'success', text: '' });
  const [noticeOpen, setNoticeOpen] = useState(false);
  const show = (severity: Notice['severity'], text: string) => {
    setNotice({ severity, text });
    setNoticeOpen(true);
  };
  const [createdAt, setCreatedAt] = useState<string | null>(null);
  const [updatedAt, setUpdatedAt] = useState<string | null>(null);

  const userId = user?.id;
  useEffect(() => {
    if (userId === undefined) return;
    let cancelled = false;
    api.users
      .getAll()
      .then((all) => {
        if (!cancelled) setCreatedAt(all.find((u) => u.id === userId)?.created_at ?? null);
      })
      .catch(() => {
        // the rows then show "-"
      });
    return () => {
      cancelled = true;
    };
  }, [userId]);

  if (!user) return null;

  const mismatch = confirm !== '' && confirm !== next;
  const field = (setter: (v: string) => void) => (e: ChangeEvent<HTMLInputElement>) => setter(e.target.value);

  const save = async () => {
    const problem = passwordChangeProblem({ current, next, confirm });
    if (problem) {
      show('error', problem);
      return;
    }
    setSaving(true);
    try {
      await api.users.update(user.id, {
        fullName,
        ...(next && current ? { password: next, currentPassword: current } : {}),
      });
      show('success', 'Profile updated successfully');
      setCurrent('');
      setNext('');
      setConfirm('');
      setUpdatedAt(localDay());
    } catch {
      show('error', 'Failed to update profile');
    } finally {
      setSaving(false);
    }
  };

  return (
    <Box>
      <PageTitle>Profile</PageTitle>
      <Typography color="text.secondary" sx={{ mb: 3 }}>
        Manage your account information and change your password.
      </Typography>

      <Grid container spacing={3}>
        <Grid size={{ xs: 12, md: 4 }}>
          <Stack spacing={3}>
            <Card>
              <CardContent sx={{ textAlign: 'center', py: 4 }}>
                <Avatar sx={{ width: 88, height: 88, mx: 'auto', mb: 2, fontSize: 36, bgcolor: 'primary.main' }}>
                  {(user.full_name[0] ?? '?').toUpperCase()}
                </Avatar>
                <Typography variant="h6">{user.full_name}</Typography>
                <Typography color="text.secondary" gutterBottom>
                  @{user.username}
                </Typography>
                <Chip size="small" color={roleColor(user.role)} label={user.role.toUpperCase()} sx={{ mt: 1 }} />
              </CardContent>
            </Card>
            <Card>
              <CardContent>
                <Typography variant="h6" gutterBottom>
                  Account Info
                </Typography>
                <InfoRow label="Role">{initialCapital(user.role)}</InfoRow>
                <Divider />
                <InfoRow label="Created">{shownDate(createdAt)}</InfoRow>
                <Divider />
                <InfoRow label="Last Updated">{shownDate(updatedAt)}</InfoRow>
                <Typography variant="body2" color="text.secondary" sx={{ mt: 2 }}>
                  {roleDescription(user.role)}
                </Typography>
              </CardContent>
            </Card>
          </Stack>
        </Grid>

        <Grid size={{ xs: 12, md: 8 }}>
          <Stack spacing={3}>
            <Card>
              <CardContent>
                <Typography variant="h6" gutterBottom>
                  Edit Profile
                </Typography>
                <Stack spacing={2} sx={{ mt: 2 }}>
                  <TextField label="Full Name" fullWidth value={fullName} onChange={field(setFullName)} />
                  <TextField
                    label="Username"
                    fullWidth
                    disabled
                    value={user.username}
                    helperText="Username cannot be changed"
                  />
                </Stack>
              </CardContent>
            </Card>
            <Card>
              <CardContent>
                <Typography variant="h6">Change Password</Typography>
                <Typography variant="body2" color="text.secondary" sx={{ mb: 2 }}>
                  Leave blank to keep your current password.
                </Typography>
                <Stack spacing={2}>
                  <TextField
                    label="Current Password"
                    type="password"
                    fullWidth
                    autoComplete="current-password"
                    value={current}
                    onChange={field(setCurrent)}
                  />
                  <TextField
                    label="New Password"
                    type="password"
                    fullWidth
                    autoComplete="new-password"
                    value={next}
                    onChange={field(setNext)}
                  />
                  <TextField
                    label="Confirm Password"
                    type="password"
                    fullWidth
                    autoComplete="new-password"
                    value={confirm}
                    onChange={field(setConfirm)}
                    error={mismatch}
                    helperText={mismatch ? 'Passwords do not match' : undefined}
                  />
                </Stack>
              </CardContent>
            </Card>
            <Box sx={{ display: 'flex', justifyContent: 'flex-end' }}>
              <Button variant="contained" startIcon={<SaveIcon />} disabled={saving} onClick={() => void save()}>
                {saving ? 'Saving...' : 'Save Changes'}
              </Button>
            </Box>
          </Stack>
        </Grid>
      </Grid>

      <Snackbar
        open={noticeOpen}
        autoHideDuration={4000}
        onClose={() => setNoticeOpen(false)}
        anchorOrigin={{ vertical: 'bottom', horizontal: 'center' }}
      >
        <Alert severity={notice.severity} variant="filled" onClose={() => setNoticeOpen(false)}>
          {notice.text}
        </Alert>
      </Snackbar>
    </Box>
  );
}

export default ProfilePage;
