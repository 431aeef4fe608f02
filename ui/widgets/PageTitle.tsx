import type { ReactNode } from 'react';
import Typography from '@mui/material/Typography';

/** A screen's title, in the one heading style of every screen. */
export function PageTitle({ children, gutterBottom = true }: { children: ReactNode; gutterBottom?: boolean }) {
  return (
    <Typography variant="h5" fontWeight={700} gutterBottom={gutterBottom}>
      {children}
    </Typography>
  );
}

export default PageTitle;
