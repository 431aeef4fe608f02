import { useState } from 'react';
import dayjs, { type Dayjs } from 'dayjs';
import { AdapterDayjs } from '@mui/x-date-pickers/AdapterDayjs';
import { DesktopDatePicker } from '@mui/x-date-pickers/DesktopDatePicker';
import { LocalizationProvider } from '@mui/x-date-pickers/LocalizationProvider';
import type { FieldSelectedSections } from '@mui/x-date-pickers/models';

/** How every date field reads, whatever the computer's language. */
export const DATE_FORMAT = 'DD/MM/YYYY';
// The calendar's own bounds.
const FIRST_YEAR = 1900;
const LAST_YEAR = 2099;

/** The day a stored 'YYYY-MM-DD' text names, or null for none. */
export function dayOf(value: string): Dayjs | null {
  const iso = value.slice(0, 10);
  if (!/^\d{4}-\d{2}-\d{2}$/.test(iso)) return null;
  const day = dayjs(iso);
  return day.isValid() ? day : null;
}

/**
 * What a field holding `day` stores: 'YYYY-MM-DD', or '' for none, a day that
 * does not exist, or one outside the calendar's years (a year still being typed: "0202").
 */
export function storedOf(day: Dayjs | null): string {
  if (day === null || !day.isValid() || day.year() < FIRST_YEAR || day.year() > LAST_YEAR) return '';
  return day.format('YYYY-MM-DD');
}

export interface DateFieldProps {
  label: string;
  /** The stored day, 'YYYY-MM-DD', or '' for none. */
  value: string;
  onChange: (value: string) => void;
  size?: 'small' | 'medium';
  fullWidth?: boolean;
  required?: boolean;
}

/**
 * A day typed as dd/mm/yyyy by keys or picked from a calendar. It holds what is
 * shown while a day is half typed and reports only the stored text, so the
 * screens keep their 'YYYY-MM-DD' strings. The field is a plain text box
 * (label, value) so it reads and types alike in every engine.
 */
export function DateField({ label, value, onChange, size, fullWidth, required }: DateFieldProps) {
  const [shown, setShown] = useState(() => dayOf(value));
  const [held, setHeld] = useState(value);
  const [wrong, setWrong] = useState(false);
  // The day's section is chosen in the focus event itself: the picker's own
  // choice waits for a timer, and a key typed before it would miss its section.
  const [section, setSection] = useState<FieldSelectedSections>(null);
  // A value set from outside (a form reset, a range default) replaces what is shown.
  if (held !== value) {
    setHeld(value);
    setShown(dayOf(value));
    setWrong(false);
  }

  const change = (day: Dayjs | null) => {
    // A day that does not exist (31/02) stays in the field's own sections:
    // handed back as its value, the field would clear them.
    const real = day === null || day.isValid();
    if (real) setShown(day);
    setWrong(!real);
    const stored = storedOf(day);
    if (stored === value) return;
    setHeld(stored);
    onChange(stored);
  };

  return (
    <LocalizationProvider dateAdapter={AdapterDayjs}>
      <DesktopDatePicker
        label={label}
        value={shown}
        onChange={change}
        format={DATE_FORMAT}
        enableAccessibleFieldDOMStructure={false}
        selectedSections={section}
        onSelectedSectionsChange={setSection}
        slotProps={{
          textField: {
            size,
            fullWidth,
            required,
            error: wrong || undefined,
            onFocus: () => setSection(0),
            sx: fullWidth ? undefined : { width: size === 'small' ? 170 : 190 },
          },
          openPickerButton: { 'aria-label': `Choose ${label}` },
        }}
      />
    </LocalizationProvider>
  );
}
