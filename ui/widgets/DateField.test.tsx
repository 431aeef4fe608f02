import { useState } from 'react';
import { describe, expect, it, vi } from 'vitest';
import { fireEvent, render, screen } from '@testing-library/react';
import { DateField } from './DateField';

/** A field whose stored value the test can read and set from outside. */
function Holder({ initial, onStored }: { initial: string; onStored: (value: string) => void }) {
  const [value, setValue] = useState(initial);
  return (
    <>
      <DateField
        label="From"
        value={value}
        onChange={(next) => {
          setValue(next);
          onStored(next);
        }}
      />
      <button onClick={() => setValue('2027-01-05')}>Reset</button>
    </>
  );
}

const field = () => screen.getByLabelText('From') as HTMLInputElement;

describe('DateField', () => {
  it('shows a stored day as dd/mm/yyyy and stores a typed one as yyyy-mm-dd', () => {
    const stored = vi.fn();
    render(<Holder initial="2026-12-11" onStored={stored} />);
    expect(field().value).toBe('11/12/2026');
    fireEvent.change(field(), { target: { value: '18/12/2026' } });
    expect(stored).toHaveBeenLastCalledWith('2026-12-18');
    expect(field().value).toBe('18/12/2026');
  });

  it.each([
    ['a day that does not exist', '31/02/2027'],
    ['a year still being typed', '17/12/0202'],
  ])('stores nothing for %s, never the day held before', (_, typed) => {
    const stored = vi.fn();
    render(<Holder initial="2026-12-11" onStored={stored} />);
    fireEvent.change(field(), { target: { value: typed } });
    expect(stored).toHaveBeenLastCalledWith('');
  });

  it('follows a value set from outside, and an emptied field stores ""', () => {
    const stored = vi.fn();
    render(<Holder initial="" onStored={stored} />);
    expect(field().value).toBe('');
    fireEvent.click(screen.getByText('Reset'));
    expect(field().value).toBe('05/01/2027');
    fireEvent.change(field(), { target: { value: '' } });
    expect(stored).toHaveBeenLastCalledWith('');
  });

  it('names its calendar button after its label', () => {
    render(<Holder initial="" onStored={() => {}} />);
    expect(screen.getByRole('button', { name: 'Choose From' })).toBeTruthy();
  });
});
