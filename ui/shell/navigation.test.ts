import { describe, expect, it } from 'vitest';
import { navigationItems, visibleNavigation } from './navigation';
import { pageRoutes } from './routes';

const labels = (role: string | null, mode: string) => visibleNavigation(role, mode).map((item) => item.label);

describe('navigation filter', () => {
  it.each([
    ['cashier', 'retail', ['Dashboard', 'Billing', 'Parties', 'Sales & Returns', 'Chats']],
    ['admin', 'restaurant', ['Dashboard', 'Tables', 'Orders', 'Products', 'Inventory', 'Purchases', 'Parties',
      'Sales & Returns', 'Reports', 'Tasks', 'Chats', 'Apps', 'Users', 'Settings']],
    ['admin', 'retail_amc', ['Dashboard', 'Billing', 'Products', 'Services', 'Inventory', 'Purchases', 'AMC', 'Parties',
      'Sales & Returns', 'Reports', 'Tasks', 'Chats', 'Apps', 'Users', 'Settings']],
    ['manager', 'service', ['Dashboard', 'Billing', 'Services', 'Parties', 'Sales & Returns', 'Reports', 'Tasks', 'Chats']],
    ['admin', 'wholesale', ['Dashboard', 'Parties', 'Sales & Returns', 'Reports', 'Tasks', 'Chats', 'Apps', 'Users', 'Settings']],
    ['owner', 'retail', []],
    [null, 'retail', []],
  ])('%s in %s mode', (role, mode, expected) => {
    expect(labels(role, mode)).toEqual(expected);
  });

  it('guards every navigable page with exactly the roles of its entry', () => {
    for (const item of navigationItems) {
      const route = pageRoutes.find((r) => r.path === item.path);
      expect(route, item.path).toBeDefined();
      const routeRoles = route!.roles ?? ['admin', 'manager', 'cashier'];
      expect([...routeRoles].sort(), item.path).toEqual([...item.roles].sort());
    }
  });
});
