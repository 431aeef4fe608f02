export type Role = 'admin' | 'manager' | 'cashier';

export interface User {
  id: number;
  username: string;
  full_name: string;
  role: string;
  is_active: boolean;
  created_at: string;
}

export interface CreateUser {
  username: string;
  password: string;
  full_name: string;
  role: string;
}

/** Changes for `users.update`: each key present is a field to change. */
export interface UserChanges {
  fullName?: string | null;
  role?: string | null;
  password?: string | null;
  currentPassword?: string | null;
  isActive?: boolean | null;
  [key: string]: unknown;
}
