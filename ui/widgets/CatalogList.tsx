import type { ReactNode } from 'react';
import Box from '@mui/material/Box';
import { CategoryFilterBar, type SearchAndCategory, useCategoryFilteredList } from './CategoryFilteredList';
import { DeleteConfirmation } from './DeleteConfirmation';
import { EmptyTableRow, OutlinedTable, RowCount, type Column } from './TableParts';
import { useConfirmedDelete, type ConfirmedDelete } from './useConfirmedDelete';
import { useDialogTarget, type DialogTarget } from './useDialogTarget';

interface Named {
  id: number;
  name: string;
}

/**
 * A catalogue list screen's state: the rows by search and category, the row
 * the add-or-edit dialog shows, and the question before a delete (a reload
 * after it).
 */
export function useCatalogList<Row extends Named>(
  getCategories: () => Promise<Named[]>,
  getRows: (filters: SearchAndCategory) => Promise<Row[]>,
  remove: (id: number) => Promise<unknown>,
  deleteFailure: string,
): CatalogState<Row> {
  const list = useCategoryFilteredList(getCategories, getRows);
  const form = useDialogTarget<Row>();
  const removal = useConfirmedDelete<Row>(remove, list.load, deleteFailure);
  return { ...list, form, removal };
}

export type CatalogState<Row extends Named> = ReturnType<typeof useCategoryFilteredList<Row, Named>> & {
  form: DialogTarget<Row>;
  removal: ConfirmedDelete<Row>;
};

interface Props<Row extends Named> {
  catalog: CatalogState<Row>;
  /** What one row is, in lower case ("product"); its plural adds an s. */
  noun: string;
  categoryWidth: number;
  columns: readonly Column[];
  /** The add-or-edit dialog, driven by `catalog.form`. */
  dialog: ReactNode;
  children: ReactNode;
}

/**
 * Search and category filter above the catalogue's table, its count under it,
 * the add-or-edit dialog and the delete question.
 */
export function CatalogList<Row extends Named>({ catalog, noun, categoryWidth, columns, dialog, children }: Props<Row>) {
  const title = noun.charAt(0).toUpperCase() + noun.slice(1);
  const count = catalog.rows.length;
  const { removal } = catalog;
  return (
    <Box>
      <CategoryFilterBar
        search={catalog.search}
        onSearch={catalog.setSearch}
        searchPlaceholder={`Search ${noun}s...`}
        categoryId={catalog.categoryId}
        onCategory={catalog.setCategoryId}
        categories={catalog.categories}
        categoryWidth={categoryWidth}
        addLabel={`Add ${title}`}
        onAdd={() => catalog.form.show(null)}
      />
      <OutlinedTable columns={columns}>
        {children}
        {count === 0 && <EmptyTableRow colSpan={columns.length}>{`No ${noun}s found`}</EmptyTableRow>}
      </OutlinedTable>
      <RowCount count={count} one={noun} many={`${noun}s`} />
      {dialog}
      <DeleteConfirmation
        removal={removal}
        title={`Delete ${title}`}
        message={`Are you sure you want to delete "${removal.target?.name ?? ''}"?`}
      />
    </Box>
  );
}
