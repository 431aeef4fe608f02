import { useState } from 'react';
import { Box, Tab, Tabs } from '@mui/material';
import { PageTitle } from '../../widgets/PageTitle';
import { ProductsList } from './ProductsList';
import { CategoriesPanel } from './CategoriesPanel';

export function ProductsPage() {
  const [tab, setTab] = useState(0);
  return (
    <Box>
      <PageTitle>Products & Categories</PageTitle>
      <Tabs value={tab} onChange={(_, value: number) => setTab(value)} sx={{ mb: 2, borderBottom: 1, borderColor: 'divider' }}>
        <Tab label="Products" />
        <Tab label="Categories" />
      </Tabs>
      {/* Each panel mounts afresh when its tab is chosen, so it reloads its data. */}
      {tab === 0 ? <ProductsList /> : <CategoriesPanel />}
    </Box>
  );
}
