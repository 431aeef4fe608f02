export interface CreateCustomer {
  name: string;
  phone?: string | null;
  email?: string | null;
  gstin?: string | null;
  state_code?: string | null;
  address?: string | null;
  notes?: string | null;
}

export interface Customer {
  id: number;
  name: string;
  phone: string | null;
  email: string | null;
  gstin: string | null;
  state_code: string | null;
  address: string | null;
  notes: string | null;
  total_purchases: number;
  created_at: string;
}
