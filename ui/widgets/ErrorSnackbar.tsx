import Alert from '@mui/material/Alert';
import Snackbar from '@mui/material/Snackbar';

export interface ErrorSnackbarProps {
  /** The failure to show; null hides the bar. */
  message: string | null;
  onClose: () => void;
}

/** A failed action on a list screen, shown at the bottom until dismissed or timed out. */
export function ErrorSnackbar({ message, onClose }: ErrorSnackbarProps) {
  return (
    <Snackbar open={message !== null} autoHideDuration={6000} onClose={onClose}>
      <Alert severity="error" variant="filled" onClose={onClose}>
        {message}
      </Alert>
    </Snackbar>
  );
}

export default ErrorSnackbar;
