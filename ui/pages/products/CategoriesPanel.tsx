import { api } from '../../api';
import { CategoriesPanel as Panel } from '../../widgets/CategoriesPanel';

const items = () => api.products.getAll();

export function CategoriesPanel() {
  return (
    <Panel
      commands={api.categories}
      items={items}
      heading="Categories"
      noun="items"
      emptyText="No categories yet. Create your first category."
      deleteMessage={() => "Are you sure? Products in this category won't be deleted but will become uncategorized."}
    />
  );
}
