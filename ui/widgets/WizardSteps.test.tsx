import { render, screen } from '@testing-library/react';
import { describe, expect, it } from 'vitest';
import { WizardSteps } from './WizardSteps';

describe('wizard steps', () => {
  it('labels every step in order and marks only the active one', () => {
    const { container } = render(<WizardSteps steps={['Pick', 'Check', 'Confirm']} active={1} />);
    const labels = Array.from(container.querySelectorAll('.MuiStepLabel-label')).map((el) => el.textContent);
    expect(labels).toEqual(['Pick', 'Check', 'Confirm']);
    expect(screen.getByText('Check').classList.contains('Mui-active')).toBe(true);
    expect(screen.getByText('Pick').classList.contains('Mui-active')).toBe(false);
    expect(screen.getByText('Pick').classList.contains('Mui-completed')).toBe(true);
  });
});
