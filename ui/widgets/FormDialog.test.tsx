import { fireEvent, render, screen, waitFor } from '@testing-library/react';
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

describe('a form dialog that knows whether it was changed', () => {
  function mount(dirty: boolean) {
    const onClose = vi.fn();
    render(
      <FormDialog open title="Add Task" maxWidth="xs" submitLabel="Create" onSubmit={() => {}} onClose={onClose} dirty={dirty}>
        <input aria-label="Title" />
      </FormDialog>,
    );
    return onClose;
  }
  const ways = {
    Escape: () => fireEvent.keyDown(screen.getByLabelText('Title'), { key: 'Escape' }),
    Cancel: () => fireEvent.click(screen.getByRole('button', { name: 'Cancel' })),
    'a click outside': () => fireEvent.click(document.querySelector('.MuiBackdrop-root') as HTMLElement),
  };

  it.each(Object.entries(ways))('closes at once on %s while unchanged', (_way, leave) => {
    const onClose = mount(false);
    leave();
    expect(onClose).toHaveBeenCalledTimes(1);
    expect(screen.queryByText('Discard the changes?')).toBeNull();
  });

  it.each(Object.entries(ways))('asks on %s once changed; Keep Editing stays, Discard closes', async (_way, leave) => {
    const onClose = mount(true);
    leave();
    await screen.findByText('Discard the changes?');
    fireEvent.click(screen.getByRole('button', { name: 'Keep Editing' }));
    expect(onClose).not.toHaveBeenCalled();
    await waitFor(() => expect(screen.queryByText('Discard the changes?')).toBeNull());

    leave();
    fireEvent.click(await screen.findByRole('button', { name: 'Discard' }));
    expect(onClose).toHaveBeenCalledTimes(1);
  });
});

describe('Enter in a form dialog that submits on Enter', () => {
  function mount(submitDisabled: boolean) {
    const onSubmit = vi.fn();
    render(
      <FormDialog
        open
        title="New Customer"
        maxWidth="xs"
        submitLabel="Create & Select"
        submitDisabled={submitDisabled}
        enterSubmits
        onSubmit={onSubmit}
        onClose={() => {}}
      >
        <input aria-label="Name" />
        <textarea aria-label="Address" />
      </FormDialog>,
    );
    return onSubmit;
  }

  it.each([
    { what: 'Enter in a one-line field', field: 'Name', keys: {}, disabled: false, submits: true },
    { what: 'Enter while the main button is disabled', field: 'Name', keys: {}, disabled: true, submits: false },
    { what: 'Shift+Enter', field: 'Name', keys: { shiftKey: true }, disabled: false, submits: false },
    { what: 'Enter in a text area', field: 'Address', keys: {}, disabled: false, submits: false },
  ])('$what submits: $submits', ({ field, keys, disabled, submits }) => {
    const onSubmit = mount(disabled);
    fireEvent.keyDown(screen.getByLabelText(field), { key: 'Enter', ...keys });
    expect(onSubmit).toHaveBeenCalledTimes(submits ? 1 : 0);
  });

  it('leaves an Enter that a field inside has already handled', () => {
    const onSubmit = vi.fn();
    render(
      <FormDialog open title="New Customer" maxWidth="xs" submitLabel="Create" enterSubmits onSubmit={onSubmit} onClose={() => {}}>
        <input aria-label="Name" onKeyDown={(event) => event.key === 'Enter' && event.preventDefault()} />
        <input aria-label="Mobile Number" />
      </FormDialog>,
    );
    fireEvent.keyDown(screen.getByLabelText('Name'), { key: 'Enter' });
    expect(onSubmit).not.toHaveBeenCalled();
    fireEvent.keyDown(screen.getByLabelText('Mobile Number'), { key: 'Enter' });
    expect(onSubmit).toHaveBeenCalledTimes(1);
  });
});
