import type { ReactNode } from 'react';
import Box from '@mui/material/Box';
import Typography from '@mui/material/Typography';

interface StatusPageProps {
  code: string;
  codeColor: string;
  codeSize: { xs: string; md: string };
  title: string;
  text: string;
  actions: ReactNode;
}

/** The centred column shared by the not-found and error pages. */
export function StatusPage({ code, codeColor, codeSize, title, text, actions }: StatusPageProps) {
  return (
    <Box
      sx={{
        minHeight: '60vh',
        display: 'flex',
        flexDirection: 'column',
        alignItems: 'center',
        justifyContent: 'center',
        textAlign: 'center',
        px: 3,
        height: '100%',
      }}
    >
      <Typography
        variant="h1"
        sx={{ fontWeight: 800, lineHeight: 1, mb: 1, color: codeColor, fontSize: codeSize }}
      >
        {code}
      </Typography>
      <Typography variant="h5" gutterBottom sx={{ fontWeight: 600 }}>
        {title}
      </Typography>
      <Typography color="text.secondary" sx={{ maxWidth: 400, mb: 4 }}>
        {text}
      </Typography>
      <Box sx={{ display: 'flex', gap: 2 }}>{actions}</Box>
    </Box>
  );
}
