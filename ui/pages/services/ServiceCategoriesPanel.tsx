import { api, type ServiceCategory } from '../../api';
import { CategoriesPanel } from '../../widgets/CategoriesPanel';

const items = () => api.services.getAll();

const deleteMessage = (category: ServiceCategory | null, inUse: number) =>
  inUse > 0
    ? `"${category?.name ?? ''}" has ${inUse} service(s). Move or remove them before deleting the category.`
    : `Are you sure you want to delete "${category?.name ?? ''}"?`;

export interface ServiceCategoriesPanelProps {
  /** Called after a category was saved or deleted. */
  onCategoryChange?: () => void;
}

export function ServiceCategoriesPanel({ onCategoryChange }: ServiceCategoriesPanelProps) {
  return (
    <CategoriesPanel
      commands={api.serviceCategories}
      items={items}
      heading="Service Categories"
      noun="services"
      emptyText="No service categories yet. Create your first category."
      deleteMessage={deleteMessage}
      dense
      onCategoryChange={onCategoryChange}
    />
  );
}
