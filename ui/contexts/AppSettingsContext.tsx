import { createContext, useCallback, useContext, useEffect, useMemo, useRef, useState, type ReactNode } from 'react';
import { api, type SettingsMap } from '../api';

/** Stands in until the stored settings arrive and fills keys the store lacks. */
export const defaultSettings: SettingsMap = {
  business_name: 'My Business',
  business_address: '',
  business_phone: '',
  business_email: '',
  business_gstin: '',
  business_state_code: '',
  business_tax_number: '',
  business_mode: 'retail',
  gst_enabled: 'false',
  default_tax_rate: '0',
  currency_symbol: '\u20B9',
  thermal_printer_name: '',
  bill_printer_name: '',
  kot_printer_name: '',
  receipt_paper_size: '80mm',
  bill_paper_size: 'A4',
  theme_mode: 'light',
  setup_completed: 'false',
};

export interface AppSettingsContextValue {
  settings: SettingsMap;
  isLoading: boolean;
  isSetupComplete: boolean;
  businessMode: string;
  gstEnabled: boolean;
  updateSetting: (key: string, value: string) => Promise<void>;
  updateSettings: (values: SettingsMap) => Promise<void>;
  refreshSettings: () => Promise<void>;
}

const AppSettingsContext = createContext<AppSettingsContextValue | null>(null);

/** The stored settings over the defaults; null when they could not be read. */
export async function loadSettings(): Promise<SettingsMap | null> {
  try {
    const stored = await api.settings.getAll();
    if (stored && typeof stored === 'object' && !Array.isArray(stored)) return { ...defaultSettings, ...stored };
  } catch (error) {
    console.error('Failed to load settings:', error);
  }
  return null;
}

export interface AppSettingsProviderProps {
  children: ReactNode;
  /** What `loadSettings` gave before the provider mounted; left out, the provider loads them itself. */
  loaded?: SettingsMap | null;
}

export function AppSettingsProvider({ children, loaded }: AppSettingsProviderProps) {
  const [settings, setSettings] = useState<SettingsMap>(loaded ?? defaultSettings);
  const [isLoading, setIsLoading] = useState(loaded === undefined);
  const preloaded = useRef(loaded !== undefined);

  const refreshSettings = useCallback(async () => {
    const stored = await loadSettings();
    if (stored) setSettings(stored);
  }, []);

  useEffect(() => {
    if (preloaded.current) return;
    refreshSettings().finally(() => setIsLoading(false));
  }, [refreshSettings]);

  const updateSetting = useCallback(async (key: string, value: string) => {
    await api.settings.set(key, value);
    setSettings((current) => ({ ...current, [key]: value }));
  }, []);

  const updateSettings = useCallback(async (values: SettingsMap) => {
    await api.settings.setMultiple(values);
    setSettings((current) => ({ ...current, ...values }));
  }, []);

  const value = useMemo<AppSettingsContextValue>(
    () => ({
      settings,
      isLoading,
      isSetupComplete: settings.setup_completed === 'true',
      businessMode: settings.business_mode ?? '',
      gstEnabled: settings.gst_enabled === 'true',
      updateSetting,
      updateSettings,
      refreshSettings,
    }),
    [settings, isLoading, updateSetting, updateSettings, refreshSettings],
  );

  return <AppSettingsContext.Provider value={value}>{children}</AppSettingsContext.Provider>;
}

export function useAppSettings(): AppSettingsContextValue {
  const context = useContext(AppSettingsContext);
  if (!context) throw new Error('useAppSettings must be used within an AppSettingsProvider');
  return context;
}
