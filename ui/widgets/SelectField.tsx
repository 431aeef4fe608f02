import { MenuItem, TextField, type TextFieldProps } from '@mui/material';

export interface Choice {
  value: string;
  label: string;
}

/** Choices for a select from records, each chosen by its id as text. */
export function recordChoices<R extends { id: number }>(rows: readonly R[], label: (row: R) => string): Choice[] {
  return rows.map((row) => ({ value: String(row.id), label: label(row) }));
}

export type SelectFieldProps = Omit<TextFieldProps, 'select' | 'children'> & {
  choices: readonly Choice[];
  /** The label of an empty first choice (''), shown even while it is chosen. */
  none?: string;
};

/** A text field that selects one of `choices`. */
export function SelectField({ choices, none, slotProps, ...rest }: SelectFieldProps) {
  const emptyShown = none === undefined ? slotProps : { select: { displayEmpty: true }, inputLabel: { shrink: true } };
  return (
    <TextField select slotProps={emptyShown} {...rest}>
      {none !== undefined && <MenuItem value="">{none}</MenuItem>}
      {choices.map((c) => (
        <MenuItem key={c.value} value={c.value}>
          {c.label}
        </MenuItem>
      ))}
    </TextField>
  );
}
