import { useEffect, useState, type ChangeEvent } from 'react';
import { Alert, Box, Stack, TextField, Tooltip, Typography } from '@mui/material';
import ColorizeIcon from '@mui/icons-material/Colorize';
import { api, type Category } from '../../api';
import { failureText } from '../../api/failureText';
import { FormDialog } from '../../widgets/FormDialog';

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

interface Props {
  open: boolean;
  category: Category | null;
  nextSortOrder: number;
  onClose: () => void;
  onSaved: () => void;
}

export function CategoryDialog({ open, category, nextSortOrder, onClose, onSaved }: Props) {
  const [name, setName] = useState('');
  const [description, setDescription] = useState('');
  const [color, setColor] = useState(DEFAULT_CATEGORY_COLOR);
  const [sortOrder, setSortOrder] = useState('0');
  const [saving, setSaving] = useState(false);
  const [error, setError] = useState<string | null>(null);

  useEffect(() => {
    if (!open) return;
    setName(category?.name ?? '');
    setDescription(category?.description ?? '');
    setColor(category?.color ?? DEFAULT_CATEGORY_COLOR);
    setSortOrder(String(category ? category.sort_order : nextSortOrder));
    setError(null);
  }, [open, category, nextSortOrder]);

  const save = async () => {
    if (!name.trim()) return;
    const parsed = Number.parseInt(sortOrder, 10);
    const record = { name, description, color, sort_order: Number.isNaN(parsed) ? 0 : parsed };
    setSaving(true);
    setError(null);
    try {
      if (category) await api.categories.update(category.id, record);
      else await api.categories.create(record);
      onClose();
      onSaved();
    } catch (reason) {
      setError(failureText(reason, 'The category could not be saved.'));
    } finally {
      setSaving(false);
    }
  };

  const pickerValue = /^#[0-9a-f]{6}$/i.test(color) ? color : DEFAULT_CATEGORY_COLOR;

  return (
    <FormDialog
      open={open}
      title={category ? 'Edit Category' : 'New Category'}
      maxWidth="xs"
      submitLabel={category ? 'Update' : 'Create'}
      submitDisabled={saving || !name.trim()}
      onSubmit={() => void save()}
      onClose={onClose}
    >
      <Stack spacing={2} sx={{ pt: 1 }}>
        {error && <Alert severity="error">{error}</Alert>}
        <TextField label="Category Name" autoFocus fullWidth value={name} onChange={(e) => setName(e.target.value)} />
        <TextField
          label="Description"
          fullWidth
          multiline
          minRows={2}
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
              return (
                <Box
                  key={swatch}
                  component="button"
                  type="button"
                  aria-label={swatch}
                  aria-pressed={chosen}
                  onClick={() => setColor(swatch)}
                  sx={{
                    width: 28,
                    height: 28,
                    borderRadius: '50%',
                    bgcolor: swatch,
                    cursor: 'pointer',
                    border: '2px solid',
                    borderColor: 'background.paper',
                    outline: chosen ? `2px solid ${swatch}` : 'none',
                    outlineOffset: 1,
                    p: 0,
                  }}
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
          fullWidth
          value={sortOrder}
          onChange={(e) => setSortOrder(e.target.value)}
        />
      </Stack>
    </FormDialog>
  );
}
