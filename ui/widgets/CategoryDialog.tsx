import { useEffect, useState, type ChangeEvent } from 'react';
import { Alert, Box, Stack, TextField, Tooltip, Typography } from '@mui/material';
import ColorizeIcon from '@mui/icons-material/Colorize';
import { failureText } from '../api/failureText';
import { FormDialog } from './FormDialog';
import { formChanged } from './formValues';

export const CATEGORY_PALETTE = [
  '#1565C0',
  '#2E7D32',
  '#FF8F00',
  '#C62828',
  '#6A1B9A',
  '#00838F',
  '#4E342E',
  '#37474F',
  '#AD1457',
  '#00695C',
  '#E65100',
  '#283593',
];
export const DEFAULT_CATEGORY_COLOR = '#1565C0';

/** What product and service categories share. */
export interface CategoryRecord {
  id: number;
  name: string;
  description: string | null;
  color: string | null;
  sort_order: number;
}

export interface CategoryFields {
  name: string;
  description: string;
  color: string;
  sort_order: number;
}

/** The commands of one kind of category. */
export interface CategoryCommands<C extends CategoryRecord> {
  getAll: () => Promise<C[]>;
  create: (record: CategoryFields) => Promise<unknown>;
  update: (id: number, record: CategoryFields) => Promise<unknown>;
  delete: (id: number) => Promise<unknown>;
}

/** What the Sort Order field holds: the typed text as a whole number, 0 when it is none. */
export function sortOrderFromText(text: string): number {
  const n = Number.parseInt(text, 10);
  return Number.isNaN(n) ? 0 : n;
}

interface Props<C extends CategoryRecord> {
  open: boolean;
  category: C | null;
  nextSortOrder: number;
  commands: CategoryCommands<C>;
  /** The smaller fields and swatches of the services screen. */
  dense?: boolean;
  onClose: () => void;
  onSaved: () => void;
}

export function CategoryDialog<C extends CategoryRecord>({
  open,
  category,
  nextSortOrder,
  commands,
  dense = false,
  onClose,
  onSaved,
}: Props<C>) {
  const [name, setName] = useState('');
  const [description, setDescription] = useState('');
  const [color, setColor] = useState(DEFAULT_CATEGORY_COLOR);
  const [sortOrder, setSortOrder] = useState('0');
  const [opened, setOpened] = useState({ name: '', description: '', color: DEFAULT_CATEGORY_COLOR, sortOrder: '0' });
  const [saving, setSaving] = useState(false);
  const [error, setError] = useState<string | null>(null);

  useEffect(() => {
    if (!open) return;
    const values = {
      name: category?.name ?? '',
      description: category?.description ?? '',
      color: category?.color || DEFAULT_CATEGORY_COLOR,
      sortOrder: String(category ? category.sort_order : nextSortOrder),
    };
    setOpened(values);
    setName(values.name);
    setDescription(values.description);
    setColor(values.color);
    setSortOrder(values.sortOrder);
    setError(null);
  }, [open, category, nextSortOrder]);

  const save = async () => {
    if (!name.trim()) return;
    const record = { name, description, color, sort_order: sortOrderFromText(sortOrder) };
    setSaving(true);
    setError(null);
    try {
      if (category) await commands.update(category.id, record);
      else await commands.create(record);
      onClose();
      onSaved();
    } catch (reason) {
      setError(failureText(reason, 'The category could not be saved.'));
    } finally {
      setSaving(false);
    }
  };

  const pickerValue = /^#[0-9a-f]{6}$/i.test(color) ? color : DEFAULT_CATEGORY_COLOR;
  const size = dense ? 'small' : 'medium';

  return (
    <FormDialog
      open={open}
      title={category ? 'Edit Category' : 'New Category'}
      maxWidth="xs"
      submitLabel={category ? 'Update' : 'Create'}
      submitDisabled={saving || !name.trim()}
      onSubmit={() => void save()}
      onClose={onClose}
      dirty={formChanged(opened, { name, description, color, sortOrder })}
    >
      <Stack spacing={2} sx={{ pt: 1 }}>
        {error && <Alert severity="error">{error}</Alert>}
        <TextField
          label="Category Name"
          size={size}
          autoFocus
          fullWidth
          value={name}
          onChange={(e) => setName(e.target.value)}
        />
        <TextField
          label="Description"
          size={size}
          fullWidth
          multiline={!dense}
          minRows={dense ? undefined : 2}
          value={description}
          onChange={(e) => setDescription(e.target.value)}
        />
        <Box>
          <Typography variant="caption" color="text.secondary">
            Color
          </Typography>
          <Stack direction="row" flexWrap="wrap" gap={1} alignItems="center" mt={0.5}>
            {CATEGORY_PALETTE.map((swatch) => {
              const chosen = swatch.toLowerCase() === color.toLowerCase();
              const ring = dense
                ? {
                    border: chosen ? '3px solid' : '2px solid transparent',
                    borderColor: chosen ? 'text.primary' : 'transparent',
                    transition: 'transform 0.15s',
                    '&:hover': { transform: 'scale(1.2)' },
                  }
                : {
                    border: '2px solid',
                    borderColor: 'background.paper',
                    outline: chosen ? `2px solid ${swatch}` : 'none',
                    outlineOffset: 1,
                  };
              return (
                <Box
                  key={swatch}
                  component="button"
                  type="button"
                  aria-label={swatch}
                  aria-pressed={chosen}
                  onClick={() => setColor(swatch)}
                  sx={{ width: 28, height: 28, p: 0, borderRadius: '50%', bgcolor: swatch, cursor: 'pointer', ...ring }}
                />
              );
            })}
            <Tooltip title="Custom colour">
              <Box sx={{ position: 'relative', width: 28, height: 28 }}>
                <Box
                  component="input"
                  type="color"
                  aria-label="Custom colour"
                  value={pickerValue}
                  onChange={(e: ChangeEvent<HTMLInputElement>) => setColor(e.target.value)}
                  sx={{
                    width: 28,
                    height: 28,
                    p: 0,
                    border: 'none',
                    borderRadius: '50%',
                    bgcolor: 'transparent',
                    cursor: 'pointer',
                    overflow: 'hidden',
                    '&::-webkit-color-swatch-wrapper': { p: 0 },
                    '&::-webkit-color-swatch': { border: 'none', borderRadius: '50%' },
                  }}
                />
                <ColorizeIcon
                  sx={{
                    position: 'absolute',
                    inset: 6,
                    fontSize: 16,
                    color: '#fff',
                    pointerEvents: 'none',
                    filter: 'drop-shadow(0 0 1px rgba(0,0,0,0.6))',
                  }}
                />
              </Box>
            </Tooltip>
          </Stack>
        </Box>
        <TextField
          label="Sort Order"
          type="number"
          size={size}
          fullWidth={!dense}
          value={sortOrder}
          onChange={(e) => setSortOrder(e.target.value)}
          sx={dense ? { width: 120 } : undefined}
        />
      </Stack>
    </FormDialog>
  );
}
