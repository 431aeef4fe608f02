// Moved to ui/widgets; this stays while branches in flight still import from here.
export * from '../widgets/EditDeleteButtons';
export { default } from '../widgets/EditDeleteButtons';
