import Box from '@mui/material/Box';
import { Outlet } from 'react-router-dom';
import { Sidebar } from './Sidebar';
import { TopBar } from './TopBar';

/** The frame of every signed-in page: sidebar, top bar and a scrolling content area. */
export function MainLayout() {
  return (
    <Box sx={{ display: 'flex', width: '100vw', height: '100vh' }}>
      <Sidebar />
      <Box sx={{ flexGrow: 1, display: 'flex', flexDirection: 'column', overflow: 'hidden', minWidth: 0 }}>
        <TopBar />
        <Box component="main" sx={{ flexGrow: 1, overflow: 'auto', bgcolor: 'background.default', p: 2 }}>
          <Outlet />
        </Box>
      </Box>
    </Box>
  );
}

export default MainLayout;
