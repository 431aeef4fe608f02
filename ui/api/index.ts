// The command object: one method per back-end command, grouped by domain.
// Screens call these and nothing else. A method only builds the argument
// object and returns invoke's promise as it is: no catching, no mapping.
import { invoke } from './invoke';
import type * as T from './types';

export { ignoreSessionEnd, invoke } from './invoke';
export type { InvokeArgs, InvokeOptions } from './invoke';
export { Refusal, refusalOf } from './refusal';
export type { RefusalReason } from './refusal';
export * from './types';

/** undefined, null, false, 0, NaN and "" are sent as null. */
const orNull = <V>(value: V): V | null => (value ? value : null);
/** Only undefined and null are sent as null (0 and false travel). */
const given = <V>(value: V | undefined | null): V | null => value ?? null;

type Id = number;

export const api = {
  auth: {
    login: (username: string, password: string) =>
      invoke<T.LoginResponse>('auth_login', { username, password }),
    getSession: (token: string) => invoke<T.LoginResponse | null>('auth_get_session', { token }),
    logout: () => invoke<null>('auth_logout'),
  },

  setup: {
    provision: (business: T.BusinessDetails, admin?: T.AdminAccount | null) =>
      invoke<null>('setup_provision', { business, admin: given(admin) }),
    loadSampleData: () => invoke<null>('setup_load_sample_data'),
    hasUsers: () => invoke<boolean>('setup_has_users'),
  },

  settings: {
    get: (key: string) => invoke<string | null>('settings_get', { key }),
    getAll: () => invoke<T.SettingsMap>('settings_get_all'),
    set: (key: string, value: string) => invoke<null>('settings_set', { key, value }),
    setMultiple: (settings: T.SettingsMap) => invoke<null>('settings_set_multiple', { settings }),
  },

  products: {
    getAll: (filters?: T.ProductFilters | null) =>
      invoke<T.Product[]>('products_get_all', { filters: orNull(filters) }),
    getById: (id: Id) => invoke<T.Product | null>('products_get_by_id', { id }),
    getByBarcode: (barcode: string) => invoke<T.Product | null>('products_get_by_barcode', { barcode }),
    searchByCode: (code: string) => invoke<T.Product[]>('products_search_by_code', { code }),
    create: (data: T.CreateProduct) => invoke<number>('products_create', { data }),
    update: (id: Id, data: T.CreateProduct) => invoke<null>('products_update', { id, data }),
    delete: (id: Id) => invoke<null>('products_delete', { id }),
  },

  categories: {
    getAll: () => invoke<T.Category[]>('categories_get_all'),
    create: (data: T.CreateCategory) => invoke<number>('categories_create', { data }),
    update: (id: Id, data: T.CreateCategory) => invoke<null>('categories_update', { id, data }),
    delete: (id: Id) => invoke<null>('categories_delete', { id }),
  },

  sales: {
    getNextInvoice: () => invoke<string>('sales_get_next_invoice'),
    create: (data: T.CreateSale) => invoke<T.SaleCreated>('sales_create', { data }),
    getAll: (from?: string | null, to?: string | null, status?: string | null, limit?: number | null) =>
      invoke<T.Sale[]>('sales_get_all', {
        from: orNull(from),
        to: orNull(to),
        status: orNull(status),
        limit: orNull(limit),
      }),
    getById: (id: Id) => invoke<T.SaleDetail | null>('sales_get_by_id', { id }),
  },

  customers: {
    getAll: (search?: string | null) => invoke<T.Customer[]>('customers_get_all', { search: orNull(search) }),
    create: (data: T.CreateCustomer) => invoke<number>('customers_create', { data }),
    update: (id: Id, data: T.CreateCustomer) => invoke<null>('customers_update', { id, data }),
    delete: (id: Id) => invoke<null>('customers_delete', { id }),
  },

  parties: {
    getAll: (search?: string | null, partyType?: string | null) =>
      invoke<T.Party[]>('parties_get_all', { search: orNull(search), partyType: orNull(partyType) }),
    getById: (id: Id) => invoke<T.Party | null>('parties_get_by_id', { id }),
    create: (data: T.CreateParty) => invoke<number>('parties_create', { data }),
    update: (id: Id, data: T.CreateParty) => invoke<null>('parties_update', { id, data }),
    delete: (id: Id) => invoke<null>('parties_delete', { id }),
  },

  inventory: {
    getLevels: (lowStockOnly?: boolean | null) =>
      invoke<T.StockLevel[]>('inventory_get_levels', { lowStockOnly: orNull(lowStockOnly) }),
    adjust: (data: T.StockAdjustment) => invoke<null>('inventory_adjust', { data }),
    getLowStock: () => invoke<T.StockLevel[]>('inventory_get_low_stock'),
    getMovements: (
      productId?: Id | null,
      from?: string | null,
      to?: string | null,
      movementType?: string | null,
      limit?: number | null,
    ) =>
      invoke<T.StockMovement[]>('inventory_get_movements', {
        productId: orNull(productId),
        from: orNull(from),
        to: orNull(to),
        movementType: orNull(movementType),
        limit: orNull(limit),
      }),
  },

  tables: {
    getAll: () => invoke<T.RestaurantTable[]>('tables_get_all'),
    create: (data: T.CreateTable) => invoke<number>('tables_create', { data }),
    updateStatus: (id: Id, status: string) => invoke<null>('tables_update_status', { id, status }),
    delete: (id: Id) => invoke<null>('tables_delete', { id }),
  },

  reports: {
    dailySummary: (date: string) => invoke<T.DailySummary>('reports_daily_summary', { date }),
    sales: (from: string, to: string, groupBy?: string | null) =>
      invoke<T.SalesReportRow[]>('reports_sales', { from, to, groupBy: orNull(groupBy) }),
    topProducts: (from: string, to: string, limit?: number | null) =>
      invoke<T.TopProduct[]>('reports_top_products', { from, to, limit: orNull(limit) }),
  },

  users: {
    getAll: () => invoke<T.User[]>('users_get_all'),
    create: (data: T.CreateUser) => invoke<number>('users_create', { data }),
    update: (id: Id, changes: T.UserChanges) => invoke<null>('users_update', { id, ...changes }),
    delete: (id: Id) => invoke<null>('users_delete', { id }),
  },

  heldBills: {
    getAll: () => invoke<T.HeldBill[]>('held_bills_get_all'),
    create: (data: T.CreateHeldBill) => invoke<number>('held_bills_create', { data }),
    delete: (id: Id) => invoke<null>('held_bills_delete', { id }),
    take: (id: Id) => invoke<T.HeldBill>('held_bills_take', { id }),
    keepForTable: (data: T.KeepTableBill) => invoke<number | null>('held_bills_keep_for_table', { data }),
    holdCounter: (data: T.HoldCounterBill) => invoke<number>('held_bills_hold_counter', { data }),
    resume: (data: T.ResumeHeldBill) => invoke<T.ResumedBill>('held_bills_resume', { data }),
  },

  counterBill: {
    get: () => invoke<T.HeldBill | null>('counter_bill_get'),
    keep: (data: T.KeepCounterBill) => invoke<number | null>('counter_bill_keep', { data }),
  },

  suppliers: {
    getAll: () => invoke<T.Supplier[]>('suppliers_get_all'),
    create: (data: T.CreateSupplier) => invoke<number>('suppliers_create', { data }),
    update: (id: Id, data: T.CreateSupplier) => invoke<null>('suppliers_update', { id, data }),
  },

  purchases: {
    getAll: (from?: string | null, to?: string | null) =>
      invoke<T.PurchaseSummary[]>('purchases_get_all', { from: orNull(from), to: orNull(to) }),
    getById: (id: Id) => invoke<T.PurchaseDetail | null>('purchases_get_by_id', { id }),
    create: (data: T.CreatePurchase) => invoke<number>('purchases_create', { data }),
  },

  purchaseOrders: {
    getAll: (status?: string | null) =>
      invoke<T.PurchaseOrder[]>('purchase_orders_get_all', { status: orNull(status) }),
    getById: (id: Id) => invoke<T.PurchaseOrder | null>('purchase_orders_get_by_id', { id }),
    create: (data: T.CreatePurchaseOrder) => invoke<number>('purchase_orders_create', { data }),
    update: (id: Id, data: T.CreatePurchaseOrder) => invoke<null>('purchase_orders_update', { id, data }),
    updateStatus: (id: Id, status: string) => invoke<null>('purchase_orders_update_status', { id, status }),
    delete: (id: Id) => invoke<null>('purchase_orders_delete', { id }),
    convertToPurchase: (id: Id, userId: Id) =>
      invoke<number>('purchase_orders_convert_to_purchase', { id, userId }),
  },

  purchaseReturns: {
    getAll: () => invoke<T.PurchaseReturn[]>('purchase_returns_get_all'),
    getById: (id: Id) => invoke<T.PurchaseReturn | null>('purchase_returns_get_by_id', { id }),
    create: (purchaseId: Id, userId: Id, reason: string | null | undefined, items: T.PurchaseReturnItemIn[]) =>
      invoke<T.PurchaseReturnCreated>('purchase_returns_create', { purchaseId, userId, reason, items }),
  },

  salesReturns: {
    create: (saleId: Id, userId: Id, reason: string | null | undefined, items: T.SalesReturnItemIn[]) =>
      invoke<T.SalesReturnCreated>('sales_returns_create', { saleId, userId, reason, items }),
    getAll: () => invoke<T.SalesReturnSummary[]>('sales_returns_get_all'),
  },

  services: {
    getAll: (filters?: T.ServiceFilters | null) =>
      invoke<T.Service[]>('services_get_all', { filters: orNull(filters) }),
    create: (data: T.CreateService) => invoke<number>('services_create', { data }),
    update: (id: Id, data: T.CreateService) => invoke<null>('services_update', { id, data }),
    delete: (id: Id) => invoke<null>('services_delete', { id }),
  },

  serviceCategories: {
    getAll: () => invoke<T.ServiceCategory[]>('service_categories_get_all'),
    create: (data: T.CreateServiceCategory) => invoke<number>('service_categories_create', { data }),
    update: (id: Id, data: T.CreateServiceCategory) => invoke<null>('service_categories_update', { id, data }),
    delete: (id: Id) => invoke<null>('service_categories_delete', { id }),
  },

  amc: {
    getAll: (filters?: T.AmcFilters | null) => invoke<T.AmcContract[]>('amc_get_all', { filters: orNull(filters) }),
    create: (data: T.CreateAmc) => invoke<number>('amc_create', { data }),
    update: (id: Id, data: T.CreateAmc) => invoke<null>('amc_update', { id, data }),
    delete: (id: Id) => invoke<null>('amc_delete', { id }),
    getExpiring: (days?: number | null) => invoke<T.AmcContract[]>('amc_get_expiring', { days: days || 30 }),
  },

  export: {
    salesData: (from: string, to: string) => invoke<T.SaleExportRow[]>('sales_export_data', { from, to }),
  },

  tasks: {
    getAll: (filters?: T.TaskFilters | null) => invoke<T.Task[]>('tasks_get_all', { filters: orNull(filters) }),
    create: (data: T.CreateTask) => invoke<number>('tasks_create', { data }),
    update: (id: Id, data: T.CreateTask) => invoke<null>('tasks_update', { id, data }),
    delete: (id: Id) => invoke<null>('tasks_delete', { id }),
  },

  chats: {
    getUsers: (currentUserId?: Id | null) =>
      invoke<T.ChatUser[]>('chats_get_users', { currentUserId: given(currentUserId) }),
    getMessages: (userId: Id, currentUserId?: Id | null) =>
      invoke<T.ChatMessage[]>('chats_get_messages', { userId, currentUserId: given(currentUserId) }),
    sendMessage: (data: T.SendMessage) => invoke<number>('chats_send_message', { data }),
    markRead: (userId: Id, currentUserId?: Id | null) =>
      invoke<null>('chats_mark_read', { userId, currentUserId: given(currentUserId) }),
  },

  apps: {
    getAll: () => invoke<T.AppIntegration[]>('apps_get_all'),
    connect: (id: string) => invoke<null>('apps_connect', { id }),
    disconnect: (id: string) => invoke<null>('apps_disconnect', { id }),
  },
} as const;

export type Api = typeof api;
