import { useCallback, useEffect, useMemo, useState, type ReactElement } from 'react';
import {
  Box,
  Button,
  Card,
  CardContent,
  Chip,
  Grid,
  Paper,
  Stack,
  ToggleButton,
  ToggleButtonGroup,
  Typography,
  alpha,
} from '@mui/material';
import AppsIcon from '@mui/icons-material/Apps';
import PaymentIcon from '@mui/icons-material/Payment';
import AccountBalanceIcon from '@mui/icons-material/AccountBalance';
import LocalShippingIcon from '@mui/icons-material/LocalShipping';
import ForumIcon from '@mui/icons-material/Forum';
import InsightsIcon from '@mui/icons-material/Insights';
import CheckCircleIcon from '@mui/icons-material/CheckCircle';
import WifiOffIcon from '@mui/icons-material/WifiOff';
import { useTheme } from '@mui/material/styles';
import { api, type AppIntegration } from '../../api';
import { PageTitle } from '../../widgets/PageTitle';
import { SearchField } from '../../widgets/SearchField';
import { categoryColor } from './categoryColors';
import {
  appCount,
  filterApps,
  statusCounts,
  type CategoryFilter,
  type StatusFilter,
} from './appFilters';

const CATEGORY_ICONS: Record<string, ReactElement> = {
  payment: <PaymentIcon />,
  accounting: <AccountBalanceIcon />,
  shipping: <LocalShippingIcon />,
  communication: <ForumIcon />,
  analytics: <InsightsIcon />,
};

const CATEGORIES: { value: CategoryFilter; label: string }[] = [
  { value: 'all', label: 'All' },
  { value: 'payment', label: 'Payment' },
  { value: 'accounting', label: 'Accounting' },
  { value: 'shipping', label: 'Shipping' },
  { value: 'communication', label: 'Communication' },
  { value: 'analytics', label: 'Analytics' },
];

const capitalised = (s: string) => (s ? s[0].toUpperCase() + s.slice(1) : s);

function AppCard({ app, onToggle }: { app: AppIntegration; onToggle: (app: AppIntegration) => void }) {
  const color = categoryColor(app.category, useTheme().palette.mode);
  return (
    <Card variant="outlined" sx={{ height: '100%', display: 'flex', flexDirection: 'column' }} data-testid={`app-${app.id}`}>
      <CardContent sx={{ flexGrow: 1, display: 'flex', flexDirection: 'column', gap: 1.5 }}>
        <Stack direction="row" justifyContent="space-between" alignItems="flex-start">
          <Box
            sx={{
              width: 48,
              height: 48,
              borderRadius: 2,
              display: 'flex',
              alignItems: 'center',
              justifyContent: 'center',
              color,
              bgcolor: alpha(color, 0.12),
            }}
          >
            {CATEGORY_ICONS[app.category] ?? <AppsIcon />}
          </Box>
          {app.is_connected ? (
            <Chip size="small" color="primary" icon={<CheckCircleIcon />} label="Connected" />
          ) : (
            <Chip size="small" variant="outlined" label="Not Connected" />
          )}
        </Stack>
        <Box>
          <Typography variant="subtitle1" fontWeight={600}>
            {app.name}
          </Typography>
          <Typography
            variant="body2"
            color="text.secondary"
            sx={{
              display: '-webkit-box',
              WebkitLineClamp: 2,
              WebkitBoxOrient: 'vertical',
              overflow: 'hidden',
              minHeight: '2.86em',
            }}
          >
            {app.description}
          </Typography>
        </Box>
        <Stack direction="row" justifyContent="space-between" alignItems="center" sx={{ mt: 'auto' }}>
          <Chip
            size="small"
            variant="outlined"
            label={capitalised(app.category)}
            sx={{ color, borderColor: color }}
          />
          {app.is_connected ? (
            <Button size="small" variant="outlined" color="error" onClick={() => onToggle(app)}>
              Disconnect
            </Button>
          ) : (
            <Button size="small" variant="contained" onClick={() => onToggle(app)}>
              Connect
            </Button>
          )}
        </Stack>
      </CardContent>
    </Card>
  );
}

