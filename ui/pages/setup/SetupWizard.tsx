// Stand-in for the first-run wizard; the real one replaces this file.
import Box from '@mui/material/Box';
import Typography from '@mui/material/Typography';

export function SetupWizard() {
  return (
    <Box sx={{ height: '100%', display: 'flex', alignItems: 'center', justifyContent: 'center' }}>
      <Typography variant="h5">Corvello setup</Typography>
    </Box>
  );
}

export default SetupWizard;
