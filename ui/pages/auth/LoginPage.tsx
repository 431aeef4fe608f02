import { useEffect, useState, type FormEvent } from 'react';
import Alert from '@mui/material/Alert';
import Avatar from '@mui/material/Avatar';
import Box from '@mui/material/Box';
import Button from '@mui/material/Button';
import Card from '@mui/material/Card';
import CardContent from '@mui/material/CardContent';
import CircularProgress from '@mui/material/CircularProgress';
import IconButton from '@mui/material/IconButton';
import InputAdornment from '@mui/material/InputAdornment';
import TextField from '@mui/material/TextField';
import Typography from '@mui/material/Typography';
import PointOfSaleIcon from '@mui/icons-material/PointOfSale';
import Visibility from '@mui/icons-material/Visibility';
import VisibilityOff from '@mui/icons-material/VisibilityOff';
import { SESSION_ENDED_MESSAGE, useAuth } from '../../contexts/AuthContext';
import { dropKeysUntilQuiet, releaseKeys } from '../../lib/quietKeys';
import { brandBackground } from '../../widgets/brandBackground';

export function LoginPage() {
  const { login, sessionEnded, signOutNote } = useAuth();
  const [username, setUsername] = useState('');
  const [password, setPassword] = useState('');
  const [showPassword, setShowPassword] = useState(false);
  const [message, setMessage] = useState('');
  const [busy, setBusy] = useState(false);

  // Keys held since a session ended come in again once the keyboard has been quiet here,
  // or at once when the page goes: a cashier who signs in fast may scan straight away.
  useEffect(() => {
    dropKeysUntilQuiet();
    return releaseKeys;
  }, []);

  const submit = async (event: FormEvent) => {
    event.preventDefault();
    if (busy) return;
    if (!username.trim() || !password.trim()) {
      setMessage('Please enter both username and password');
      return;
    }
    setMessage('');
    setBusy(true);
    try {
      // Sent as typed: blanks around a password are part of it.
      const answer = await login(username, password);
      if (!answer.success) setMessage(answer.error || 'Invalid credentials');
    } catch {
      setMessage('Login failed. Please try again.');
    } finally {
      setBusy(false);
    }
  };

  return (
    <Box
      sx={(theme) => ({
        minHeight: '100vh',
        display: 'flex',
        alignItems: 'center',
        justifyContent: 'center',
        p: 2,
        background: brandBackground(theme),
      })}
    >
      <Card sx={{ width: 400, maxWidth: '90%', boxShadow: '0 12px 40px rgba(0, 0, 0, 0.25)' }}>
        <CardContent component="form" noValidate onSubmit={submit} sx={{ p: 4, '&:last-child': { pb: 4 } }}>
          <Box sx={{ display: 'flex', flexDirection: 'column', alignItems: 'center', mb: 3 }}>
            <Avatar sx={{ bgcolor: 'primary.main', width: 56, height: 56, mb: 1.5 }}>
              <PointOfSaleIcon fontSize="large" />
            </Avatar>
            <Typography variant="h5" component="h1" sx={{ fontWeight: 700 }}>
              Corvello
            </Typography>
            <Typography variant="body2" color="text.secondary">
              Sign in to continue
            </Typography>
          </Box>

          {signOutNote && (
            <Alert severity="info" sx={{ mb: 2 }}>
              {signOutNote}
            </Alert>
          )}
          {sessionEnded && (
            <Alert severity="warning" sx={{ mb: 2 }}>
              {SESSION_ENDED_MESSAGE}
            </Alert>
          )}
          {message && (
            <Alert severity="error" sx={{ mb: 2 }}>
              {message}
            </Alert>
          )}

          <TextField
            label="Username"
            value={username}
            onChange={(e) => setUsername(e.target.value)}
            autoFocus
            autoComplete="username"
            fullWidth
            size="medium"
            margin="normal"
          />
          <TextField
            label="Password"
            type={showPassword ? 'text' : 'password'}
            value={password}
            onChange={(e) => setPassword(e.target.value)}
            autoComplete="current-password"
            fullWidth
            size="medium"
            margin="normal"
            slotProps={{
              input: {
                endAdornment: (
                  <InputAdornment position="end">
                    <IconButton
                      aria-label={showPassword ? 'Hide password' : 'Show password'}
                      onClick={() => setShowPassword((s) => !s)}
                      onMouseDown={(e) => e.preventDefault()}
                      edge="end"
                    >
                      {showPassword ? <VisibilityOff /> : <Visibility />}
                    </IconButton>
                  </InputAdornment>
                ),
              },
            }}
          />
          <Button type="submit" variant="contained" size="large" fullWidth disabled={busy} sx={{ mt: 3, height: 48 }}>
            {busy ? <CircularProgress size={24} color="inherit" /> : 'Sign In'}
          </Button>
        </CardContent>
      </Card>
    </Box>
  );
}

export default LoginPage;
