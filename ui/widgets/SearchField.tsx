import { useEffect, useRef, useState, type ChangeEvent } from 'react';
import InputAdornment from '@mui/material/InputAdornment';
import TextField from '@mui/material/TextField';
import SearchIcon from '@mui/icons-material/Search';
import ClearIcon from '@mui/icons-material/Clear';

export interface SearchFieldProps {
  value: string;
  onChange: (text: string) => void;
  placeholder?: string;
  debounceMs?: number;
  autoFocus?: boolean;
}

const searchIcon = (
  <InputAdornment position="start">
    <SearchIcon fontSize="small" color="action" />
  </InputAdornment>
);

/** A search box that reports its text once the user pauses typing. */
export function SearchField({
  value,
  onChange,
  placeholder = 'Search...',
  debounceMs = 300,
  autoFocus = false,
}: SearchFieldProps) {
  const [text, setText] = useState(value);
  const pending = useRef<ReturnType<typeof setTimeout> | null>(null);
  const latestOnChange = useRef(onChange);
  latestOnChange.current = onChange;

  const cancelPending = () => {
    if (pending.current !== null) {
      clearTimeout(pending.current);
      pending.current = null;
    }
  };

  // A new value from the caller replaces the shown text without a report.
  useEffect(() => {
    setText(value);
  }, [value]);

  useEffect(() => cancelPending, []);

  const handleChange = (event: ChangeEvent<HTMLInputElement>) => {
    const next = event.target.value;
    setText(next);
    cancelPending();
    pending.current = setTimeout(() => {
      pending.current = null;
      latestOnChange.current(next);
    }, debounceMs);
  };

  const handleClear = () => {
    cancelPending();
    setText('');
    latestOnChange.current('');
  };

  return (
    <TextField
      size="small"
      variant="outlined"
      value={text}
      onChange={handleChange}
      placeholder={placeholder}
      autoFocus={autoFocus}
      sx={{ minWidth: 250 }}
      slotProps={{
        input: {
          startAdornment: searchIcon,
          endAdornment: text ? (
            <InputAdornment position="end">
              <ClearIcon
                fontSize="small"
                aria-label="Clear search"
                role="button"
                sx={{ cursor: 'pointer' }}
                onClick={handleClear}
              />
            </InputAdornment>
          ) : null,
        },
      }}
    />
  );
}

/** A search box that reports every keystroke, for a list the page filters as the user types. */
export function InstantSearchField({
  value,
  onChange,
  placeholder,
  width,
  fullWidth = false,
}: {
  value: string;
  onChange: (text: string) => void;
  placeholder: string;
  width?: number;
  fullWidth?: boolean;
}) {
  return (
    <TextField
      size="small"
      fullWidth={fullWidth}
      value={value}
      onChange={(e) => onChange(e.target.value)}
      placeholder={placeholder}
      sx={width === undefined ? undefined : { width }}
      slotProps={{
        input: {
          startAdornment: searchIcon,
        },
      }}
    />
  );
}

export default SearchField;
