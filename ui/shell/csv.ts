// Moved to ui/lib; this stays while branches in flight still import from here.
export * from '../lib/csv';
