export interface CreateHeldBill {
  label: string;
  user_id: number;
  table_id?: number | null;
  customer_id?: number | null;
  items_json: string;
  discount_amount?: number | null;
  discount_type?: string | null;
  notes?: string | null;
}

/** A table's open bill; without items_json the table's kept bill is removed. */
export interface KeepTableBill {
  table_id: number;
  label: string;
  user_id: number;
  items_json?: string | null;
  /** The id of the kept order the page last read; null when the table had none. */
  revision?: number | null;
}

export interface HeldBill {
  id: number;
  label: string;
  user_id: number;
  table_id: number | null;
  customer_id: number | null;
  items_json: string;
  discount_amount: number;
  discount_type: string | null;
  notes: string | null;
  created_at: string;
}
