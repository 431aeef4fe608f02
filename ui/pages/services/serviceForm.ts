import type { CreateService, Service } from '../../api';

export const SERVICE_UNITS = ['hour', 'day', 'month', 'fixed', 'visit'] as const;
export const SERVICE_STATUSES = [
  { value: 'active', label: 'Active' },
  { value: 'inactive', label: 'Inactive' },
  { value: 'discontinued', label: 'Discontinued' },
] as const;

/** The service form's fields, held as the texts of its inputs. */
export interface ServiceFormValues {
  name: string;
  sacCode: string;
  categoryId: string; // '' for no category
  rate: string;
  unit: string;
  gstRate: string;
  description: string;
  status: string;
}

export const BLANK_SERVICE_FORM: ServiceFormValues = {
  name: '',
  sacCode: '',
  categoryId: '',
  rate: '',
  unit: 'fixed',
  gstRate: '18',
  description: '',
  status: 'active',
};

export function formFromService(s: Service): ServiceFormValues {
  return {
    name: s.name,
    sacCode: s.sac_code ?? '',
    categoryId: s.category_id ? String(s.category_id) : '',
    rate: String(s.rate),
    unit: s.unit,
    gstRate: String(s.gst_rate),
    description: s.description ?? '',
    status: s.status,
  };
}

/** The number the text holds, or 0. */
function numberOr0(text: string): number {
  const n = Number.parseFloat(text);
  return Number.isFinite(n) ? n : 0;
}

const textOrNull = (text: string): string | null => (text === '' ? null : text);

export function canSaveService(form: ServiceFormValues): boolean {
  return form.name.trim() !== '' && form.rate !== '';
}

/** The record sent: the name as typed, empty texts as null, an empty GST field as 0. */
export function serviceFromForm(form: ServiceFormValues): CreateService {
  return {
    name: form.name,
    sac_code: textOrNull(form.sacCode),
    category_id: form.categoryId === '' ? null : Number(form.categoryId),
    rate: numberOr0(form.rate),
    unit: form.unit,
    gst_rate: numberOr0(form.gstRate),
    description: textOrNull(form.description),
    status: form.status,
  };
}

/** Services per category, counted from the unfiltered list (every status counts). */
export function servicesPerCategory(services: readonly Pick<Service, 'category_id'>[]): Map<number, number> {
  const counts = new Map<number, number>();
  for (const s of services) if (s.category_id) counts.set(s.category_id, (counts.get(s.category_id) ?? 0) + 1);
  return counts;
}

/** What the Sort Order field holds: the typed text as a whole number, 0 when it is none. */
export function sortOrderFromText(text: string): number {
  const n = Number.parseInt(text, 10);
  return Number.isNaN(n) ? 0 : n;
}
