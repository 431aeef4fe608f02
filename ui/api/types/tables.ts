export interface CreateTable {
  name: string;
  capacity: number;
  position_x?: number | null;
  position_y?: number | null;
  floor?: string | null;
}

export interface RestaurantTable {
  id: number;
  name: string;
  capacity: number;
  status: string;
  position_x: number;
  position_y: number;
  floor: string;
  is_active: boolean;
}
