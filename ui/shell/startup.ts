// The answers the first screen waits for: the settings and the restored
// session. main.tsx imports this module before any other, so both commands
// go out while the rest of the script is still being evaluated, and the first
// render already has what it needs.
import { loadSettings } from '../contexts/AppSettingsContext';
import { restoreSession, type RestoredSession } from '../contexts/AuthContext';
import type { SettingsMap } from '../api';

export interface StartupState {
  settings: SettingsMap | null;
  session: RestoredSession | null;
}

export const startup: Promise<StartupState> = Promise.all([loadSettings(), restoreSession()]).then(
  ([settings, session]) => ({ settings, session }),
);
