import type { ReactNode } from 'react';
import { Box, Card, Stack, Typography } from '@mui/material';

interface Props {
  label: string;
  value: ReactNode;
  color: string;
  icon: ReactNode;
}

/** A small figure with a coloured left edge, used at the top of each inventory tab. */
export function FigureCard({ label, value, color, icon }: Props) {
  return (
    <Card variant="outlined" sx={{ borderLeft: `3px solid ${color}`, height: '100%' }}>
      <Stack direction="row" spacing={1.5} alignItems="center" sx={{ p: 1.5 }}>
        <Box sx={{ color, display: 'flex' }}>{icon}</Box>
        <Box minWidth={0}>
          <Typography variant="caption" color="text.secondary" noWrap component="div">
            {label}
          </Typography>
          <Typography variant="h6" fontWeight={700} sx={{ fontFamily: 'monospace', lineHeight: 1.3 }} noWrap>
            {value}
          </Typography>
        </Box>
      </Stack>
    </Card>
  );
}
