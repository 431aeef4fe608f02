import { Step, StepLabel, Stepper, type SxProps, type Theme } from '@mui/material';

/** The labelled step strip at the top of a multi-step dialog. */
export function WizardSteps({
  steps,
  active,
  sx = { mb: 3 },
}: {
  steps: readonly string[];
  active: number;
  sx?: SxProps<Theme>;
}) {
  return (
    <Stepper activeStep={active} alternativeLabel sx={sx}>
      {steps.map((label) => (
        <Step key={label}>
          <StepLabel>{label}</StepLabel>
        </Step>
      ))}
    </Stepper>
  );
}
