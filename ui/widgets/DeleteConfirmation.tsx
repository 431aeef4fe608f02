import { ConfirmDialog } from './ConfirmDialog';
import { ErrorSnackbar } from './ErrorSnackbar';
import type { ConfirmedDelete } from './useConfirmedDelete';

export interface DeleteConfirmationProps<T> {
  removal: ConfirmedDelete<T>;
  title: string;
  message: string;
}

/** The question before a delete, and the bar that shows a refused one. */
export function DeleteConfirmation<T>({ removal, title, message }: DeleteConfirmationProps<T>) {
  return (
    <>
      <ConfirmDialog
        open={removal.target !== null}
        title={title}
        message={message}
        confirmLabel="Delete"
        confirmColor="error"
        onConfirm={removal.confirm}
        onCancel={removal.cancel}
      />
      <ErrorSnackbar message={removal.failure} onClose={removal.clearFailure} />
    </>
  );
}

export default DeleteConfirmation;
