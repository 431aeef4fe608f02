export interface ServiceFilters {
  search?: string | null;
  category_id?: number | null;
  status?: string | null;
}

export interface CreateService {
  name: string;
  category_id?: number | null;
  sac_code?: string | null;
  rate?: number | null;
  unit?: string | null;
  gst_rate?: number | null;
  status?: string | null;
  description?: string | null;
  is_active?: boolean | null;
}

export interface Service {
  id: number;
  name: string;
  category_id: number;
  category_name: string;
  sac_code: string;
  rate: number;
  unit: string;
  gst_rate: number;
  status: string;
  description: string;
  is_active: boolean;
  created_at: string;
  updated_at: string;
}

export interface CreateServiceCategory {
  name: string;
  description?: string | null;
  color?: string | null;
  sort_order?: number | null;
}

export interface ServiceCategory {
  id: number;
  name: string;
  description: string;
  color: string;
  sort_order: number;
  is_active: boolean;
}
