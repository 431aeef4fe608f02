import { useCallback, useEffect, useState } from 'react';
import { Avatar, Box, Button, Card, CardActionArea, Chip, Grid, Stack, Typography } from '@mui/material';
import AddIcon from '@mui/icons-material/Add';
import { api, type Category } from '../../api';
import { DeleteConfirmation } from '../../widgets/DeleteConfirmation';
import { EditDeleteButtons } from '../../widgets/EditDeleteButtons';
import { useConfirmedDelete } from '../../widgets/useConfirmedDelete';
import { useDialogTarget } from '../../widgets/useDialogTarget';
import { CategoryDialog, DEFAULT_CATEGORY_COLOR } from './CategoryDialog';

const TILE_SIZE = { xs: 6, sm: 4, md: 3, lg: 2 };

function CategoryTile({
  category,
  count,
  onEdit,
  onDelete,
}: {
  category: Category;
  count: number;
  onEdit: () => void;
  onDelete: () => void;
}) {
  const badge = category.color || DEFAULT_CATEGORY_COLOR;
  return (
    <Card variant="outlined" sx={{ borderTop: `3px solid ${category.color || '#ccc'}`, height: '100%' }}>
      <Box sx={{ p: 2 }}>
        <Stack direction="row" spacing={1.5} alignItems="center">
          <Avatar sx={{ width: 36, height: 36, bgcolor: `${badge}20`, color: badge, fontWeight: 700, fontSize: 16 }}>
            {category.name.charAt(0).toUpperCase()}
          </Avatar>
          <Box minWidth={0} flexGrow={1}>
            <Typography variant="subtitle2" fontWeight={700} noWrap title={category.name}>
              {category.name}
            </Typography>
            <Typography variant="caption" color="text.secondary">
              {count} items
            </Typography>
          </Box>
        </Stack>
        <Stack direction="row" justifyContent="flex-end" mt={1}>
          <EditDeleteButtons onEdit={onEdit} onDelete={onDelete} />
        </Stack>
      </Box>
    </Card>
  );
}

export function CategoriesPanel() {
  const [categories, setCategories] = useState<Category[]>([]);
  const [counts, setCounts] = useState<Map<number, number>>(new Map());
  const dialog = useDialogTarget<Category>();

  const load = useCallback(() => {
    void api.categories
      .getAll()
      .then((rows) => {
        setCategories(rows);
        return api.products.getAll();
      })
      .then((products) => {
        const byCategory = new Map<number, number>();
        for (const p of products) {
          if (p.category_id != null) byCategory.set(p.category_id, (byCategory.get(p.category_id) ?? 0) + 1);
        }
        setCounts(byCategory);
      });
  }, []);

  useEffect(load, [load]);

  const removal = useConfirmedDelete<Category>(
    (id) => api.categories.delete(id),
    load,
    'The category could not be deleted.',
  );

  return (
    <Box>
      <Stack direction="row" alignItems="center" spacing={1.5} mb={2}>
        <Typography variant="h6" fontWeight={700}>
          Categories
        </Typography>
        <Chip size="small" variant="outlined" label={`${categories.length} total`} />
        <Box flexGrow={1} />
        <Button variant="contained" startIcon={<AddIcon />} onClick={() => dialog.show(null)}>
          Add Category
        </Button>
      </Stack>

      {categories.length === 0 && (
        <Typography color="text.secondary" mb={2}>
          No categories yet. Create your first category.
        </Typography>
      )}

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
            sx={{ height: '100%', minHeight: 112, borderStyle: 'dashed', borderWidth: 2, bgcolor: 'transparent' }}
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

      <CategoryDialog
        open={dialog.open}
        category={dialog.target}
        nextSortOrder={categories.length + 1}
        onClose={dialog.close}
        onSaved={load}
      />

      <DeleteConfirmation
        removal={removal}
        title="Delete Category"
        message="Are you sure? Products in this category won't be deleted but will become uncategorized."
      />
    </Box>
  );
}
