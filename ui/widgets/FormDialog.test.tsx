import { fireEvent, render, screen } from '@testing-library/react';
import { describe, expect, it, vi } from 'vitest';
import { FormDialog } from './FormDialog';

describe('form dialog', () => {
  it('stays open on a click outside it; Escape and Cancel close it', () => {
    const onClose = vi.fn();
    render(
      <FormDialog open title="New Task" maxWidth="xs" submitLabel="Create" onSubmit={() => {}} onClose={onClose}>
        <input aria-label="Title" defaultValue="Call the supplier" />
      </FormDialog>,
    );
    fireEvent.click(document.querySelector('.MuiBackdrop-root') as HTMLElement);
    expect(onClose).not.toHaveBeenCalled();
    expect((screen.getByLabelText('Title') as HTMLInputElement).value).toBe('Call the supplier');

    fireEvent.keyDown(screen.getByLabelText('Title'), { key: 'Escape' });
    expect(onClose).toHaveBeenCalledTimes(1);
    fireEvent.click(screen.getByRole('button', { name: 'Cancel' }));
    expect(onClose).toHaveBeenCalledTimes(2);
  });
});
