type ChipColor = 'primary' | 'secondary' | 'success';

/** The chip colour that marks a user's role wherever the role is shown. */
export function roleColor(role: string): ChipColor {
  if (role === 'manager') return 'secondary';
  if (role === 'cashier') return 'success';
  return 'primary';
}
