import { memo, useCallback, useMemo, useRef, useState } from 'react';
import Box from '@mui/material/Box';
import Divider from '@mui/material/Divider';
import Drawer from '@mui/material/Drawer';
import IconButton from '@mui/material/IconButton';
import List from '@mui/material/List';
import ListItemButton from '@mui/material/ListItemButton';
import ListItemIcon from '@mui/material/ListItemIcon';
import ListItemText from '@mui/material/ListItemText';
import Tooltip from '@mui/material/Tooltip';
import Typography from '@mui/material/Typography';
import ChevronLeftIcon from '@mui/icons-material/ChevronLeft';
import ChevronRightIcon from '@mui/icons-material/ChevronRight';
import PointOfSaleIcon from '@mui/icons-material/PointOfSale';
import RestaurantIcon from '@mui/icons-material/Restaurant';
import { useLocation, useNavigate } from 'react-router-dom';
import { useAuth } from '../contexts/AuthContext';
import { useAppSettings } from '../contexts/AppSettingsContext';
import { visibleNavigation, type NavigationItem } from './navigation';

const EXPANDED = 240;
const COLLAPSED = 64;

const drawerSx = (width: number) => ({
  width,
  flexShrink: 0,
  transition: 'width 0.2s ease',
  '& .MuiDrawer-paper': {
    width,
    position: 'relative',
    boxSizing: 'border-box',
    transition: 'width 0.2s ease',
    overflowX: 'hidden',
    // The header stays put; only the entries scroll on a short window.
    overflowY: 'hidden',
    borderRight: 1,
    borderColor: 'divider',
    borderRadius: 0,
  },
});
const LIST_SX = { px: 1, pt: 1, flex: 1, overflowY: 'auto', overflowX: 'hidden', scrollbarWidth: 'thin' } as const;

interface SidebarHeaderProps {
  collapsed: boolean;
  restaurant: boolean;
  onToggle: () => void;
}

const SidebarHeader = memo(function SidebarHeader({ collapsed, restaurant, onToggle }: SidebarHeaderProps) {
  return (
    <Box
      sx={{
        minHeight: 64,
        py: 1.5,
        px: collapsed ? 0 : 2,
        display: 'flex',
        alignItems: 'center',
        justifyContent: collapsed ? 'center' : 'space-between',
      }}
    >
      {!collapsed && (
        <Box sx={{ display: 'flex', alignItems: 'center', gap: 1, minWidth: 0 }}>
          {restaurant ? <RestaurantIcon color="primary" /> : <PointOfSaleIcon color="primary" />}
          <Typography variant="h6" noWrap color="primary" sx={{ fontWeight: 700 }}>
            Corvello
          </Typography>
        </Box>
      )}
      <IconButton size="small" onClick={onToggle} aria-label={collapsed ? 'Expand navigation' : 'Collapse navigation'}>
        {collapsed ? <ChevronRightIcon /> : <ChevronLeftIcon />}
      </IconButton>
    </Box>
  );
});

interface NavEntryProps {
  item: NavigationItem;
  selected: boolean;
  collapsed: boolean;
  onGo: (path: string) => void;
}

// A change of page draws again only the entry left and the entry opened.
const NavEntry = memo(function NavEntry({ item, selected, collapsed, onGo }: NavEntryProps) {
  const button = (
    <ListItemButton
      selected={selected}
      onClick={() => onGo(item.path)}
      sx={{
        borderRadius: 2,
        mb: 0.5,
        minHeight: 44,
        px: collapsed ? 1.5 : 2,
        justifyContent: collapsed ? 'center' : 'flex-start',
      }}
    >
      <ListItemIcon
        sx={{
          minWidth: collapsed ? 0 : 40,
          justifyContent: collapsed ? 'center' : 'flex-start',
          color: selected ? 'primary.main' : 'text.secondary',
        }}
      >
        {item.icon}
      </ListItemIcon>
      {!collapsed && (
        <ListItemText
          primary={item.label}
          slotProps={{ primary: { sx: { fontSize: '0.875rem', fontWeight: selected ? 600 : 400 } } }}
        />
      )}
    </ListItemButton>
  );
  return collapsed ? (
    <Tooltip title={item.label} placement="right">
      {button}
    </Tooltip>
  ) : (
    button
  );
});

export function Sidebar() {
  const [collapsed, setCollapsed] = useState(false);
  const { user } = useAuth();
  const { businessMode } = useAppSettings();
  const location = useLocation();
  const navigate = useNavigate();
  // The entries keep one handler while the page changes under them.
  const navigateNow = useRef(navigate);
  navigateNow.current = navigate;
  const go = useCallback((path: string) => navigateNow.current(path), []);
  const toggle = useCallback(() => setCollapsed((c) => !c), []);
  const width = collapsed ? COLLAPSED : EXPANDED;
  const sx = useMemo(() => drawerSx(width), [width]);
  const items = visibleNavigation(user?.role, businessMode);

  return (
    <Drawer variant="permanent" sx={sx}>
      <SidebarHeader collapsed={collapsed} restaurant={businessMode === 'restaurant'} onToggle={toggle} />
      <Divider />
      <List sx={LIST_SX}>
        {items.map((item) => (
          <NavEntry
            key={item.path}
            item={item}
            selected={location.pathname === item.path}
            collapsed={collapsed}
            onGo={go}
          />
        ))}
      </List>
    </Drawer>
  );
}

export default Sidebar;
