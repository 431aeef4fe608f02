import type { ReactElement, ReactNode } from 'react';
import type { Role } from '../api';
import { ErrorPage } from './ErrorPage';
import { CartProvider } from '../contexts/CartContext';
import { CounterBillKeeper } from '../contexts/CounterBillKeeper';
import { AppsPage } from '../pages/apps/AppsPage';
import { UserManagementPage } from '../pages/users/UserManagementPage';
import { ProfilePage } from '../pages/users/ProfilePage';
import { SettingsPage } from '../pages/settings/SettingsPage';
import { PartiesPage } from '../pages/parties/PartiesPage';
import { PartyDetailPage } from '../pages/parties/PartyDetailPage';
import { ProductsPage } from '../pages/products/ProductsPage';
import { InventoryPage } from '../pages/inventory/InventoryPage';
import { TasksPage } from '../pages/tasks/TasksPage';
import { ChatsPage } from '../pages/chats/ChatsPage';
import { DashboardPage } from '../pages/dashboard/DashboardPage';
import { ReportsPage } from '../pages/reports/ReportsPage';
import { ServicesPage } from '../pages/services/ServicesPage';
import { AmcPage } from '../pages/amc/AmcPage';
import { BillingPage } from '../pages/billing/BillingPage';
import { PurchasesPage } from '../pages/purchases/PurchasesPage';
import { TablesPage } from '../pages/tables/TablesPage';
import { TableOrderPage } from '../pages/tables/TableOrderPage';
import { SalesHistoryPage } from '../pages/sales/SalesHistoryPage';
import { ProductDetailPage } from '../pages/products/ProductDetailPage';

// The pages inside the signed-in layout: one line per route.
// `page: null` marks a page that is not built yet; its address shows the
// not-found page until the line names the page component.
// `roles` guards the page; without it every signed-in role may open it.

const MANAGERS: Role[] = ['admin', 'manager'];
const ADMIN: Role[] = ['admin'];

export interface PageRoute {
  path: string;
  page: ReactElement | null;
  roles?: Role[];
}

export const pageRoutes: PageRoute[] = [
  { path: '/', page: <DashboardPage /> },
  { path: '/billing', page: <BillingPage /> },
  { path: '/tables', page: <TablesPage /> },
  { path: '/orders', page: <TableOrderPage><BillingPage /></TableOrderPage> },
  { path: '/products', page: <ProductsPage />, roles: MANAGERS },
  { path: '/products/:productId', page: <ProductDetailPage />, roles: MANAGERS },
  { path: '/inventory', page: <InventoryPage />, roles: MANAGERS },
  { path: '/services', page: <ServicesPage />, roles: MANAGERS },
  { path: '/amc', page: <AmcPage />, roles: MANAGERS },
  { path: '/parties', page: <PartiesPage /> },
  { path: '/parties/:partyId', page: <PartyDetailPage /> },
  { path: '/purchases', page: <PurchasesPage />, roles: MANAGERS },
  { path: '/sales-history', page: <SalesHistoryPage /> },
  { path: '/reports', page: <ReportsPage />, roles: MANAGERS },
  { path: '/tasks', page: <TasksPage />, roles: MANAGERS },
  { path: '/chats', page: <ChatsPage /> },
  { path: '/apps', page: <AppsPage />, roles: ADMIN },
  { path: '/users', page: <UserManagementPage />, roles: ADMIN },
  { path: '/settings', page: <SettingsPage />, roles: ADMIN },
  { path: '/profile', page: <ProfilePage /> },
  { path: '/error', page: <ErrorPage /> },
];

/**
 * Contexts that live exactly as long as the signed-in layout (the cart goes
 * here), so they are discarded on sign-out; a session ended elsewhere keeps
 * the counter's bill for the same user's return.
 */
export function LayoutProviders({ children }: { children: ReactNode }) {
  return (
    <CartProvider>
      <CounterBillKeeper />
      {children}
    </CartProvider>
  );
}
