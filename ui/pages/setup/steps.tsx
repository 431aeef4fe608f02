// The steps of the setup wizard; each edits a slice of the wizard's inputs.
import { useRef, type KeyboardEvent, type ReactNode } from 'react';
import Alert from '@mui/material/Alert';
import Box from '@mui/material/Box';
import Card from '@mui/material/Card';
import CardActionArea from '@mui/material/CardActionArea';
import CardContent from '@mui/material/CardContent';
import Divider from '@mui/material/Divider';
import FormControlLabel from '@mui/material/FormControlLabel';
import MenuItem from '@mui/material/MenuItem';
import Switch from '@mui/material/Switch';
import TextField from '@mui/material/TextField';
import Typography from '@mui/material/Typography';
import { alpha } from '@mui/material/styles';
import AcUnitIcon from '@mui/icons-material/AcUnit';
import CancelOutlinedIcon from '@mui/icons-material/CancelOutlined';
import HomeRepairServiceIcon from '@mui/icons-material/HomeRepairService';
import RestaurantIcon from '@mui/icons-material/Restaurant';
import StorefrontIcon from '@mui/icons-material/Storefront';
import VerifiedIcon from '@mui/icons-material/Verified';
import type { BusinessMode } from '../../api';
import { BUSINESS_MODES, TAX_RATES, gstChoice, gstinInput, type WizardInputs } from './wizard';
import { usernameTooLong } from '../../lib/username';

interface StepProps {
  inputs: WizardInputs;
  onChange: (patch: Partial<WizardInputs>) => void;
  /**
   * Enter in the step's last field: on to the next step, or say what is
   * missing. `patch` is what the same key chose, not yet in the inputs.
   */
  onAdvance: (patch?: Partial<WizardInputs>) => void;
}

/**
 * A plain Enter runs the action. Its default is prevented: the focus moves in
 * the same event, and the key's press must not then act on the control that
 * receives it (a choice card would be chosen).
 */
export function onEnter(action: () => void) {
  return (event: KeyboardEvent<HTMLElement>) => {
    if (event.key !== 'Enter' || event.nativeEvent.isComposing) return;
    if (event.shiftKey || event.ctrlKey || event.altKey || event.metaKey) return;
    event.preventDefault();
    action();
  };
}

const MODE_ICONS: Record<BusinessMode, ReactNode> = {
  retail: <StorefrontIcon />,
  restaurant: <RestaurantIcon />,
  service: <HomeRepairServiceIcon />,
  retail_amc: <AcUnitIcon />,
};

function StepHeading({ children }: { children: ReactNode }) {
  return (
    <Typography variant="h6" sx={{ mb: 2 }}>
      {children}
    </Typography>
  );
}

function ChoiceCard({
  selected,
  color,
  onClick,
  onEnterKey,
  autoFocus = false,
  children,
}: {
  selected: boolean;
  color: 'primary' | 'success' | 'warning';
  onClick: () => void;
  /** Enter on the card: chooses it and goes on, where a click only chooses. */
  onEnterKey: () => void;
  autoFocus?: boolean;
  children: ReactNode;
}) {
  return (
    <Card
      variant="outlined"
      sx={(theme) => ({
        height: '100%',
        borderWidth: 2,
        borderColor: selected ? theme.palette[color].main : theme.palette.divider,
        bgcolor: selected ? alpha(theme.palette[color].main, 0.08) : 'background.paper',
        boxShadow: 'none',
        transition: 'border-color 0.15s ease, background-color 0.15s ease',
      })}
    >
      <CardActionArea
        onClick={onClick}
        onKeyDown={onEnter(onEnterKey)}
        autoFocus={autoFocus}
        aria-pressed={selected}
        sx={{ height: '100%' }}
      >
        {children}
      </CardActionArea>
    </Card>
  );
}

interface ChoiceTextProps {
  icon: ReactNode;
  label: string;
  caption: string;
  color: string;
}

/** A large choice: icon above, label and caption centred. */
function ChoiceText({ icon, label, caption, color }: ChoiceTextProps) {
  return (
    <CardContent sx={{ textAlign: 'center', py: 2, '&:last-child': { pb: 2 } }}>
      <Box sx={{ color, mb: 0.5, '& svg': { fontSize: 34 } }}>{icon}</Box>
      <Typography variant="subtitle1" sx={{ fontWeight: 600 }}>
        {label}
      </Typography>
      <Typography variant="body2" color="text.secondary">
        {caption}
      </Typography>
    </CardContent>
  );
}

/** A compact choice: icon beside label and caption. */
function ChoiceRow({ icon, label, caption, color }: ChoiceTextProps) {
  return (
    <CardContent sx={{ display: 'flex', alignItems: 'center', gap: 1.5, py: 1.5, '&:last-child': { pb: 1.5 } }}>
      <Box sx={{ color, display: 'flex', '& svg': { fontSize: 30 } }}>{icon}</Box>
      <Box>
        <Typography variant="subtitle1" sx={{ fontWeight: 600, lineHeight: 1.3 }}>
          {label}
        </Typography>
        <Typography variant="body2" color="text.secondary">
          {caption}
        </Typography>
      </Box>
    </CardContent>
  );
}

