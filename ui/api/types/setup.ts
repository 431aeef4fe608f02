export interface BusinessDetails {
  business_name: string;
  business_email?: string | null;
  business_phone?: string | null;
  business_address?: string | null;
  business_gstin?: string | null;
  business_state_code?: string | null;
  business_mode?: string | null;
}

export interface AdminAccount {
  username: string;
  full_name: string;
  password: string;
}
