import { useCallback, useEffect, useState } from 'react';
import { Box, Button, Stack } from '@mui/material';
import AddIcon from '@mui/icons-material/Add';
import { SearchField } from './SearchField';
import { SelectField, recordChoices } from './SelectField';
import { useNewestOnly } from './useNewestOnly';

export interface SearchAndCategory {
  search?: string | null;
  category_id?: number | null;
}

/**
 * A catalogue list filtered by search text and category: the categories are
 * read once, the rows again whenever a filter changes (newest answer wins).
 * Filters left empty are not sent.
 */
export function useCategoryFilteredList<Row, Category>(
  getCategories: () => Promise<Category[]>,
  getRows: (filters: SearchAndCategory) => Promise<Row[]>,
) {
  const [search, setSearch] = useState('');
  const [categoryId, setCategoryId] = useState('');
  const [categories, setCategories] = useState<Category[]>([]);
  const [rows, setRows] = useState<Row[]>([]);
  const newest = useNewestOnly();

  useEffect(() => {
    void getCategories().then(setCategories);
  }, [getCategories]);

  const load = useCallback(() => {
    const filters: SearchAndCategory = {};
    if (search) filters.search = search;
    if (categoryId) filters.category_id = Number.parseInt(categoryId, 10);
    newest(getRows(filters), setRows);
  }, [newest, getRows, search, categoryId]);

  useEffect(load, [load]);

  return { search, setSearch, categoryId, setCategoryId, categories, rows, load };
}

interface BarProps {
  search: string;
  onSearch: (text: string) => void;
  searchPlaceholder: string;
  categoryId: string;
  onCategory: (id: string) => void;
  categories: readonly { id: number; name: string }[];
  categoryWidth: number;
  addLabel: string;
  onAdd: () => void;
}

/** Search field, category filter and the add button above a catalogue table. */
export function CategoryFilterBar(props: BarProps) {
  return (
    <Stack direction={{ xs: 'column', sm: 'row' }} spacing={2} alignItems={{ sm: 'center' }} mb={2}>
      <SearchField value={props.search} onChange={props.onSearch} placeholder={props.searchPlaceholder} />
      <SelectField
        size="small"
        label="Category"
        none="All Categories"
        choices={recordChoices(props.categories, (c) => c.name)}
        value={props.categoryId}
        onChange={(e) => props.onCategory(e.target.value)}
        sx={{ minWidth: props.categoryWidth }}
      />
      <Box flexGrow={1} />
      <Button variant="contained" startIcon={<AddIcon />} onClick={props.onAdd}>
        {props.addLabel}
      </Button>
    </Stack>
  );
}
