import { useEffect, useRef, useState, type ReactNode } from 'react';
import Alert from '@mui/material/Alert';
import Avatar from '@mui/material/Avatar';
import Box from '@mui/material/Box';
import Button from '@mui/material/Button';
import Card from '@mui/material/Card';
import CardContent from '@mui/material/CardContent';
import Checkbox from '@mui/material/Checkbox';
import CircularProgress from '@mui/material/CircularProgress';
import Step from '@mui/material/Step';
import StepLabel from '@mui/material/StepLabel';
import Stepper from '@mui/material/Stepper';
import Typography from '@mui/material/Typography';
import PointOfSaleIcon from '@mui/icons-material/PointOfSale';
import { api } from '../../api';
import { failureText } from '../../api/failureText';
import { useAppSettings } from '../../contexts/AppSettingsContext';
import { brandBackground } from '../../widgets/brandBackground';
import { AdminStep, BusinessDetailsStep, BusinessTypeStep, GstStep, SummaryList, onEnter } from './steps';
import {
  buildSummary,
  initialWizard,
  overBoundIn,
  provisionArgs,
  settingsToSave,
  signInForSetup,
  signOutOfSetup,
  stepProblem,
  stepsFor,
  type StepKey,
  type WizardInputs,
} from './wizard';

const STEP_LABELS: Record<StepKey, string> = {
  mode: 'Business Type',
  details: 'Business Details',
  gst: 'GST Registration',
  admin: 'Administrator',
  done: 'Done',
};

