import { fireEvent, render, screen } from '@testing-library/react';
import { describe, expect, it, vi } from 'vitest';
import { EditDeleteButtons } from './EditDeleteButtons';

describe('EditDeleteButtons', () => {
  it('goes by its tooltips without a name', () => {
    const onEdit = vi.fn();
    const onDelete = vi.fn();
    render(<EditDeleteButtons onEdit={onEdit} onDelete={onDelete} />);
    fireEvent.click(screen.getByRole('button', { name: 'Edit' }));
    expect(onEdit).toHaveBeenCalledTimes(1);
    fireEvent.click(screen.getByRole('button', { name: 'Delete' }));
    expect(onDelete).toHaveBeenCalledTimes(1);
  });

  it('names both buttons after the row when given a name', () => {
    const onDelete = vi.fn();
    render(<EditDeleteButtons name="Tea" onEdit={() => {}} onDelete={onDelete} />);
    expect(screen.getByRole('button', { name: 'Edit Tea' })).toBeTruthy();
    fireEvent.click(screen.getByRole('button', { name: 'Delete Tea' }));
    expect(onDelete).toHaveBeenCalledTimes(1);
  });
});
