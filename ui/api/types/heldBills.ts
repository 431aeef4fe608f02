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
  /** The bill's party (a sale's customer_id); kept as its customer row. Null for a walk-in. */
  customer_id?: number | null;
}

/**
 * The signed-in user's counter bill as it stands now; without items_json
 * nothing is kept. items_json is the cart's text (it may carry `customer` and
 * `isInterstate`); the back end stores it as given.
 */
export interface KeepCounterBill {
  /** The revision the page last read (the kept bill's id); null when none was kept. */
  revision: number | null;
  items_json?: string | null;
  /** The bill's party (a sale's customer_id); kept as its customer row. Null for a walk-in. */
  customer_id?: number | null;
}

/** Hold: the signed-in user's counter bill at `revision` becomes a held bill under `label`. */
export interface HoldCounterBill {
  revision: number;
  label: string;
}

/** Resume: held bill `id` becomes the counter bill kept at `counter_revision` (null: none kept). */
export interface ResumeHeldBill {
  id: number;
  counter_revision: number | null;
}

export interface ResumedBill {
  /** The signed-in user's counter bill now; its id is its revision. */
  bill: HeldBill;
  /** The held bill made of what the counter had before ("Auto-held"); null when it had nothing. */
  parked_id: number | null;
}

export interface HeldBill {
  id: number;
  label: string;
  user_id: number;
  table_id: number | null;
  /** The customer row kept with the bill; the page reads the buyer itself from items_json's `customer`. */
  customer_id: number | null;
  items_json: string;
  discount_amount: number;
  discount_type: string | null;
  notes: string | null;
  created_at: string;
}
