import IconButton from '@mui/material/IconButton';
import Tooltip from '@mui/material/Tooltip';
import DeleteOutlineIcon from '@mui/icons-material/DeleteOutline';
import EditOutlinedIcon from '@mui/icons-material/EditOutlined';

export interface EditDeleteButtonsProps {
  onEdit: () => void;
  onDelete: () => void;
  /** Names the buttons ("Edit <name>"); without it they go by their tooltips. */
  name?: string;
}

/** The small edit and delete icons of a row or tile. */
export function EditDeleteButtons({ onEdit, onDelete, name }: EditDeleteButtonsProps) {
  // An aria-label key, even undefined, would hide the tooltip's own name.
  const label = (action: string) => (name === undefined ? {} : { 'aria-label': `${action} ${name}` });
  return (
    <>
      <Tooltip title="Edit">
        <IconButton size="small" {...label('Edit')} onClick={onEdit}>
          <EditOutlinedIcon fontSize="small" />
        </IconButton>
      </Tooltip>
      <Tooltip title="Delete">
        <IconButton size="small" color="error" {...label('Delete')} onClick={onDelete}>
          <DeleteOutlineIcon fontSize="small" />
        </IconButton>
      </Tooltip>
    </>
  );
}

export default EditDeleteButtons;
