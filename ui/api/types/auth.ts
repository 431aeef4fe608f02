export interface SessionUser {
  id: number;
  username: string;
  full_name: string;
  role: string;
  is_active: boolean;
}

export interface LoginResponse {
  success: boolean;
  user: SessionUser | null;
  token: string | null;
  error: string | null;
}