interface BusinessTypeStepProps {
  mode: BusinessMode;
  onChange: (mode: BusinessMode) => void;
  onAdvance: () => void;
}

export function BusinessTypeStep({ mode, onChange, onAdvance }: BusinessTypeStepProps) {
  return (
    <Box>
      <StepHeading>What type of business are you?</StepHeading>
      <Box sx={{ display: 'grid', gridTemplateColumns: { xs: '1fr', sm: '1fr 1fr' }, gap: 2 }}>
        {BUSINESS_MODES.map((m) => (
          <ChoiceCard
            key={m.mode}
            selected={mode === m.mode}
            color="primary"
            autoFocus={mode === m.mode}
            onClick={() => onChange(m.mode)}
            onEnterKey={() => {
              onChange(m.mode);
              onAdvance();
            }}
          >
            <ChoiceText
              icon={MODE_ICONS[m.mode]}
              label={m.label}
              caption={m.caption}
              color={mode === m.mode ? 'primary.main' : 'text.secondary'}
            />
          </ChoiceCard>
        ))}
      </Box>
    </Box>
  );
}

export function BusinessDetailsStep({ inputs, onChange, onAdvance }: StepProps) {
  return (
    <Box sx={{ display: 'grid', gap: 2 }}>
      <StepHeading>Business Details</StepHeading>
      <TextField
        label="Business Name"
        placeholder="Enter your business name"
        value={inputs.businessName}
        onChange={(e) => onChange({ businessName: e.target.value })}
        fullWidth
        size="medium"
        autoFocus
      />
      <TextField
        label="Address"
        value={inputs.address}
        onChange={(e) => onChange({ address: e.target.value })}
        fullWidth
        multiline
        rows={2}
        size="medium"
      />
      <Box sx={{ display: 'grid', gridTemplateColumns: '2fr 1fr', gap: 2 }}>
        <TextField
          label="Phone"
          value={inputs.phone}
          onChange={(e) => onChange({ phone: e.target.value })}
          size="medium"
          type="tel"
        />
        <TextField
          label="Currency"
          value={inputs.currency}
          onChange={(e) => onChange({ currency: e.target.value })}
          onKeyDown={onEnter(() => onAdvance())}
          size="medium"
        />
      </Box>
    </Box>
  );
}

function GstinField({ inputs, onChange, focusNow }: Omit<StepProps, 'onAdvance'> & { focusNow: () => boolean }) {
  const state = inputs.stateCode ? `State: ${inputs.stateName} (${inputs.stateCode})` : '';
  return (
    <TextField
      label="GSTIN (15 digits)"
      placeholder="e.g. 27PQRSX5678K1Z4"
      value={inputs.gstin}
      onChange={(e) => onChange(gstinInput(e.target.value))}
      inputRef={(node: HTMLInputElement | null) => {
        if (node && focusNow()) node.focus();
      }}
      error={Boolean(inputs.gstinError)}
      helperText={inputs.gstinError || state || 'Format: 2-digit state code + 13 characters'}
      fullWidth
      size="medium"
      slotProps={{
        htmlInput: {
          spellCheck: false,
          style: { fontFamily: "'Roboto Mono', monospace", textTransform: 'uppercase', letterSpacing: 1 },
        },
        formHelperText: { sx: state && !inputs.gstinError ? { color: 'success.main' } : undefined },
      }}
    />
  );
}

