import { useCallback, useEffect, useMemo, useState, type ChangeEvent } from 'react';
import { useNavigate } from 'react-router-dom';
import {
  Alert,
  Box,
  Button,
  Card,
  CardActionArea,
  Chip,
  Grid,
  Paper,
  Stack,
  Tab,
  Tabs,
  TextField,
  Typography,
} from '@mui/material';
import AddIcon from '@mui/icons-material/Add';
import PersonOutlineIcon from '@mui/icons-material/PersonOutline';
import TableRestaurantIcon from '@mui/icons-material/TableRestaurant';
import { api, type RestaurantTable } from '../../api';
import { failureText } from '../../api/failureText';
import { useCart } from '../../contexts/CartContext';
import { FormDialog } from '../../widgets/FormDialog';
import { PageTitle } from '../../widgets/PageTitle';
import { useNewestOnly } from '../../widgets/useNewestOnly';
import { orderAddress } from '../../lib/orderAddress';
import {
  capacityFromText,
  cardAction,
  countByStatus,
  floorsOf,
  statusColour,
  statusLabel,
  tablesShown,
} from './tables';

function TableCard({ table, onOpen }: { table: RestaurantTable; onOpen: (table: RestaurantTable) => void }) {
  const colour = statusColour(table.status);
  const opens = cardAction(table.status) !== 'none';
  return (
    <Card
      variant="outlined"
      data-testid="table-card"
      sx={{
        border: `2px solid ${colour}`,
        height: '100%',
        transition: 'transform 0.15s, box-shadow 0.15s',
        '&:hover': { transform: 'translateY(-2px)', boxShadow: 4 },
      }}
    >
      <CardActionArea
        onClick={() => onOpen(table)}
        disabled={!opens}
        sx={{ height: '100%', p: 2, display: 'flex', flexDirection: 'column', alignItems: 'center', gap: 0.75 }}
      >
        <TableRestaurantIcon sx={{ fontSize: 40, color: colour }} />
        <Typography fontWeight={700} textAlign="center" sx={{ wordBreak: 'break-word' }}>
          {table.name}
        </Typography>
        <Stack direction="row" spacing={0.5} alignItems="center" color="text.secondary">
          <PersonOutlineIcon fontSize="small" />
          <Typography variant="body2">{table.capacity} seats</Typography>
        </Stack>
        <Chip
          size="small"
          label={statusLabel(table.status)}
          sx={{ color: colour, bgcolor: `${colour}20`, fontWeight: 600 }}
        />
      </CardActionArea>
    </Card>
  );
}

interface AddTableValues {
  name: string;
  capacity: string;
  floor: string;
}

const PRESET: AddTableValues = { name: '', capacity: '4', floor: 'Main' };

function AddTableDialog({ open, onClose, onCreated }: { open: boolean; onClose: () => void; onCreated: () => void }) {
  const [values, setValues] = useState<AddTableValues>(PRESET);
  const [error, setError] = useState<string | null>(null);
  const [saving, setSaving] = useState(false);

  const close = () => {
    setError(null);
    onClose();
  };

  const create = async () => {
    if (!values.name.trim() || saving) return;
    setSaving(true);
    setError(null);
    try {
      await api.tables.create({
        name: values.name,
        capacity: capacityFromText(values.capacity),
        floor: values.floor || 'Main',
      });
      setValues(PRESET);
      onClose();
      onCreated();
    } catch (failure) {
      setError(failureText(failure, 'The table could not be created.'));
    } finally {
      setSaving(false);
    }
  };

  const field = (key: keyof AddTableValues) => ({
    value: values[key],
    onChange: (e: ChangeEvent<HTMLInputElement>) => setValues((v) => ({ ...v, [key]: e.target.value })),
  });

  return (
    <FormDialog
      open={open}
      title="Add Table"
      maxWidth="xs"
      submitLabel="Create"
      submitDisabled={!values.name.trim() || saving}
      onSubmit={() => void create()}
      onClose={close}
    >
      <Stack spacing={2} sx={{ pt: 1 }}>
        {error && <Alert severity="error">{error}</Alert>}
        <TextField label="Table Name" autoFocus fullWidth {...field('name')} />
        <TextField label="Capacity" type="number" fullWidth {...field('capacity')} />
        <TextField label="Floor" fullWidth {...field('floor')} />
      </Stack>
    </FormDialog>
  );
}

export function TablesPage() {
  const navigate = useNavigate();
  const [tables, setTables] = useState<RestaurantTable[]>([]);
  const [floorIndex, setFloorIndex] = useState(0);
  const [adding, setAdding] = useState(false);
  const newest = useNewestOnly();
  const { billSaved } = useCart();

  // After the table just left is written, so its card shows where it stands.
  const load = useCallback(
    () => newest(billSaved().then(() => api.tables.getAll()), setTables),
    [newest, billSaved],
  );
  useEffect(load, [load]);

  const floors = useMemo(() => floorsOf(tables), [tables]);
  const shown = useMemo(() => tablesShown(tables, floors, floorIndex), [tables, floors, floorIndex]);

  // A table's status follows its order in the back end: the first line kept there makes it occupied.
  const openTable = (table: RestaurantTable) => {
    if (cardAction(table.status) !== 'none') navigate(orderAddress(table));
  };

  return (
    <Box>
      <Stack direction="row" alignItems="center" spacing={1.5} flexWrap="wrap" useFlexGap mb={2}>
        <PageTitle gutterBottom={false}>Tables</PageTitle>
        <Chip size="small" color="success" label={`${countByStatus(tables, 'vacant')} Available`} />
        <Chip size="small" color="warning" label={`${countByStatus(tables, 'occupied')} Occupied`} />
        <Box flexGrow={1} />
        <Button variant="outlined" startIcon={<AddIcon />} onClick={() => setAdding(true)}>
          Add Table
        </Button>
      </Stack>

      {floors.length > 1 && (
        <Tabs
          value={Math.min(floorIndex, floors.length - 1)}
          onChange={(_, v: number) => setFloorIndex(v)}
          sx={{ mb: 2, borderBottom: 1, borderColor: 'divider' }}
        >
          {floors.map((floor) => (
            <Tab key={floor} label={floor} />
          ))}
        </Tabs>
      )}

      {tables.length === 0 ? (
        <Paper variant="outlined" sx={{ p: 6, textAlign: 'center', color: 'text.secondary' }}>
          <TableRestaurantIcon sx={{ fontSize: 56, opacity: 0.4, mb: 1 }} />
          <Typography>No tables yet. Add the restaurant's tables to take orders at them.</Typography>
        </Paper>
      ) : (
        <Grid container spacing={2}>
          {shown.map((table) => (
            <Grid key={table.id} size={{ xs: 6, sm: 4, md: 3, lg: 2 }}>
              <TableCard table={table} onOpen={openTable} />
            </Grid>
          ))}
        </Grid>
      )}

      <AddTableDialog open={adding} onClose={() => setAdding(false)} onCreated={load} />
    </Box>
  );
}

export default TablesPage;
