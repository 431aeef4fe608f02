// Records exchanged with the back end, one file per domain as in the back end's
// commands. Argument records use the back end's snake_case field names;
// optional fields may be left out or sent as null.

export * from './types/auth';
export * from './types/users';
export * from './types/settings';
export * from './types/setup';
export * from './types/apps';
export * from './types/products';
export * from './types/inventory';
export * from './types/parties';
export * from './types/customers';
export * from './types/sales';
export * from './types/salesReturns';
export * from './types/heldBills';
export * from './types/tables';
export * from './types/purchases';
export * from './types/purchaseOrders';
export * from './types/purchaseReturns';
export * from './types/services';
export * from './types/amc';
export * from './types/tasks';
export * from './types/chats';
export * from './types/reports';
