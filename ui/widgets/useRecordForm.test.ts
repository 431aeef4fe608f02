import { act, renderHook } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { useRecordForm } from './useRecordForm';

interface Row {
  id: number;
  name: string;
}

function setup(
  editing: Row | null,
  create = vi.fn(async () => 1),
  update = vi.fn(async () => null),
  refusal?: (form: { name: string }) => string | null,
) {
  const onSaved = vi.fn();
  const onClose = vi.fn();
  const hook = renderHook(
    ({ open, row }: { open: boolean; row: Row | null }) =>
      useRecordForm({
        open,
        editing: row,
        blank: { name: '' },
        fromRow: (r: Row) => ({ name: r.name }),
        canSave: (f) => f.name.trim() !== '',
        refusal,
        toRecord: (f) => ({ name: f.name.trim() }),
        create,
        update,
        failure: 'The thing could not be saved.',
        onSaved,
        onClose,
      }),
    { initialProps: { open: true, row: editing } },
  );
  return { ...hook, create, update, onSaved, onClose };
}

afterEach(() => vi.restoreAllMocks());

describe('useRecordForm', () => {
  it('creates a new record, updates an edited one by its id, then reports and closes', async () => {
    const fresh = setup(null);
    expect(fresh.result.current.form).toEqual({ name: '' });
    act(() => fresh.result.current.setForm({ name: ' Lamp ' }));
    await act(() => fresh.result.current.save());
    expect(fresh.create).toHaveBeenCalledWith({ name: 'Lamp' });
    expect(fresh.onSaved).toHaveBeenCalledOnce();
    expect(fresh.onClose).toHaveBeenCalledOnce();

    const edited = setup({ id: 9, name: 'Desk' });
    expect(edited.result.current.form).toEqual({ name: 'Desk' });
    await act(() => edited.result.current.save());
    expect(edited.update).toHaveBeenCalledWith(9, { name: 'Desk' });
    expect(edited.create).not.toHaveBeenCalled();
  });

  it('sends nothing while the form cannot be saved', async () => {
    const blank = setup(null);
    expect(blank.result.current.canSave).toBe(false);
    await act(() => blank.result.current.save());
    expect(blank.create).not.toHaveBeenCalled();
    expect(blank.onClose).not.toHaveBeenCalled();
  });

  it('tells a refused save in an alert and stays open', async () => {
    const alert = vi.spyOn(window, 'alert').mockImplementation(() => {});
    const refused = setup(
      { id: 3, name: 'Desk' },
      undefined,
      vi.fn(async () => {
        throw 'UNIQUE constraint failed: things.name';
      }),
    );
    await act(() => refused.result.current.save());
    expect(alert).toHaveBeenCalledWith('Error: UNIQUE constraint failed: things.name');
    expect(refused.onSaved).not.toHaveBeenCalled();
    expect(refused.onClose).not.toHaveBeenCalled();
    expect(refused.result.current.saving).toBe(false);
  });

  it('alerts its refusal and sends nothing when the form is refused', async () => {
    const alert = vi.spyOn(window, 'alert').mockImplementation(() => {});
    const refusing = setup({ id: 5, name: 'Desk' }, undefined, undefined, (f) =>
      f.name === 'Desk' ? 'Desks are not sold here.' : null,
    );
    await act(() => refusing.result.current.save());
    expect(alert).toHaveBeenCalledWith('Desks are not sold here.');
    expect(refusing.update).not.toHaveBeenCalled();
    act(() => refusing.result.current.setForm({ name: 'Stool' }));
    await act(() => refusing.result.current.save());
    expect(refusing.update).toHaveBeenCalledWith(5, { name: 'Stool' });
  });

  it('refills from the row each time it opens, dropping unsaved typing', () => {
    const row = { id: 4, name: 'Chair' };
    const dialog = setup(row);
    act(() => dialog.result.current.setForm({ name: 'typed' }));
    dialog.rerender({ open: false, row });
    dialog.rerender({ open: true, row });
    expect(dialog.result.current.form).toEqual({ name: 'Chair' });
  });
});
