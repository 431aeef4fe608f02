import type { ReactNode } from 'react';
import { Box, Card, Grid, Stack, Typography, type GridProps } from '@mui/material';

export interface Figure {
  label: string;
  value: ReactNode;
  color: string;
  icon: ReactNode;
}

/** A small figure with a coloured left edge, as the counters at the top of a list. */
export function FigureCard({ label, value, color, icon }: Figure) {
  return (
    <Card variant="outlined" sx={{ borderLeft: `3px solid ${color}`, height: '100%' }}>
      <Stack direction="row" spacing={1.5} alignItems="center" sx={{ p: 1.5 }}>
        <Box sx={{ color, display: 'flex' }}>{icon}</Box>
        <Box minWidth={0}>
          <Typography variant="caption" color="text.secondary" noWrap component="div">
            {label}
          </Typography>
          <Typography
            variant="h6"
            fontWeight={700}
            sx={{ fontFamily: 'monospace', lineHeight: 1.3 }}
            noWrap
            data-label={label}
          >
            {value}
          </Typography>
        </Box>
      </Stack>
    </Card>
  );
}

/** A row of figure cards, each cell sized as `size` says. */
export function FigureCards({ cards, size, spacing }: { cards: Figure[]; size: GridProps['size']; spacing: number }) {
  return (
    <Grid container spacing={spacing} mb={2}>
      {cards.map((card) => (
        <Grid key={card.label} size={size}>
          <FigureCard {...card} />
        </Grid>
      ))}
    </Grid>
  );
}
