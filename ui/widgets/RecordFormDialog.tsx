import type { ReactNode } from 'react';
import type { DialogProps } from '@mui/material/Dialog';
import { FormDialog } from './FormDialog';

interface Props {
  open: boolean;
  /** What the dialog adds or edits, as its title names it ("Product"). */
  noun: string;
  /** Whether a row is being edited (Edit, Update) or a new one added (Add, Create). */
  editing: boolean;
  /** The dialog's form, from useRecordForm. */
  record: { saving: boolean; canSave: boolean; dirty: boolean; save: () => Promise<void> };
  maxWidth?: DialogProps['maxWidth'];
  onClose: () => void;
  children: ReactNode;
}

/** The add-or-edit dialog of a record form: its title and main button follow whether a row is edited. */
export function RecordFormDialog({ open, noun, editing, record, maxWidth = 'md', onClose, children }: Props) {
  return (
    <FormDialog
      open={open}
      title={editing ? `Edit ${noun}` : `Add ${noun}`}
      maxWidth={maxWidth}
      submitLabel={record.saving ? 'Saving...' : editing ? 'Update' : 'Create'}
      submitDisabled={record.saving || !record.canSave}
      onSubmit={() => void record.save()}
      onClose={onClose}
      dirty={record.dirty}
    >
      {children}
    </FormDialog>
  );
}
