import { Chip } from '@mui/material';
import { partyTypeInfo } from './partyForm';

export function PartyTypeChip({ type }: { type: string }) {
  const info = partyTypeInfo(type);
  return <Chip size="small" variant="outlined" color={info.color} label={info.label} sx={{ fontWeight: 500 }} />;
}

export default PartyTypeChip;
