import { useCallback, useEffect, useState } from 'react';
import { Avatar, Box, Button, Card, CardActionArea, Chip, Grid, Stack, Typography } from '@mui/material';
import AddIcon from '@mui/icons-material/Add';
import { CategoryDialog, DEFAULT_CATEGORY_COLOR, type CategoryCommands, type CategoryRecord } from './CategoryDialog';
import { DeleteConfirmation } from './DeleteConfirmation';
import { EditDeleteButtons } from './EditDeleteButtons';
import { useConfirmedDelete } from './useConfirmedDelete';
import { useDialogTarget } from './useDialogTarget';

const TILE_SIZE = { xs: 6, sm: 4, md: 3, lg: 2 };

/** Items per category, counted from the unfiltered list (every status counts). */
export function itemsPerCategory(items: readonly { category_id: number | null }[]): Map<number, number> {
  const counts = new Map<number, number>();
  for (const item of items) {
    if (item.category_id) counts.set(item.category_id, (counts.get(item.category_id) ?? 0) + 1);
  }
  return counts;
}

function CategoryTile({
  category,
  count,
  noun,
  dense,
  onEdit,
  onDelete,
}: {
  category: CategoryRecord;
  count: number;
  noun: string;
  dense: boolean;
  onEdit: () => void;
  onDelete: () => void;
}) {
  const badge = category.color || DEFAULT_CATEGORY_COLOR;
  const avatar = dense ? { width: 26, height: 26, fontSize: 13 } : { width: 36, height: 36, fontSize: 16 };
  return (
    <Card
      variant="outlined"
      sx={{
        borderTop: `3px solid ${category.color || '#ccc'}`,
        height: '100%',
        ...(dense && { '&:hover': { boxShadow: 3 } }),
      }}
    >
      <Box sx={{ p: dense ? 1.5 : 2 }}>
        <Stack direction="row" spacing={dense ? 1.25 : 1.5} alignItems="center">
          <Avatar sx={{ ...avatar, bgcolor: `${badge}20`, color: badge, fontWeight: 700 }}>
            {category.name.charAt(0).toUpperCase()}
          </Avatar>
          <Box minWidth={0} flexGrow={1}>
            <Typography variant="subtitle2" fontWeight={dense ? 600 : 700} noWrap title={category.name}>
              {category.name}
            </Typography>
            <Typography variant="caption" color="text.secondary" sx={dense ? { fontSize: '0.7rem' } : undefined}>
              {count} {noun}
            </Typography>
          </Box>
        </Stack>
        <Stack direction="row" justifyContent="flex-end" mt={dense ? 0.5 : 1}>
          <EditDeleteButtons name={category.name} onEdit={onEdit} onDelete={onDelete} />
        </Stack>
      </Box>
    </Card>
  );
}

export interface CategoriesPanelProps<C extends CategoryRecord> {
  commands: CategoryCommands<C>;
  /** The items whose categories are counted on the tiles. */
  items: () => Promise<readonly { category_id: number | null }[]>;
  heading: string;
  /** What the tile counts, plural ("items"). */
  noun: string;
  emptyText: string;
  /** The question asked before deleting a category holding `inUse` items. */
  deleteMessage: (category: C | null, inUse: number) => string;
  dense?: boolean;
  /** Called after a category was saved or deleted. */
  onCategoryChange?: () => void;
}

/** The tiles of a catalogue's categories, with their dialog and deletion. */
export function CategoriesPanel<C extends CategoryRecord>({
  commands,
  items,
  heading,
  noun,
  emptyText,
  deleteMessage,
  dense = false,
  onCategoryChange,
}: CategoriesPanelProps<C>) {
  const [categories, setCategories] = useState<C[]>([]);
  const [counts, setCounts] = useState<Map<number, number>>(new Map());
  const dialog = useDialogTarget<C>();

  const load = useCallback(() => {
    void commands
      .getAll()
      .then((rows) => {
        setCategories(rows);
        return items();
      })
      .then((rows) => setCounts(itemsPerCategory(rows)));
  }, [commands, items]);

  useEffect(load, [load]);

  const changed = () => {
    load();
    onCategoryChange?.();
  };

  const removal = useConfirmedDelete<C>((id) => commands.delete(id), changed, 'The category could not be deleted.');
  const inUse = removal.target ? (counts.get(removal.target.id) ?? 0) : 0;

  return (
    <Box>
      <Stack direction="row" alignItems="center" spacing={1.5} mb={2}>
        <Typography variant="h6" fontWeight={dense ? 600 : 700}>
          {heading}
        </Typography>
        <Chip size="small" variant="outlined" label={`${categories.length} total`} />
        <Box flexGrow={1} />
        <Button variant="contained" startIcon={<AddIcon />} onClick={() => dialog.show(null)}>
          Add Category
        </Button>
      </Stack>

      {categories.length === 0 && (
        <Typography color="text.secondary" mb={2}>
          {emptyText}
        </Typography>
      )}

      <Grid container spacing={2}>
        {categories.map((c) => (
          <Grid key={c.id} size={TILE_SIZE}>
            <CategoryTile
              category={c}
              count={counts.get(c.id) ?? 0}
              noun={noun}
              dense={dense}
              onEdit={() => dialog.show(c)}
              onDelete={() => removal.ask(c)}
            />
          </Grid>
        ))}
        <Grid size={TILE_SIZE}>
          <Card
            variant="outlined"
            sx={{
              height: '100%',
              minHeight: dense ? 96 : 112,
              borderStyle: 'dashed',
              borderWidth: 2,
              bgcolor: 'transparent',
            }}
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
        commands={commands}
        dense={dense}
        onClose={dialog.close}
        onSaved={changed}
      />

      <DeleteConfirmation removal={removal} title="Delete Category" message={deleteMessage(removal.target, inUse)} />
    </Box>
  );
}
