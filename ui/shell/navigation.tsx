import type { ReactElement } from 'react';
import DashboardIcon from '@mui/icons-material/Dashboard';
import PointOfSaleIcon from '@mui/icons-material/PointOfSale';
import TableRestaurantIcon from '@mui/icons-material/TableRestaurant';
import ListAltIcon from '@mui/icons-material/ListAlt';
import ShoppingCartIcon from '@mui/icons-material/ShoppingCart';
import BuildIcon from '@mui/icons-material/Build';
import Inventory2Icon from '@mui/icons-material/Inventory2';
import AssignmentIcon from '@mui/icons-material/Assignment';
import PeopleIcon from '@mui/icons-material/People';
import BarChartIcon from '@mui/icons-material/BarChart';
import TaskAltIcon from '@mui/icons-material/TaskAlt';
import ChatIcon from '@mui/icons-material/Chat';
import AppsIcon from '@mui/icons-material/Apps';
import ManageAccountsIcon from '@mui/icons-material/ManageAccounts';
import SettingsIcon from '@mui/icons-material/Settings';
import type { BusinessMode, Role } from '../api';

export interface NavigationItem {
  path: string;
  label: string;
  icon: ReactElement;
  roles: Role[];
  /** Business modes that show the entry; absent means every mode. */
  mode?: BusinessMode[];
}

const ALL: Role[] = ['admin', 'manager', 'cashier'];
const MANAGERS: Role[] = ['admin', 'manager'];
const ADMIN: Role[] = ['admin'];

export const navigationItems: NavigationItem[] = [
  { path: '/', label: 'Dashboard', icon: <DashboardIcon />, roles: ALL },
  { path: '/billing', label: 'Billing', icon: <PointOfSaleIcon />, roles: ALL, mode: ['retail', 'retail_amc', 'service'] },
  { path: '/tables', label: 'Tables', icon: <TableRestaurantIcon />, roles: ALL, mode: ['restaurant'] },
  { path: '/orders', label: 'Orders', icon: <ListAltIcon />, roles: ALL, mode: ['restaurant'] },
  { path: '/products', label: 'Products', icon: <ShoppingCartIcon />, roles: MANAGERS, mode: ['retail', 'restaurant', 'retail_amc'] },
  { path: '/services', label: 'Services', icon: <BuildIcon />, roles: MANAGERS, mode: ['service', 'retail_amc'] },
  { path: '/inventory', label: 'Inventory', icon: <Inventory2Icon />, roles: MANAGERS, mode: ['retail', 'restaurant', 'retail_amc'] },
  { path: '/purchases', label: 'Purchases', icon: <Inventory2Icon />, roles: MANAGERS, mode: ['retail', 'restaurant', 'retail_amc'] },
  { path: '/amc', label: 'AMC', icon: <AssignmentIcon />, roles: MANAGERS, mode: ['retail_amc'] },
  { path: '/parties', label: 'Parties', icon: <PeopleIcon />, roles: ALL },
  { path: '/sales-history', label: 'Sales & Returns', icon: <ListAltIcon />, roles: ALL },
  { path: '/reports', label: 'Reports', icon: <BarChartIcon />, roles: MANAGERS },
  { path: '/tasks', label: 'Tasks', icon: <TaskAltIcon />, roles: MANAGERS },
  { path: '/chats', label: 'Chats', icon: <ChatIcon />, roles: ALL },
  { path: '/apps', label: 'Apps', icon: <AppsIcon />, roles: ADMIN },
  { path: '/users', label: 'Users', icon: <ManageAccountsIcon />, roles: ADMIN },
  { path: '/settings', label: 'Settings', icon: <SettingsIcon />, roles: ADMIN },
];

/** The entries a signed-in user sees, in table order. */
export function visibleNavigation(role: string | null | undefined, businessMode: string): NavigationItem[] {
  if (!role) return [];
  return navigationItems.filter(
    (item) =>
      (item.roles as string[]).includes(role) &&
      (!item.mode || (item.mode as string[]).includes(businessMode)),
  );
}

/** Roles that may open a path, taken from its navigation entry. */
export function rolesFor(path: string): Role[] | undefined {
  return navigationItems.find((item) => item.path === path)?.roles;
}
