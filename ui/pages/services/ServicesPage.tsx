import { useState } from 'react';
import { Box, Tab, Tabs } from '@mui/material';
import { PageTitle } from '../../shell/PageTitle';
import { ServicesList } from './ServicesList';
import { ServiceCategoriesPanel } from './ServiceCategoriesPanel';

export function ServicesPage() {
  const [tab, setTab] = useState(0);
  return (
    <Box>
      <PageTitle>Services & Categories</PageTitle>
      <Tabs value={tab} onChange={(_, value: number) => setTab(value)} sx={{ mb: 2, borderBottom: 1, borderColor: 'divider' }}>
        <Tab label="Services" />
        <Tab label="Categories" />
      </Tabs>
      {/* Each tab mounts afresh when chosen, so it loads its data again. */}
      {tab === 0 ? <ServicesList /> : <ServiceCategoriesPanel />}
    </Box>
  );
}
