import Box from '@mui/material/Box';
import Button from '@mui/material/Button';
import HomeIcon from '@mui/icons-material/Home';
import { useNavigate } from 'react-router-dom';
import { StatusPage } from './StatusPage';

export function NotFoundPage() {
  const navigate = useNavigate();
  return (
    <Box sx={{ height: '100%', bgcolor: 'background.default', display: 'flex' }}>
      <Box sx={{ m: 'auto', width: '100%' }}>
        <StatusPage
          code="404"
          codeColor="text.secondary"
          codeSize={{ xs: '6rem', md: '8rem' }}
          title="Page not found"
          text="The page you are looking for does not exist or has been moved."
          actions={
            <Button variant="contained" size="large" startIcon={<HomeIcon />} onClick={() => navigate('/')}>
              Go to Dashboard
            </Button>
          }
        />
      </Box>
    </Box>
  );
}

export default NotFoundPage;