export function AppsPage() {
  const [apps, setApps] = useState<AppIntegration[]>([]);
  const [status, setStatus] = useState<StatusFilter>('all');
  const [category, setCategory] = useState<CategoryFilter>('all');
  const [search, setSearch] = useState('');
  // Checked once when the screen opens.
  const [offline] = useState(() => typeof navigator !== 'undefined' && navigator.onLine === false);

  const load = useCallback(async () => {
    try {
      setApps(await api.apps.getAll());
    } catch {
      setApps([]);
    }
  }, []);

  useEffect(() => {
    void load();
  }, [load]);

  const counts = useMemo(() => statusCounts(apps), [apps]);
  const shown = useMemo(() => filterApps(apps, { status, category, search }), [apps, status, category, search]);

  const toggle = async (app: AppIntegration) => {
    try {
      if (app.is_connected) await api.apps.disconnect(app.id);
      else await api.apps.connect(app.id);
    } catch {
      // the reload below shows the state as stored
    }
    await load();
  };

  return (
    <Box>
      <Stack direction="row" justifyContent="space-between" alignItems="flex-start" sx={{ mb: 3 }}>
        <Box>
          <PageTitle>Apps & Integrations</PageTitle>
          <Typography color="text.secondary">
            Connect third-party services to extend your POS capabilities. {appCount(counts.connected)} connected.
          </Typography>
        </Box>
        {offline && (
          <Chip color="warning" icon={<WifiOffIcon />} label="Offline - Some features unavailable" />
        )}
      </Stack>

      <Paper variant="outlined" sx={{ p: 2, mb: 3 }}>
        <Stack spacing={2}>
          <Stack direction="row" flexWrap="wrap" alignItems="center" gap={2}>
            <ToggleButtonGroup
              sx={{ '& .MuiToggleButton-root': { textTransform: 'none', px: 1.5 } }}
              size="small"
              exclusive
              color="primary"
              value={status}
              onChange={(_, v: StatusFilter | null) => v && setStatus(v)}
              aria-label="Connection status"
            >
              <ToggleButton value="all">All ({counts.all})</ToggleButton>
              <ToggleButton value="connected">Connected ({counts.connected})</ToggleButton>
              <ToggleButton value="not_connected">Not Connected ({counts.not_connected})</ToggleButton>
            </ToggleButtonGroup>
            <Box sx={{ ml: 'auto' }}>
              <SearchField value={search} onChange={setSearch} placeholder="Search apps..." />
            </Box>
          </Stack>
          <ToggleButtonGroup
            sx={{ alignSelf: 'flex-start', '& .MuiToggleButton-root': { textTransform: 'none', px: 1.5 } }}
            size="small"
            exclusive
            color="primary"
            value={category}
            onChange={(_, v: CategoryFilter | null) => v && setCategory(v)}
            aria-label="Category"
          >
            {CATEGORIES.map((c) => (
              <ToggleButton key={c.value} value={c.value}>
                {c.label}
              </ToggleButton>
            ))}
          </ToggleButtonGroup>
        </Stack>
      </Paper>

      {shown.length === 0 ? (
        <Paper variant="outlined" sx={{ py: 8, textAlign: 'center', color: 'text.secondary' }}>
          <AppsIcon sx={{ fontSize: 64, opacity: 0.4, mb: 1 }} />
          <Typography>No apps found matching your criteria</Typography>
        </Paper>
      ) : (
        <Grid container spacing={2}>
          {shown.map((app) => (
            <Grid key={app.id} size={{ xs: 12, sm: 6, md: 4, lg: 3 }}>
              <AppCard app={app} onToggle={toggle} />
            </Grid>
          ))}
        </Grid>
      )}

      <Typography variant="body2" color="text.secondary" sx={{ mt: 2 }}>
        {appCount(shown.length)}
      </Typography>
    </Box>
  );
}

export default AppsPage;
