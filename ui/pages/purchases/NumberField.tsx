import { useEffect, useState } from 'react';
import { TextField, type TextFieldProps } from '@mui/material';
import { readNumber } from './purchaseFigures';

type Props = Omit<TextFieldProps, 'value' | 'onChange' | 'type'> & {
  value: number;
  /** The typed text as the number it stands for; may differ from what is then shown (a clamp). */
  onValue: (text: string) => void;
};

/**
 * A number field that keeps what is being typed ("", "2.", "-") while the line
 * holds its number, and shows the line's number whenever that changes from
 * elsewhere (a product chosen, a clamp).
 */
export function NumberField({ value, onValue, ...rest }: Props) {
  const [text, setText] = useState(String(value));
  useEffect(() => {
    if (readNumber(text) !== value) setText(String(value));
  }, [value, text]);
  return (
    <TextField
      {...rest}
      type="number"
      value={text}
      onChange={(e) => {
        setText(e.target.value);
        onValue(e.target.value);
      }}
    />
  );
}