export function SetupWizard() {
  const { settings, updateSettings, updateSetting } = useAppSettings();
  const [inputs, setInputs] = useState<WizardInputs>(initialWizard);
  const [needsAdmin, setNeedsAdmin] = useState(true);
  const [active, setActive] = useState<StepKey>('mode');
  const [warning, setWarning] = useState('');
  // What Enter found missing in the shown step; any change of input or step clears it.
  const [missing, setMissing] = useState('');
  const [busy, setBusy] = useState(false);
  const provisioned = useRef(false);

  const steps = stepsFor(needsAdmin);
  const index = steps.indexOf(active);

  const change = (patch: Partial<WizardInputs>) => {
    setMissing('');
    setInputs((current) => ({ ...current, ...patch }));
  };

  useEffect(() => {
    let cancelled = false;
    api.setup
      .hasUsers()
      .then((has) => {
        if (!cancelled && has === true) setNeedsAdmin(false);
      })
      .catch(() => {
        // no answer: keep the account step
      });
    return () => {
      cancelled = true;
    };
  }, []);

  // Stored business details fill the inputs the user has not typed into yet.
  const { business_name, business_phone, business_address } = settings;
  useEffect(() => {
    setInputs((current) => ({
      ...current,
      businessName: current.businessName || business_name || '',
      phone: current.phone || business_phone || '',
      address: current.address || business_address || '',
    }));
  }, [business_name, business_phone, business_address]);

  // The account step went away while it was shown.
  useEffect(() => {
    if (index === -1) setActive('done');
  }, [index]);

  const go = (offset: number) => {
    const next = steps[index + offset];
    setMissing('');
    if (next) setActive(next);
  };

  const getStarted = async () => {
    if (busy) return;
    setBusy(true);
    setWarning('');
    const sequence: [() => Promise<unknown>, string][] = [];
    if (needsAdmin) {
      // A retry after a later step failed finds the account made already.
      if (!provisioned.current)
        sequence.push([
          async () => {
            await api.setup.provision(...provisionArgs(inputs));
            provisioned.current = true;
          },
          'Setup could not be completed.',
        ]);
      sequence.push([() => signInForSetup(inputs), 'Setup could not be completed.']);
    }
    sequence.push([() => updateSettings(settingsToSave(inputs)), 'The settings could not be saved.']);
    if (inputs.loadSampleData) sequence.push([() => api.setup.loadSampleData(), 'Sample data could not be loaded.']);
    // Last: this switches the window from the wizard to the sign-in page.
    sequence.push([() => updateSetting('setup_completed', 'true'), 'Setup could not be completed.']);
    if (needsAdmin) sequence.push([() => signOutOfSetup(), 'Setup could not be completed.']);
    try {
      for (const [step, fallback] of sequence) {
        try {
          await step();
        } catch (error) {
          setWarning(failureText(error, fallback));
          return;
        }
      }
    } finally {
      setBusy(false);
    }
  };

  // Enter in a step's last field. `patch` is what that same key chose, not yet in `inputs`.
  const advance = (patch: Partial<WizardInputs> = {}) => {
    const problem = stepProblem(active, { ...inputs, ...patch });
    if (problem) setMissing(problem);
    else if (active === 'done') void getStarted();
    else go(1);
  };

  let body: ReactNode;
  switch (active) {
    case 'mode':
      body = (
        <BusinessTypeStep
          mode={inputs.businessMode}
          onChange={(businessMode) => change({ businessMode })}
          onAdvance={advance}
        />
      );
      break;
    case 'details':
      body = <BusinessDetailsStep inputs={inputs} onChange={change} onAdvance={advance} />;
      break;
    case 'gst':
      body = <GstStep inputs={inputs} onChange={change} onAdvance={advance} />;
      break;
    case 'admin':
      body = <AdminStep inputs={inputs} onChange={change} onAdvance={advance} />;
      break;
    case 'done':
      body = (
        <Box>
          <Typography variant="h6" gutterBottom>
            You're all set!
          </Typography>
          <SummaryList rows={buildSummary(inputs)} />
          <Box sx={{ display: 'flex', alignItems: 'flex-start', mt: 2 }}>
            <Checkbox
              id="load-sample-data"
              checked={inputs.loadSampleData}
              onChange={(e) => change({ loadSampleData: e.target.checked })}
              onKeyDown={onEnter(() => advance())}
              autoFocus
              sx={{ mt: -1, ml: -1 }}
            />
            <Box component="label" htmlFor="load-sample-data" sx={{ cursor: 'pointer' }}>
              <Typography variant="body1">Load sample products and customers</Typography>
              <Typography variant="body2" color="text.secondary">
                For trying the app out. Leave this off for a real business.
              </Typography>
            </Box>
          </Box>
          {warning && (
            <Alert severity="warning" sx={{ mt: 2 }}>
              {warning}
            </Alert>
          )}
        </Box>
      );
      break;
  }

  const nextDisabled = (active === 'gst' && inputs.gstRegistered === null) || overBoundIn(active, inputs) !== '';

  return (
    <Box
      sx={(theme) => ({
        minHeight: '100vh',
        display: 'flex',
        alignItems: 'center',
        justifyContent: 'center',
        py: 3,
        px: 2,
        background: brandBackground(theme),
      })}
    >
      <Card sx={{ width: 640, maxWidth: '95%', boxShadow: '0 12px 40px rgba(0, 0, 0, 0.25)' }}>
        <CardContent sx={{ p: { xs: 3, sm: 4 }, '&:last-child': { pb: { xs: 3, sm: 4 } } }}>
          <Box sx={{ display: 'flex', flexDirection: 'column', alignItems: 'center', mb: 2.5 }}>
            <Avatar sx={{ bgcolor: 'primary.main', width: 48, height: 48, mb: 1 }}>
              <PointOfSaleIcon />
            </Avatar>
            <Typography variant="h5" component="h1" sx={{ fontWeight: 700 }}>
              Welcome to Corvello
            </Typography>
            <Typography variant="body2" color="text.secondary">
              Let's set up your business
            </Typography>
          </Box>

          <Stepper activeStep={index} alternativeLabel sx={{ mb: 3 }}>
            {steps.map((key) => (
              <Step key={key}>
                <StepLabel>{STEP_LABELS[key]}</StepLabel>
              </Step>
            ))}
          </Stepper>

          <Box sx={{ minHeight: 260 }}>{body}</Box>
          {missing && (
            <Alert severity="warning" sx={{ mt: 2 }}>
              {missing}
            </Alert>
          )}

          <Box sx={{ display: 'flex', justifyContent: 'space-between', mt: 3 }}>
            {index > 0 ? (
              <Button variant="text" onClick={() => go(-1)} disabled={busy}>
                Back
              </Button>
            ) : (
              <span />
            )}
            {active === 'done' ? (
              <Button variant="contained" size="large" onClick={getStarted} disabled={busy} sx={{ minWidth: 140 }}>
                {busy ? <CircularProgress size={24} color="inherit" /> : 'Get Started'}
              </Button>
            ) : (
              <Button variant="contained" size="large" onClick={() => go(1)} disabled={nextDisabled} sx={{ minWidth: 120 }}>
                Next
              </Button>
            )}
          </Box>
        </CardContent>
      </Card>
    </Box>
  );
}

export default SetupWizard;