export function GstStep({ inputs, onChange, onAdvance }: StepProps) {
  // Choosing Yes takes the focus on to the GSTIN field once it is shown.
  const toGstin = useRef(false);
  const focusNow = () => {
    const now = toGstin.current;
    toGstin.current = false;
    return now;
  };
  const chooseYes = () => {
    toGstin.current = true;
    onChange(gstChoice(true));
  };
  return (
    <Box>
      <StepHeading>GST Registration</StepHeading>
      <Typography color="text.secondary" sx={{ mt: -1, mb: 1.5 }}>
        Is your business GST registered?
      </Typography>
      <Box sx={{ display: 'grid', gridTemplateColumns: '1fr 1fr', gap: 2, mb: 2.5 }}>
        <ChoiceCard
          selected={inputs.gstRegistered === true}
          color="success"
          autoFocus={inputs.gstRegistered !== false}
          onClick={chooseYes}
          onEnterKey={chooseYes}
        >
          <ChoiceRow
            icon={<VerifiedIcon />}
            label="Yes"
            caption="I have a GSTIN"
            color={inputs.gstRegistered === true ? 'success.main' : 'text.secondary'}
          />
        </ChoiceCard>
        <ChoiceCard
          selected={inputs.gstRegistered === false}
          color="warning"
          autoFocus={inputs.gstRegistered === false}
          onClick={() => onChange(gstChoice(false))}
          onEnterKey={() => {
            onChange(gstChoice(false));
            onAdvance(gstChoice(false));
          }}
        >
          <ChoiceRow
            icon={<CancelOutlinedIcon />}
            label="No"
            caption="Not GST registered"
            color={inputs.gstRegistered === false ? 'warning.main' : 'text.secondary'}
          />
        </ChoiceCard>
      </Box>

      {inputs.gstRegistered === true && (
        <Box sx={{ display: 'grid', gap: 2 }}>
          <GstinField inputs={inputs} onChange={onChange} focusNow={focusNow} />
          {inputs.stateCode && (
            <Alert severity="success">
              GSTIN validated. Place of supply:{' '}
              <strong>
                {inputs.stateName} ({inputs.stateCode})
              </strong>
              . Tax on local sales: CGST + SGST. Tax on interstate sales: IGST.
            </Alert>
          )}
          <Box sx={{ display: 'grid', gridTemplateColumns: { xs: '1fr', sm: '1fr 1fr' }, gap: 2 }}>
            <TextField
              label="Tax Registration Number"
              placeholder="Optional"
              value={inputs.taxNumber}
              onChange={(e) => onChange({ taxNumber: e.target.value })}
              size="medium"
            />
            <TextField
              select
              label="Default Tax Rate"
              value={inputs.defaultTaxRate}
              onChange={(e) => onChange({ defaultTaxRate: e.target.value })}
              size="medium"
            >
              {TAX_RATES.map((r) => (
                <MenuItem key={r.value} value={r.value}>
                  {r.label}
                </MenuItem>
              ))}
            </TextField>
          </Box>
          <Divider />
          <Box sx={{ display: 'grid', gridTemplateColumns: { xs: '1fr', sm: '1fr 1fr' }, gap: 2 }}>
            <SwitchRow
              label="Price Includes GST"
              caption="Treat product prices as GST-inclusive (MRP)"
              checked={inputs.priceIncludesGst}
              onChange={(priceIncludesGst) => onChange({ priceIncludesGst })}
            />
            <SwitchRow
              label="Auto Round-off"
              caption="Round totals to nearest rupee"
              checked={inputs.autoRoundOff}
              onChange={(autoRoundOff) => onChange({ autoRoundOff })}
              onEnterKey={() => onAdvance()}
            />
          </Box>
        </Box>
      )}
      {inputs.gstRegistered === false && (
        <Alert severity="info">GST will be disabled. You can enable it later from Settings &gt; GST &amp; Tax.</Alert>
      )}
    </Box>
  );
}

function SwitchRow({
  label,
  caption,
  checked,
  onChange,
  onEnterKey,
}: {
  label: string;
  caption: string;
  checked: boolean;
  onChange: (checked: boolean) => void;
  onEnterKey?: () => void;
}) {
  return (
    <FormControlLabel
      sx={{ alignItems: 'flex-start', m: 0, gap: 1 }}
      control={
        <Switch
          checked={checked}
          onChange={(e) => onChange(e.target.checked)}
          onKeyDown={onEnterKey ? onEnter(onEnterKey) : undefined}
        />
      }
      label={
        <Box sx={{ pt: 0.75 }}>
          <Typography variant="body1">{label}</Typography>
          <Typography variant="body2" color="text.secondary">
            {caption}
          </Typography>
        </Box>
      }
    />
  );
}

export function AdminStep({ inputs, onChange, onAdvance }: StepProps) {
  const tooLong = usernameTooLong(inputs.username.trim());
  return (
    <Box sx={{ display: 'grid', gap: 2 }}>
      <StepHeading>Administrator</StepHeading>
      <TextField
        label="Full Name"
        value={inputs.fullName}
        onChange={(e) => onChange({ fullName: e.target.value })}
        autoComplete="name"
        size="medium"
        autoFocus
      />
      <TextField
        label="Username"
        value={inputs.username}
        onChange={(e) => onChange({ username: e.target.value })}
        autoComplete="username"
        error={tooLong !== ''}
        helperText={tooLong || undefined}
        size="medium"
      />
      <TextField
        label="Password"
        type="password"
        value={inputs.password}
        onChange={(e) => onChange({ password: e.target.value })}
        onKeyDown={onEnter(() => onAdvance())}
        autoComplete="new-password"
        size="medium"
      />
    </Box>
  );
}

export function SummaryList({ rows }: { rows: [string, string][] }) {
  return (
    <Box
      component="dl"
      sx={{
        display: 'grid',
        gridTemplateColumns: 'max-content 1fr',
        columnGap: 3,
        rowGap: 1,
        m: 0,
        p: 2,
        borderRadius: 2,
        border: 1,
        borderColor: 'divider',
        bgcolor: 'action.hover',
      }}
    >
      {rows.map(([label, value]) => (
        <Box key={label} sx={{ display: 'contents' }}>
          <Typography component="dt" variant="body2" color="text.secondary">
            {label}
          </Typography>
          <Typography component="dd" variant="body2" sx={{ m: 0, fontWeight: 500, wordBreak: 'break-word' }}>
            {value}
          </Typography>
        </Box>
      ))}
    </Box>
  );
}
