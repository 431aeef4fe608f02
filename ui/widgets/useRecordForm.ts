import { useEffect, useState, type ChangeEvent } from 'react';
import { failureText } from '../api/failureText';
import { formChanged } from './formValues';

export interface RecordFormOptions<Values, Row extends { id: number }, Saved> {
  open: boolean;
  /** The row being edited, or null for a new one. */
  editing: Row | null;
  blank: Values;
  fromRow: (row: Row) => Values;
  canSave: (form: Values) => boolean;
  /** A reason to refuse the save, told in an alert before anything is sent. */
  refusal?: (form: Values) => string | null;
  toRecord: (form: Values) => Saved;
  create: (record: Saved) => Promise<unknown>;
  update: (id: number, record: Saved) => Promise<unknown>;
  /** Said when the save fails without a reason of its own. */
  failure: string;
  onSaved: () => void;
  onClose: () => void;
}

/**
 * The values of an add-or-edit dialog, held as its inputs' texts: filled
 * afresh each time it opens, saved as a create or an update, and a refused
 * save told in an alert with the dialog left open.
 */
export function useRecordForm<Values, Row extends { id: number }, Saved>(o: RecordFormOptions<Values, Row, Saved>) {
  const { open, editing, blank, fromRow } = o;
  const [form, setForm] = useState<Values>(blank);
  const [opened, setOpened] = useState<Values>(blank);
  const [saving, setSaving] = useState(false);

  useEffect(() => {
    if (!open) return;
    const values = editing ? fromRow(editing) : blank;
    setOpened(values);
    setForm(values);
    // blank and fromRow are module constants: the form is refilled on opening only.
  }, [open, editing]);

  const field = (key: keyof Values) => ({
    value: form[key],
    onChange: (e: ChangeEvent<HTMLInputElement>) => setForm((f) => ({ ...f, [key]: e.target.value })),
  });

  const save = async () => {
    if (!o.canSave(form)) return;
    const refused = o.refusal?.(form);
    if (refused) {
      window.alert(refused);
      return;
    }
    setSaving(true);
    try {
      const record = o.toRecord(form);
      if (editing) await o.update(editing.id, record);
      else await o.create(record);
      o.onSaved();
      o.onClose();
    } catch (reason) {
      window.alert(`Error: ${failureText(reason, o.failure)}`);
    } finally {
      setSaving(false);
    }
  };

  return { form, setForm, field, saving, save, canSave: o.canSave(form), dirty: formChanged(opened, form) };
}
