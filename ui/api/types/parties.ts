export interface CreateParty {
  name: string;
  mobile?: string | null;
  email?: string | null;
  gstin?: string | null;
  pan?: string | null;
  type?: string | null;
  billing_address?: string | null;
  shipping_address?: string | null;
  state_code?: string | null;
  opening_balance?: number | null;
  notes?: string | null;
}

export interface Party {
  id: number;
  name: string;
  mobile: string;
  email: string;
  gstin: string;
  pan: string;
  type: string;
  billing_address: string;
  shipping_address: string;
  state_code: string;
  opening_balance: number;
  total_purchases: number;
  total_sales: number;
  notes: string;
  created_at: string;
  updated_at: string;
}
