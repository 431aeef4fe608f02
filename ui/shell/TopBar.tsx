import { useEffect, useState, type MouseEvent } from 'react';
import AppBar from '@mui/material/AppBar';
import Avatar from '@mui/material/Avatar';
import Box from '@mui/material/Box';
import Chip from '@mui/material/Chip';
import Divider from '@mui/material/Divider';
import IconButton from '@mui/material/IconButton';
import ListItemIcon from '@mui/material/ListItemIcon';
import Menu from '@mui/material/Menu';
import MenuItem, { type MenuItemProps } from '@mui/material/MenuItem';
import Toolbar from '@mui/material/Toolbar';
import Tooltip from '@mui/material/Tooltip';
import Typography from '@mui/material/Typography';
import AccessTimeIcon from '@mui/icons-material/AccessTime';
import AccountCircleIcon from '@mui/icons-material/AccountCircle';
import Brightness4Icon from '@mui/icons-material/Brightness4';
import Brightness7Icon from '@mui/icons-material/Brightness7';
import LogoutIcon from '@mui/icons-material/Logout';
import PersonIcon from '@mui/icons-material/Person';
import { useNavigate } from 'react-router-dom';
import { failureText } from '../api/failureText';
import { useAuth } from '../contexts/AuthContext';
import { useAppSettings } from '../contexts/AppSettingsContext';
import { formatClockDate, formatClockTime } from '../lib/clock';
import { roleColor } from '../lib/roleColor';
import { ErrorSnackbar } from '../widgets/ErrorSnackbar';

export function nextThemeMode(current: string | undefined): string {
  return current === 'light' ? 'dark' : 'light';
}

// The time changes every second: in a box of its own size that WebKit lays out
// alone, its tick repaints the time, not the window. Eleven monospace characters,
// and a little room for the letter spacing.
const TIME_SX = { fontFamily: "'Roboto Mono', monospace", width: '11.5ch', height: 20, contain: 'strict' } as const;

function Clock() {
  const [now, setNow] = useState(() => new Date());
  useEffect(() => {
    const timer = setInterval(() => setNow(new Date()), 1000);
    return () => clearInterval(timer);
  }, []);
  return (
    <>
      <Box sx={{ display: 'flex', alignItems: 'center', gap: 0.5 }}>
        <AccessTimeIcon fontSize="small" color="action" />
        <Typography variant="body2" color="text.secondary" sx={TIME_SX}>
          {formatClockTime(now)}
        </Typography>
      </Box>
      <Typography variant="body2" color="text.secondary">
        {formatClockDate(now)}
      </Typography>
    </>
  );
}

// Only the open menu follows the router, so the bar is not drawn again on every change of page.
// The menu hands its first entry the focus props, which pass through to the item.
function ProfileEntry({ onChosen, ...item }: MenuItemProps & { onChosen: () => void }) {
  const navigate = useNavigate();
  return (
    <MenuItem
      {...item}
      onClick={() => {
        onChosen();
        navigate('/profile');
      }}
    >
      <ListItemIcon>
        <AccountCircleIcon fontSize="small" />
      </ListItemIcon>
      Profile
    </MenuItem>
  );
}

export function TopBar() {
  const { settings, updateSetting } = useAppSettings();
  const { user, logout } = useAuth();
  const [menuAnchor, setMenuAnchor] = useState<HTMLElement | null>(null);
  const [signOutFailure, setSignOutFailure] = useState<string | null>(null);
  const themeMode = settings.theme_mode;

  const toggleTheme = () => {
    // Not awaited: a failed write keeps the old theme and reaches the error recorder.
    void updateSetting('theme_mode', nextThemeMode(themeMode));
  };

  const closeMenu = () => setMenuAnchor(null);

  const signOut = () => {
    setMenuAnchor(null);
    logout().catch((failure: unknown) => setSignOutFailure(failureText(failure, 'Sign-out failed')));
  };

  return (
    <AppBar
      position="static"
      elevation={0}
      color="inherit"
      sx={{ bgcolor: 'background.paper', borderBottom: 1, borderColor: 'divider', borderRadius: 0 }}
    >
      <Toolbar sx={{ minHeight: { xs: 56, sm: 56 }, gap: 0 }}>
        <Typography variant="subtitle1" noWrap color="text.primary" sx={{ fontWeight: 600, mr: 2, minWidth: 0 }}>
          {settings.business_name}
        </Typography>
        <Chip
          size="small"
          variant="outlined"
          color="primary"
          label={settings.business_mode === 'restaurant' ? 'Restaurant' : 'Retail'}
          sx={{ mr: 1, flexShrink: 0 }}
        />
        <Box sx={{ flexGrow: 1 }} />
        <Box sx={{ display: 'flex', alignItems: 'center', gap: 2, flexShrink: 0, pl: 1 }}>
          <Clock />
          <Tooltip title={themeMode === 'dark' ? 'Light theme' : 'Dark theme'}>
            <IconButton size="small" onClick={toggleTheme} aria-label="Toggle theme">
              {themeMode === 'dark' ? <Brightness7Icon /> : <Brightness4Icon />}
            </IconButton>
          </Tooltip>
          {user && (
            <>
              <Chip size="small" color={roleColor(user.role)} label={user.role.toUpperCase()} />
              <IconButton
                size="small"
                onClick={(event: MouseEvent<HTMLElement>) => setMenuAnchor(event.currentTarget)}
                aria-label="Profile menu"
                aria-haspopup="menu"
              >
                <Avatar sx={{ width: 32, height: 32, bgcolor: 'primary.main', fontSize: '0.875rem' }}>
                  {user.full_name.charAt(0).toUpperCase()}
                </Avatar>
              </IconButton>
              <Menu
                anchorEl={menuAnchor}
                open={menuAnchor !== null}
                onClose={closeMenu}
                anchorOrigin={{ vertical: 'bottom', horizontal: 'right' }}
                transformOrigin={{ vertical: 'top', horizontal: 'right' }}
                slotProps={{ paper: { sx: { minWidth: 220, mt: 1 } } }}
              >
                <MenuItem disabled sx={{ '&.Mui-disabled': { opacity: 1 } }}>
                  <ListItemIcon>
                    <PersonIcon fontSize="small" />
                  </ListItemIcon>
                  <Box>
                    <Typography variant="body2" sx={{ fontWeight: 600 }}>
                      {user.full_name}
                    </Typography>
                    <Typography variant="caption" color="text.secondary">
                      {user.username}
                    </Typography>
                  </Box>
                </MenuItem>
                <Divider />
                <ProfileEntry onChosen={closeMenu} />
                <MenuItem onClick={signOut}>
                  <ListItemIcon>
                    <LogoutIcon fontSize="small" />
                  </ListItemIcon>
                  Logout
                </MenuItem>
              </Menu>
            </>
          )}
        </Box>
      </Toolbar>
      <ErrorSnackbar message={signOutFailure} onClose={() => setSignOutFailure(null)} />
    </AppBar>
  );
}

export default TopBar;
