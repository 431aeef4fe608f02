import { memo, useId, type ChangeEvent, type CSSProperties, type KeyboardEvent, type Ref } from 'react';
import { styled } from '@mui/material';

export interface EntryFieldProps {
  label: string;
  value: string;
  onChange: (event: ChangeEvent<HTMLInputElement>) => void;
  onKeyDown: (event: KeyboardEvent<HTMLInputElement>) => void;
  inputRef: Ref<HTMLInputElement>;
  placeholder?: string;
  type?: string;
  autoFocus?: boolean;
  /** The field's width; it fills its box without one. */
  width?: number;
  inputStyle?: CSSProperties;
}

// The look of the theme's small outlined text field, with its label floating
// and its outline lit by the browser's own state (focus, empty) rather than by
// React's: a till moves the focus between its two fields twice a scan, and
// nothing needs to be drawn again for it.
const Frame = styled('div')(({ theme }) => {
  const placeholderOpacity = theme.palette.mode === 'light' ? 0.42 : 0.5;
  const idleBorder = theme.palette.mode === 'light' ? 'rgba(0, 0, 0, 0.23)' : 'rgba(255, 255, 255, 0.23)';
  const floated = {
    transform: 'translate(14px, -9px) scale(0.75)',
    maxWidth: 'calc(133% - 32px)',
  };
  return {
    position: 'relative',
    display: 'flex',
    width: '100%',
    // Sized and contained, the field is where the browser stops the layout
    // that the focus moving in or out of it needs (its outline, its label):
    // without it, each move lays out the screen's whole column again. Chromium
    // never stops at a flex item, so the field sits in a box of its own.
    height: 40,
    contain: 'size layout style',
    minWidth: 0,
    verticalAlign: 'top',
    borderRadius: theme.shape.borderRadius,
    ...theme.typography.body1,
    lineHeight: '1.4375em',
    color: theme.palette.text.primary,
    cursor: 'text',
    '& input': {
      font: 'inherit',
      letterSpacing: 'inherit',
      color: 'currentColor',
      padding: '8.5px 14px',
      border: 0,
      boxSizing: 'content-box',
      background: 'none',
      height: '1.4375em',
      margin: 0,
      display: 'block',
      minWidth: 0,
      width: '100%',
      outline: 0,
      '&::placeholder': { color: 'currentColor', opacity: placeholderOpacity },
      // The label stands in the empty field; its hint shows once it has the focus.
      '&:not(:focus)::placeholder': { opacity: 0 },
    },
    '& label': {
      position: 'absolute',
      left: 0,
      top: 0,
      zIndex: 1,
      display: 'block',
      transformOrigin: 'top left',
      transform: 'translate(14px, 9px) scale(1)',
      maxWidth: 'calc(100% - 24px)',
      whiteSpace: 'nowrap',
      overflow: 'hidden',
      textOverflow: 'ellipsis',
      pointerEvents: 'none',
      color: theme.palette.text.secondary,
      transition: theme.transitions.create(['color', 'transform', 'max-width'], {
        duration: theme.transitions.duration.shorter,
        easing: theme.transitions.easing.easeOut,
      }),
    },
    '& fieldset': {
      position: 'absolute',
      inset: '-5px 0 0 0',
      margin: 0,
      padding: '0 8px',
      textAlign: 'left',
      pointerEvents: 'none',
      borderRadius: 'inherit',
      borderStyle: 'solid',
      borderWidth: 1,
      borderColor: idleBorder,
      overflow: 'hidden',
      minWidth: '0%',
    },
    '& legend': {
      float: 'unset',
      width: 'auto',
      overflow: 'hidden',
      display: 'block',
      padding: 0,
      height: 11,
      fontSize: '0.75em',
      visibility: 'hidden',
      maxWidth: 0.01,
      transition: 'max-width 50ms cubic-bezier(0.0, 0, 0.2, 1) 0ms',
      whiteSpace: 'nowrap',
      '& > span': { paddingLeft: 5, paddingRight: 5, display: 'inline-block', opacity: 0, visibility: 'visible' },
    },
    '&:hover fieldset': { borderColor: theme.palette.text.primary },
    // Focused or filled, the label sits in a gap of the outline.
    '& input:focus + label, & input:not(:placeholder-shown) + label': floated,
    '& input:focus ~ fieldset legend, & input:not(:placeholder-shown) ~ fieldset legend': {
      maxWidth: '100%',
      transition: 'max-width 100ms cubic-bezier(0.0, 0, 0.2, 1) 50ms',
    },
    '& input:focus + label': { color: theme.palette.primary.main },
    '& input:focus ~ fieldset': { borderColor: theme.palette.primary.main, borderWidth: 2 },
  };
});

/** One field of the item entry: a label, an input and an outline, drawn again only when its value changes. */
function EntryFieldView({ label, value, onChange, onKeyDown, inputRef, placeholder, type, autoFocus, width, inputStyle }: EntryFieldProps) {
  const id = useId();
  return (
    <div style={width === undefined ? FULL_WIDTH : { width }}>
      <Frame>
        <input
          id={id}
          ref={inputRef}
          type={type ?? 'text'}
          value={value}
          onChange={onChange}
          onKeyDown={onKeyDown}
          // A blank hint where none is given still tells the style whether the field is empty.
          placeholder={placeholder ?? ' '}
          autoFocus={autoFocus}
          autoComplete="off"
          style={inputStyle}
        />
        <label htmlFor={id}>{label}</label>
        <fieldset aria-hidden>
          <legend>
            <span>{label}</span>
          </legend>
        </fieldset>
      </Frame>
    </div>
  );
}

const FULL_WIDTH = { width: '100%' };

export const EntryField = memo(EntryFieldView);
