export interface PasswordChange {
  current: string;
  next: string;
  confirm: string;
}

/** Why a password change cannot be sent, or null when it can (or none is asked). */
export function passwordChangeProblem({ current, next, confirm }: PasswordChange): string | null {
  if (!current && !next && !confirm) return null;
  if (!current) return 'Current password is required to change password';
  if (next !== confirm) return 'New password and confirm password do not match';
  if (next.length < 4) return 'New password must be at least 4 characters';
  return null;
}

export const ROLE_DESCRIPTIONS: Record<string, string> = {
  admin: 'Full access to all features including settings, users, and reports.',
  manager: 'Access to products, inventory, purchases, reports, and billing.',
  cashier: 'Access to billing, POS, and basic customer management.',
};

export function roleDescription(role: string): string {
  return ROLE_DESCRIPTIONS[role] ?? 'Standard user access.';
}
