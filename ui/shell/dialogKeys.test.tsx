// Shift+Tab in a dialog as each engine delivers it: Chromium names the key
// "Tab", WebKitGTK "Unidentified" with the Tab key's code.
import { fireEvent, render, screen } from '@testing-library/react';
import { ThemeProvider } from '@mui/material/styles';
import Button from '@mui/material/Button';
import Dialog from '@mui/material/Dialog';
import DialogActions from '@mui/material/DialogActions';
import DialogContent from '@mui/material/DialogContent';
import TextField from '@mui/material/TextField';
import { describe, expect, it } from 'vitest';
import { lightTheme } from './theme';
import { isShiftTab } from '../widgets/dialogKeys';

const CHROMIUM = { key: 'Tab', code: 'Tab', keyCode: 9, shiftKey: true };
const WEBKITGTK = { key: 'Unidentified', code: 'Tab', keyCode: 9, shiftKey: true };

function openDialog() {
  render(
    <ThemeProvider theme={lightTheme}>
      <Dialog open>
        <DialogContent>
          <TextField label="Bill Label" autoFocus />
          <TextField label="Disabled" disabled />
        </DialogContent>
        <DialogActions>
          <Button>Cancel</Button>
          <Button>Hold</Button>
          <Button disabled>Later</Button>
        </DialogActions>
      </Dialog>
    </ThemeProvider>,
  );
  return { first: screen.getByLabelText('Bill Label'), last: screen.getByRole('button', { name: 'Hold' }) };
}

describe('Shift+Tab in a dialog', () => {
  it.each([
    ['Chromium', CHROMIUM, true],
    ['WebKitGTK', WEBKITGTK, true],
    ['Tab alone', { ...CHROMIUM, shiftKey: false }, false],
    ['Shift with another key', { key: 'A', code: 'KeyA', keyCode: 65, shiftKey: true }, false],
  ])('%s is told by the Tab key code and Shift', (_, event, expected) => {
    expect(isShiftTab(event)).toBe(expected);
  });

  it.each([['Chromium', CHROMIUM], ['WebKitGTK', WEBKITGTK]])(
    'from the first control goes to the last enabled one (%s)',
    (_, key) => {
      const { first, last } = openDialog();
      first.focus();
      expect(fireEvent.keyDown(first, key)).toBe(false);
      expect(document.activeElement).toBe(last);
    },
  );

  it('from the dialog itself goes to the last control; from a later control it is left to the browser', () => {
    const { first, last } = openDialog();
    const paper = screen.getByRole('dialog');
    paper.focus();
    fireEvent.keyDown(paper, WEBKITGTK);
    expect(document.activeElement).toBe(last);

    const cancel = screen.getByRole('button', { name: 'Cancel' });
    cancel.focus();
    expect(fireEvent.keyDown(cancel, WEBKITGTK)).toBe(true);
    expect(document.activeElement).toBe(cancel);
    expect(first).not.toBe(document.activeElement);
  });
});
