export interface AmcFilters {
  search?: string | null;
  status?: string | null;
  party_id?: number | null;
}

export interface CreateAmc {
  party_id?: number | null;
  product_service_name: string;
  service_id?: number | null;
  contact_number?: string | null;
  start_date: string;
  end_date: string;
  renewal_date?: string | null;
  amount?: number | null;
  escalation_enabled?: boolean | null;
  escalation_rate?: number | null;
  contract_years?: number | null;
  status?: string | null;
  notes?: string | null;
}

export interface AmcContract {
  id: number;
  party_id: number;
  party_name: string;
  product_service_name: string;
  service_id: number | null;
  contact_number: string;
  start_date: string;
  end_date: string;
  renewal_date: string | null;
  amount: number;
  escalation_enabled: boolean;
  escalation_rate: number;
  contract_years: number;
  status: string;
  notes: string;
  created_at: string;
  updated_at: string;
}
