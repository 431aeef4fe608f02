export type BusinessMode = 'retail' | 'restaurant' | 'service' | 'retail_amc';

/** Settings as one object of texts (booleans are "true"/"false"). */
export type SettingsMap = Record<string, string>;
