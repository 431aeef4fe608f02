import Button from '@mui/material/Button';
import HomeIcon from '@mui/icons-material/Home';
import RefreshIcon from '@mui/icons-material/Refresh';
import { useNavigate } from 'react-router-dom';
import { StatusPage } from './StatusPage';

export function ErrorPage() {
  const navigate = useNavigate();
  return (
    <StatusPage
      code="Oops!"
      codeColor="error.main"
      codeSize={{ xs: '4rem', md: '6rem' }}
      title="Something went wrong"
      text="An unexpected error has occurred. Please try again or return to the dashboard."
      actions={
        <>
          <Button variant="outlined" size="large" startIcon={<RefreshIcon />} onClick={() => window.location.reload()}>
            Try Again
          </Button>
          <Button variant="contained" size="large" startIcon={<HomeIcon />} onClick={() => navigate('/')}>
            Go to Dashboard
          </Button>
        </>
      }
    />
  );
}

export default ErrorPage;
