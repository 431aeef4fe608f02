import { act, fireEvent, render, screen } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { SearchField } from './SearchField';

beforeEach(() => vi.useFakeTimers());
afterEach(() => vi.useRealTimers());

const box = () => screen.getByPlaceholderText('Search...') as HTMLInputElement;
const type = (text: string) => fireEvent.change(box(), { target: { value: text } });

describe('SearchField', () => {
  it('reports only the latest text, once the user pauses for 300 ms', () => {
    const onChange = vi.fn();
    render(<SearchField value="" onChange={onChange} />);
    type('t');
    act(() => vi.advanceTimersByTime(100));
    type('te');
    act(() => vi.advanceTimersByTime(100));
    type('tea');
    act(() => vi.advanceTimersByTime(299));
    expect(onChange).not.toHaveBeenCalled();
    expect(box().value).toBe('tea');
    act(() => vi.advanceTimersByTime(1));
    expect(onChange.mock.calls).toEqual([['tea']]);
  });

  it('clears at once with the cross and drops the pending report', () => {
    const onChange = vi.fn();
    render(<SearchField value="" onChange={onChange} />);
    expect(screen.queryByLabelText('Clear search')).toBeNull();
    type('tea');
    fireEvent.click(screen.getByLabelText('Clear search'));
    expect(onChange.mock.calls).toEqual([['']]);
    act(() => vi.advanceTimersByTime(1000));
    expect(onChange.mock.calls).toEqual([['']]);
    expect(box().value).toBe('');
    expect(screen.queryByLabelText('Clear search')).toBeNull();
  });

  it('takes a new value from the caller without reporting it', () => {
    const onChange = vi.fn();
    const { rerender } = render(<SearchField value="milk" onChange={onChange} />);
    expect(box().value).toBe('milk');
    rerender(<SearchField value="" onChange={onChange} />);
    expect(box().value).toBe('');
    act(() => vi.advanceTimersByTime(1000));
    expect(onChange).not.toHaveBeenCalled();
  });
});
