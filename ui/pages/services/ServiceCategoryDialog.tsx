import { useEffect, useState, type ChangeEvent } from 'react';
import { Alert, Box, Stack, TextField, Tooltip, Typography } from '@mui/material';
import ColorizeIcon from '@mui/icons-material/Colorize';
import { api, type CreateServiceCategory, type ServiceCategory } from '../../api';
import { failureText } from '../../api/failureText';
import { FormDialog } from '../../shell/FormDialog';
import { sortOrderFromText } from './serviceForm';

export const SERVICE_CATEGORY_PALETTE = [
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
export const DEFAULT_SERVICE_CATEGORY_COLOR = '#1565C0';

interface Props {
  open: boolean;
  category: ServiceCategory | null;
  nextSortOrder: number;
  onClose: () => void;
  onSaved: () => void;
}

export function ServiceCategoryDialog({ open, category, nextSortOrder, onClose, onSaved }: Props) {
  const [form, setForm] = useState<CreateServiceCategory & { description: string; color: string; sort_order: number }>(
    { name: '', description: '', color: DEFAULT_SERVICE_CATEGORY_COLOR, sort_order: 0 },
  );
  const [saving, setSaving] = useState(false);
  const [error, setError] = useState<string | null>(null);

  useEffect(() => {
    if (!open) return;
    setForm({
      name: category?.name ?? '',
      description: category?.description ?? '',
      color: category?.color || DEFAULT_SERVICE_CATEGORY_COLOR,
      sort_order: category ? category.sort_order : nextSortOrder,
    });
    setError(null);
  }, [open, category, nextSortOrder]);

  const save = async () => {
    if (!form.name.trim()) return;
    setSaving(true);
    setError(null);
    try {
      if (category) await api.serviceCategories.update(category.id, form);
      else await api.serviceCategories.create(form);
      onClose();
      onSaved();
    } catch (reason) {
      setError(failureText(reason, 'The category could not be saved.'));
    } finally {
      setSaving(false);
    }
  };

  const pickerValue = /^#[0-9a-f]{6}$/i.test(form.color) ? form.color : DEFAULT_SERVICE_CATEGORY_COLOR;

  return (
    <FormDialog
      open={open}
      title={category ? 'Edit Category' : 'New Category'}
      maxWidth="xs"
      submitLabel={category ? 'Update' : 'Create'}
      submitDisabled={saving || !form.name.trim()}
      onSubmit={() => void save()}
      onClose={onClose}
    >
      <Stack spacing={2} sx={{ pt: 1 }}>
        {error && <Alert severity="error">{error}</Alert>}
        <TextField
          label="Category Name"
          size="small"
          autoFocus
          fullWidth
          value={form.name}
          onChange={(e) => setForm((f) => ({ ...f, name: e.target.value }))}
        />
        <TextField
          label="Description"
          size="small"
          fullWidth
          value={form.description}
          onChange={(e) => setForm((f) => ({ ...f, description: e.target.value }))}
        />
        <Box>
          <Typography variant="caption" color="text.secondary">
            Color
          </Typography>
          <Stack direction="row" flexWrap="wrap" gap={1} alignItems="center" mt={0.5}>
            {SERVICE_CATEGORY_PALETTE.map((swatch) => {
              const chosen = swatch.toLowerCase() === form.color.toLowerCase();
              return (
                <Box
                  key={swatch}
                  component="button"
                  type="button"
                  aria-label={swatch}
                  aria-pressed={chosen}
                  onClick={() => setForm((f) => ({ ...f, color: swatch }))}
                  sx={{
                    width: 28,
                    height: 28,
                    p: 0,
                    borderRadius: '50%',
                    bgcolor: swatch,
                    cursor: 'pointer',
                    border: chosen ? '3px solid' : '2px solid transparent',
                    borderColor: chosen ? 'text.primary' : 'transparent',
                    transition: 'transform 0.15s',
                    '&:hover': { transform: 'scale(1.2)' },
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
                  onChange={(e: ChangeEvent<HTMLInputElement>) => setForm((f) => ({ ...f, color: e.target.value }))}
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
          size="small"
          value={form.sort_order}
          onChange={(e) => setForm((f) => ({ ...f, sort_order: sortOrderFromText(e.target.value) }))}
          sx={{ width: 120 }}
        />
      </Stack>
    </FormDialog>
  );
}
