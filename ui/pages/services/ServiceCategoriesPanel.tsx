import { useCallback, useEffect, useState } from 'react';
import { Avatar, Box, Button, Card, CardActionArea, Chip, Grid, Stack, Typography } from '@mui/material';
import AddIcon from '@mui/icons-material/Add';
import CategoryOutlinedIcon from '@mui/icons-material/CategoryOutlined';
import { api, type ServiceCategory } from '../../api';
import { DeleteConfirmation } from '../../shell/DeleteConfirmation';
import { EditDeleteButtons } from '../../shell/EditDeleteButtons';
import { useConfirmedDelete } from '../../shell/useConfirmedDelete';
import { useDialogTarget } from '../../shell/useDialogTarget';
import { DEFAULT_SERVICE_CATEGORY_COLOR, ServiceCategoryDialog } from './ServiceCategoryDialog';
import { servicesPerCategory } from './serviceForm';

const TILE_SIZE = { xs: 6, sm: 4, md: 3, lg: 2 };

function CategoryTile({
  category,
  count,
  onEdit,
  onDelete,
}: {
  category: ServiceCategory;
  count: number;
  onEdit: () => void;
  onDelete: () => void;
}) {
  const badge = category.color || DEFAULT_SERVICE_CATEGORY_COLOR;
  return (
    <Card
      variant="outlined"
      sx={{ borderTop: `3px solid ${category.color || '#ccc'}`, height: '100%', '&:hover': { boxShadow: 3 } }}
    >
      <Box sx={{ p: 1.5 }}>
        <Stack direction="row" spacing={1.25} alignItems="center">
          <Avatar sx={{ width: 26, height: 26, bgcolor: `${badge}20`, color: badge, fontWeight: 700, fontSize: 13 }}>
            {category.name.charAt(0)}
          </Avatar>
          <Box minWidth={0} flexGrow={1}>
            <Typography variant="subtitle2" fontWeight={600} noWrap title={category.name}>
              {category.name}
            </Typography>
            <Typography variant="caption" color="text.secondary" sx={{ fontSize: '0.7rem' }}>
              {count} services
            </Typography>
          </Box>
        </Stack>
        <Stack direction="row" justifyContent="flex-end" mt={0.5}>
          <EditDeleteButtons name={category.name} onEdit={onEdit} onDelete={onDelete} />
        </Stack>
      </Box>
    </Card>
  );
}

export interface ServiceCategoriesPanelProps {
  /** Called after a category was saved or deleted. */
  onCategoryChange?: () => void;
}

export function ServiceCategoriesPanel({ onCategoryChange }: ServiceCategoriesPanelProps) {
  const [categories, setCategories] = useState<ServiceCategory[]>([]);
  const [counts, setCounts] = useState<Map<number, number>>(new Map());
  const dialog = useDialogTarget<ServiceCategory>();

  const load = useCallback(() => {
    void api.serviceCategories
      .getAll()
      .then((rows) => {
        setCategories(rows);
        return api.services.getAll();
      })
      .then((services) => setCounts(servicesPerCategory(services)));
  }, []);

  useEffect(load, [load]);

  const changed = () => {
    load();
    onCategoryChange?.();
  };

  const removal = useConfirmedDelete<ServiceCategory>(
    (id) => api.serviceCategories.delete(id),
    changed,
    'The category could not be deleted.',
  );
  const inUse = removal.target ? (counts.get(removal.target.id) ?? 0) : 0;

  return (
    <Box>
      <Stack direction="row" alignItems="center" spacing={1.5} mb={2}>
        <Typography variant="h6" fontWeight={600}>
          Service Categories
        </Typography>
        <Chip size="small" variant="outlined" label={`${categories.length} total`} />
        <Box flexGrow={1} />
        <Button variant="contained" startIcon={<AddIcon />} onClick={() => dialog.show(null)}>
          Add Category
        </Button>
      </Stack>

      <Grid container spacing={2}>
        {categories.map((c) => (
          <Grid key={c.id} size={TILE_SIZE}>
            <CategoryTile
              category={c}
              count={counts.get(c.id) ?? 0}
              onEdit={() => dialog.show(c)}
              onDelete={() => removal.ask(c)}
            />
          </Grid>
        ))}
        <Grid size={TILE_SIZE}>
          <Card
            variant="outlined"
            sx={{ height: '100%', minHeight: 96, borderStyle: 'dashed', borderWidth: 2, bgcolor: 'transparent' }}
          >
            <CardActionArea
              onClick={() => dialog.show(null)}
              sx={{ height: '100%', display: 'flex', flexDirection: 'column', gap: 0.5, color: 'text.secondary' }}
            >
              <AddIcon />
              <Typography variant="body2" fontWeight={600}>
                Add Category
              </Typography>
            </CardActionArea>
          </Card>
        </Grid>
      </Grid>

      {categories.length === 0 && (
        <Stack alignItems="center" spacing={1} sx={{ py: 6, color: 'text.secondary' }}>
          <CategoryOutlinedIcon sx={{ fontSize: 56, opacity: 0.4 }} />
          <Typography>No service categories yet. Create your first category.</Typography>
        </Stack>
      )}

      <ServiceCategoryDialog
        open={dialog.open}
        category={dialog.target}
        nextSortOrder={categories.length + 1}
        onClose={dialog.close}
        onSaved={changed}
      />

      <DeleteConfirmation
        removal={removal}
        title="Delete Category"
        message={
          inUse > 0
            ? `"${removal.target?.name ?? ''}" has ${inUse} service(s). Move or remove them before deleting the category.`
            : `Are you sure you want to delete "${removal.target?.name ?? ''}"?`
        }
      />
    </Box>
  );
}
