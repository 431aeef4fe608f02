import { useState, type ChangeEvent, type ReactNode } from 'react';
import {
  Alert,
  Box,
  Button,
  Card,
  CardContent,
  Chip,
  FormControlLabel,
  Grid,
  MenuItem,
  Snackbar,
  Stack,
  Switch,
  Tab,
  Tabs,
  TextField,
  ToggleButton,
  ToggleButtonGroup,
  Typography,
  alpha,
} from '@mui/material';
import SaveIcon from '@mui/icons-material/Save';
import LightModeIcon from '@mui/icons-material/LightMode';
import DarkModeIcon from '@mui/icons-material/DarkMode';
import LockIcon from '@mui/icons-material/Lock';
import type { SettingsMap } from '../../api';
import { failureText } from '../../api/failureText';
import { useAppSettings } from '../../contexts/AppSettingsContext';
import { PageTitle } from '../../widgets/PageTitle';
import { applyGstin, changedSettings, switchesFrom, type Switches } from './settingsDraft';
import { gstinTooLong } from '../../lib/textBounds';

const TABS = ['Account', 'GST & Tax', 'Printing', 'Notifications', 'Appearance'];

const toggleLabels = { '& .MuiToggleButton-root': { textTransform: 'none' } };

const MODES = [
  { value: 'retail', label: 'Retail' },
  { value: 'restaurant', label: 'Restaurant' },
  { value: 'service', label: 'Service' },
  { value: 'retail_amc', label: 'Retail+AMC' },
];

function SectionCard({ title, action, children }: { title?: string; action?: ReactNode; children: ReactNode }) {
  return (
    <Card variant="outlined" sx={{ height: '100%', boxShadow: 'none' }}>
      <CardContent>
        {title && (
          <Stack direction="row" alignItems="center" spacing={1} sx={{ mb: 2 }}>
            <Typography variant="subtitle1" color="primary" fontWeight={600}>
              {title}
            </Typography>
            {action}
          </Stack>
        )}
        {children}
      </CardContent>
    </Card>
  );
}

function SwitchRow({
  label,
  caption,
  checked,
  onChange,
}: {
  label: string;
  caption: string;
  checked: boolean;
  onChange: (on: boolean) => void;
}) {
  return (
    <Box sx={{ py: 1 }}>
      <FormControlLabel
        control={<Switch checked={checked} onChange={(e) => onChange(e.target.checked)} />}
        label={<Typography fontWeight={500}>{label}</Typography>}
      />
      <Typography variant="body2" color="text.secondary" sx={{ ml: 6, mt: -0.5 }}>
        {caption}
      </Typography>
    </Box>
  );
}

