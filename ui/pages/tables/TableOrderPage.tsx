import { useEffect, type ReactNode } from 'react';
import { useSearchParams } from 'react-router-dom';
import { Box, Chip, Stack, Typography } from '@mui/material';
import TableRestaurantIcon from '@mui/icons-material/TableRestaurant';
import { useAuth } from '../../contexts/AuthContext';
import { useCart } from '../../contexts/CartContext';

/** The table id in the address, or null when it is absent or not a whole positive number. */
export function tableIdFrom(text: string | null): number | null {
  if (text === null || !/^\d{1,15}$/.test(text)) return null;
  const id = Number(text);
  return id > 0 ? id : null;
}

// The billing screen fills the window below the top bar; the header takes its share of that.
const HEADER_HEIGHT = 56;

/**
 * The billing screen under a header naming the table. The cart shows the
 * table's own bill while the screen is open and the counter bill again after;
 * the sale recorded here frees the table. The routes pass the billing screen in.
 */
export function TableOrderPage({ children }: { children: ReactNode }) {
  const [params] = useSearchParams();
  const tableId = tableIdFrom(params.get('tableId'));
  const tableName = params.get('tableName');
  const { user } = useAuth();
  const { openTable, leaveTable } = useCart();
  const userId = user?.id ?? null;

  useEffect(() => {
    if (tableId === null || userId === null) return;
    openTable({ tableId, label: tableName ?? `Table ${tableId}`, userId });
    return () => leaveTable(tableId);
  }, [tableId, tableName, userId, openTable, leaveTable]);

  if (tableName === null) return <>{children}</>;
  return (
    <Box sx={{ '& > .MuiBox-root:last-child': { height: `calc(100vh - 112px - ${HEADER_HEIGHT}px)` } }}>
      <Stack direction="row" spacing={1.5} alignItems="center" sx={{ height: HEADER_HEIGHT - 8, mb: 1 }}>
        <TableRestaurantIcon color="primary" />
        <Typography variant="h6" sx={{ minWidth: 0 }} noWrap>
          Order for Table <b>{tableName}</b>
        </Typography>
        <Chip variant="outlined" color="primary" label={`Table ${tableName}`} />
      </Stack>
      {children}
    </Box>
  );
}

export default TableOrderPage;
