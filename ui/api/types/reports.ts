export interface DailySummary {
  total_orders: number;
  total_sales: number;
  average_order: number;
  total_tax: number;
  total_discount: number;
  cash_sales: number;
  card_sales: number;
  upi_sales: number;
}

export interface SalesReportRow {
  period: string;
  order_count: number;
  total_sales: number;
  average_order: number;
}

export interface TopProduct {
  name: string;
  quantity: number;
  revenue: number;
}
