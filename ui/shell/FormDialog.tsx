// Moved to ui/widgets; this stays while branches in flight still import from here.
export * from '../widgets/FormDialog';
export { default } from '../widgets/FormDialog';