export function SettingsPage() {
  const { settings, updateSettings } = useAppSettings();
  // The screen edits a copy taken once; only what is changed here is written back.
  const [baseline, setBaseline] = useState<SettingsMap>(() => ({ ...settings }));
  const [draft, setDraft] = useState<SettingsMap>(() => ({ ...settings }));
  const [baselineSwitches, setBaselineSwitches] = useState<Switches>(() => switchesFrom(settings));
  const [switches, setSwitches] = useState<Switches>(() => switchesFrom(settings));
  const [gstinMessage, setGstinMessage] = useState('');
  const [tab, setTab] = useState(0);
  const [saving, setSaving] = useState(false);
  const [savedOpen, setSavedOpen] = useState(false);
  const [saveError, setSaveError] = useState('');

  const value = (key: string) => draft[key] ?? '';
  const text = (key: string) => (e: ChangeEvent<HTMLInputElement>) =>
    setDraft((d) => ({ ...d, [key]: e.target.value }));
  const pick = (key: string) => (_: unknown, v: string | null) => {
    if (v !== null) setDraft((d) => ({ ...d, [key]: v }));
  };
  const flip = (key: keyof Switches) => (on: boolean) => setSwitches((s) => ({ ...s, [key]: on }));

  const onGstin = (e: ChangeEvent<HTMLInputElement>) => {
    const result = applyGstin(draft, e.target.value);
    setDraft(result.draft);
    setGstinMessage(result.message);
  };

  const save = async () => {
    const changes = changedSettings(baseline, draft, baselineSwitches, switches);
    setSaving(true);
    setSaveError('');
    try {
      if (Object.keys(changes).length > 0) await updateSettings(changes);
      setBaseline((b) => ({ ...b, ...changes }));
      setBaselineSwitches(switches);
      setSavedOpen(true);
    } catch (failure) {
      setSaveError(failureText(failure, 'Settings could not be saved.'));
    } finally {
      setSaving(false);
    }
  };

  const stateCode = value('business_state_code');
  // A GSTIN over its length is refused whole, so the settings cannot be saved with it.
  const overLong = switches.gst_enabled && gstinTooLong(value('business_gstin')) !== '';
  const priceIncludesGst = draft.price_includes_gst === 'true' ? 'true' : 'false';
  const roundOff = draft.auto_round_off === 'false' ? 'false' : 'true';
  const theme = draft.theme_mode === 'dark' ? 'dark' : 'light';

  return (
    <Box>
      <Stack direction="row" justifyContent="space-between" alignItems="center" sx={{ mb: 2 }}>
        <PageTitle gutterBottom={false}>Settings</PageTitle>
        <Button variant="contained" startIcon={<SaveIcon />} disabled={saving || overLong} onClick={() => void save()}>
          Save Changes
        </Button>
      </Stack>

      {saveError && (
        <Alert severity="error" onClose={() => setSaveError('')} sx={{ mb: 2 }}>
          {saveError}
        </Alert>
      )}

      <Tabs value={tab} onChange={(_, v: number) => setTab(v)} sx={{ mb: 3, borderBottom: 1, borderColor: 'divider' }}>
        {TABS.map((label) => (
          <Tab key={label} label={label} />
        ))}
      </Tabs>

      {tab === 0 && (
        <Grid container spacing={3}>
          <Grid size={{ xs: 12, md: 6 }}>
            <SectionCard title="Business Info">
              <Stack spacing={2}>
                <TextField label="Business Name" fullWidth value={value('business_name')} onChange={text('business_name')} />
                <TextField
                  label="Address"
                  fullWidth
                  multiline
                  rows={2}
                  value={value('business_address')}
                  onChange={text('business_address')}
                />
                <Stack direction="row" spacing={2}>
                  <TextField label="Phone" fullWidth value={value('business_phone')} onChange={text('business_phone')} />
                  <TextField label="Email" fullWidth value={value('business_email')} onChange={text('business_email')} />
                </Stack>
              </Stack>
            </SectionCard>
          </Grid>
          <Grid size={{ xs: 12, md: 6 }}>
            <SectionCard title="Invoice Settings">
              <Stack spacing={2}>
                <TextField
                  label="Terms & Conditions (printed on invoice)"
                  fullWidth
                  multiline
                  rows={3}
                  placeholder={'Goods once sold will not be taken back.\nSubject to local jurisdiction.'}
                  value={value('invoice_terms')}
                  onChange={text('invoice_terms')}
                />
                <TextField
                  label="Invoice Footer Note"
                  fullWidth
                  placeholder="Thank you for your business!"
                  value={value('invoice_footer_note')}
                  onChange={text('invoice_footer_note')}
                />
              </Stack>
            </SectionCard>
          </Grid>
        </Grid>
      )}

      {tab === 1 && (
        <Stack spacing={3}>
          <SectionCard>
            <SwitchRow
              label="Enable GST"
              caption="Turn on GST tax calculations for billing and invoicing"
              checked={switches.gst_enabled}
              onChange={flip('gst_enabled')}
            />
          </SectionCard>
          {!switches.gst_enabled ? (
            <Alert severity="info">GST is not enabled for this business. Enable GST to configure tax settings.</Alert>
          ) : (
            <Grid container spacing={3}>
              <Grid size={{ xs: 12, md: 6 }}>
                <SectionCard title="GST Configuration">
                  <Stack spacing={2}>
                    <TextField
                      label="GSTIN"
                      fullWidth
                      value={value('business_gstin')}
                      onChange={onGstin}
                      error={gstinTooLong(value('business_gstin')) !== ''}
                      helperText={gstinMessage || `State: ${stateCode || 'Not set'}`}
                      slotProps={{
                        htmlInput: {
                          style: { fontFamily: 'monospace', textTransform: 'uppercase', letterSpacing: 2 },
                        },
                      }}
                    />
                    <TextField
                      label="Tax Reg Number"
                      fullWidth
                      value={value('business_tax_number')}
                      onChange={text('business_tax_number')}
                    />
                  </Stack>
                </SectionCard>
              </Grid>
              <Grid size={{ xs: 12, md: 6 }}>
                <SectionCard title="Tax Settings">
                  <Stack spacing={2.5}>
                    <ToggleButtonGroup
                      exclusive
                      fullWidth
                      size="small"
                      sx={toggleLabels}
                      color="primary"
                      value={priceIncludesGst}
                      onChange={pick('price_includes_gst')}
                    >
                      <ToggleButton value="false">Excl. GST</ToggleButton>
                      <ToggleButton value="true">Incl. GST (MRP)</ToggleButton>
                    </ToggleButtonGroup>
                    <ToggleButtonGroup
                      exclusive
                      fullWidth
                      size="small"
                      sx={toggleLabels}
                      color="primary"
                      value={roundOff}
                      onChange={pick('auto_round_off')}
                    >
                      <ToggleButton value="true">Round Off (nearest rupee)</ToggleButton>
                      <ToggleButton value="false">No Rounding</ToggleButton>
                    </ToggleButtonGroup>
                    <Stack direction="row" spacing={2}>
                      <TextField
                        label="Currency"
                        sx={{ width: 110 }}
                        value={value('currency_symbol')}
                        onChange={text('currency_symbol')}
                      />
                      <TextField
                        label="Default Tax %"
                        type="number"
                        fullWidth
                        value={value('default_tax_rate')}
                        onChange={text('default_tax_rate')}
                      />
                    </Stack>
                  </Stack>
                </SectionCard>
              </Grid>
            </Grid>
          )}
        </Stack>
      )}

      {tab === 2 && (
        <Grid container spacing={3}>
          <Grid size={{ xs: 12, md: 6 }}>
            <SectionCard title="Printer Names">
              <Stack spacing={2}>
                <TextField
                  label="Thermal Printer"
                  fullWidth
                  placeholder="POS-80"
                  value={value('thermal_printer_name')}
                  onChange={text('thermal_printer_name')}
                />
                <TextField
                  label="Bill Printer"
                  fullWidth
                  placeholder="HP LaserJet"
                  value={value('bill_printer_name')}
                  onChange={text('bill_printer_name')}
                />
                {draft.business_mode === 'restaurant' && (
                  <TextField
                    label="KOT Printer"
                    fullWidth
                    value={value('kot_printer_name')}
                    onChange={text('kot_printer_name')}
                  />
                )}
              </Stack>
            </SectionCard>
          </Grid>
          <Grid size={{ xs: 12, md: 6 }}>
            <SectionCard title="Paper Sizes">
              <Stack spacing={2}>
                <TextField
                  select
                  label="Receipt Paper Size"
                  fullWidth
                  value={value('receipt_paper_size')}
                  onChange={text('receipt_paper_size')}
                >
                  <MenuItem value="80mm">80mm</MenuItem>
                  <MenuItem value="58mm">58mm</MenuItem>
                </TextField>
                <TextField
                  select
                  label="Bill Paper Size"
                  fullWidth
                  value={value('bill_paper_size')}
                  onChange={text('bill_paper_size')}
                >
                  <MenuItem value="A4">A4</MenuItem>
                  <MenuItem value="A5">A5</MenuItem>
                </TextField>
              </Stack>
            </SectionCard>
          </Grid>
        </Grid>
      )}

      {tab === 3 && (
        <SectionCard title="Notification Preferences">
          <SwitchRow
            label="Low Stock Alerts"
            caption="Get notified when products fall below their low stock threshold"
            checked={switches.low_stock_alerts}
            onChange={flip('low_stock_alerts')}
          />
          <SwitchRow
            label="Daily Summary"
            caption="Receive a daily summary of sales and orders"
            checked={switches.daily_summary_email}
            onChange={flip('daily_summary_email')}
          />
          <SwitchRow
            label="AMC Expiry Reminders"
            caption="Get reminded when AMC contracts are about to expire"
            checked={switches.amc_expiry_reminders}
            onChange={flip('amc_expiry_reminders')}
          />
        </SectionCard>
      )}

      {tab === 4 && (
        <Grid container spacing={3}>
          <Grid size={{ xs: 12, md: 4 }}>
            <SectionCard title="Theme">
              <ToggleButtonGroup exclusive fullWidth color="primary" sx={toggleLabels} value={theme} onChange={pick('theme_mode')}>
                <ToggleButton value="light">
                  <LightModeIcon fontSize="small" sx={{ mr: 1 }} />
                  Light
                </ToggleButton>
                <ToggleButton value="dark">
                  <DarkModeIcon fontSize="small" sx={{ mr: 1 }} />
                  Dark
                </ToggleButton>
              </ToggleButtonGroup>
            </SectionCard>
          </Grid>
          <Grid size={{ xs: 12, md: 4 }}>
            <SectionCard
              title="Business Mode"
              action={<Chip size="small" color="warning" icon={<LockIcon />} label="Locked" />}
            >
              <Grid container spacing={1.5}>
                {MODES.map((m) => {
                  const current = draft.business_mode === m.value;
                  return (
                    <Grid key={m.value} size={6}>
                      <Box
                        aria-disabled
                        sx={(t) => ({
                          p: 1.5,
                          textAlign: 'center',
                          borderRadius: 1,
                          border: 2,
                          borderColor: current ? 'primary.main' : 'divider',
                          bgcolor: current ? alpha(t.palette.primary.main, 0.08) : 'transparent',
                          fontWeight: current ? 700 : 400,
                          opacity: 0.6,
                          cursor: 'not-allowed',
                          userSelect: 'none',
                        })}
                      >
                        {m.label}
                      </Box>
                    </Grid>
                  );
                })}
              </Grid>
            </SectionCard>
          </Grid>
          <Grid size={{ xs: 12, md: 4 }}>
            <SectionCard title="About">
              <Typography variant="caption" display="block" fontWeight={600} gutterBottom>
                Corvello Desktop v1.0.0
              </Typography>
              <Typography variant="caption" display="block" color="text.secondary">
                Built with a GTK and WebKitGTK desktop shell, React with Material UI, and SQLite.
              </Typography>
            </SectionCard>
          </Grid>
        </Grid>
      )}

      <Snackbar
        open={savedOpen}
        autoHideDuration={3000}
        onClose={() => setSavedOpen(false)}
        anchorOrigin={{ vertical: 'bottom', horizontal: 'center' }}
      >
        <Alert severity="success" variant="filled" onClose={() => setSavedOpen(false)}>
          Settings saved
        </Alert>
      </Snackbar>
    </Box>
  );
}

export default SettingsPage;
