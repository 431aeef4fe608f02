import { useCallback, useEffect, useMemo, useRef, useState, type KeyboardEvent } from 'react';
import {
  Avatar,
  Badge,
  Box,
  Chip,
  Divider,
  IconButton,
  List,
  ListItemButton,
  Paper,
  Stack,
  TextField,
  Typography,
} from '@mui/material';
import ChatBubbleOutlineIcon from '@mui/icons-material/ChatBubbleOutline';
import SendIcon from '@mui/icons-material/Send';
import WifiOffIcon from '@mui/icons-material/WifiOff';
import { api, type ChatMessage, type ChatUser } from '../../api';
import { useAuth } from '../../contexts/AuthContext';
import { PageTitle } from '../../widgets/PageTitle';
import { useNewestOnly } from '../../widgets/useNewestOnly';
import { InstantSearchField } from '../../widgets/SearchField';
import { canSend, dayGroups, dayLabel, filterUsers, messageTime } from './chatFigures';

/** The browser's network flag, followed while the page is open. */
function useOnline(): boolean {
  const [online, setOnline] = useState(() => navigator.onLine);
  useEffect(() => {
    const up = () => setOnline(true);
    const down = () => setOnline(false);
    window.addEventListener('online', up);
    window.addEventListener('offline', down);
    return () => {
      window.removeEventListener('online', up);
      window.removeEventListener('offline', down);
    };
  }, []);
  return online;
}

function UserAvatar({ user }: { user: ChatUser }) {
  return (
    <Badge
      overlap="circular"
      variant="dot"
      anchorOrigin={{ vertical: 'bottom', horizontal: 'right' }}
      aria-label={user.is_online ? 'online' : 'offline'}
      sx={{
        '& .MuiBadge-badge': {
          bgcolor: user.is_online ? 'success.main' : 'grey.500',
          width: 10,
          height: 10,
          borderRadius: '50%',
          border: 2,
          borderColor: 'background.paper',
        },
      }}
    >
      <Avatar sx={{ width: 36, height: 36, fontSize: '1rem', bgcolor: 'primary.main' }}>
        {user.name.charAt(0).toUpperCase()}
      </Avatar>
    </Badge>
  );
}

export function ChatsPage() {
  const { user } = useAuth();
  const me = user?.id ?? null;
  const online = useOnline();
  const [users, setUsers] = useState<ChatUser[]>([]);
  const [selected, setSelected] = useState<ChatUser | null>(null);
  const [messages, setMessages] = useState<ChatMessage[]>([]);
  const [search, setSearch] = useState('');
  const [text, setText] = useState('');
  const newestUsers = useNewestOnly();
  const newestMessages = useNewestOnly();
  const messageArea = useRef<HTMLDivElement>(null);

  const loadUsers = useCallback(() => {
    newestUsers(api.chats.getUsers(me).catch((): ChatUser[] => []), setUsers);
  }, [newestUsers, me]);

  // Opening a conversation marks what it holds from the other user as read.
  const loadConversation = useCallback(
    (other: ChatUser) => {
      const answer = api.chats
        .getMessages(other.id, me)
        .then((list) => api.chats.markRead(other.id, me).then(() => list))
        .catch((): ChatMessage[] => []);
      newestMessages(answer, setMessages);
    },
    [newestMessages, me],
  );

  useEffect(loadUsers, [loadUsers]);

  useEffect(() => {
    if (selected) loadConversation(selected);
  }, [selected, loadConversation]);

  useEffect(() => {
    const area = messageArea.current;
    if (area) area.scrollTo({ top: area.scrollHeight, behavior: 'smooth' });
  }, [messages]);

  const send = () => {
    const message = text.trim();
    if (!message || !selected || me === null) return;
    api.chats
      .sendMessage({ sender_id: me, recipient_id: selected.id, message })
      .then(() => {
        setText('');
        loadConversation(selected);
        loadUsers();
      })
      .catch(() => {
        // The text stays in the composer.
      });
  };

  const onComposerKey = (e: KeyboardEvent<HTMLDivElement>) => {
    if (e.key === 'Enter' && !e.shiftKey && !e.nativeEvent.isComposing) {
      e.preventDefault();
      if (canSend(text, online)) send();
    }
  };

  const shown = useMemo(() => filterUsers(users, search), [users, search]);
  const groups = useMemo(() => dayGroups(messages), [messages]);
  const now = new Date();
  // The header follows the newest list load; the choice stays the same user.
  const open = selected ? (users.find((u) => u.id === selected.id) ?? selected) : null;

  return (
    <Box sx={{ height: 'calc(100vh - 100px)', display: 'flex', flexDirection: 'column' }}>
      <Stack direction="row" alignItems="center" spacing={1.5} mb={1}>
        <PageTitle gutterBottom={false}>Chats</PageTitle>
        {!online && <Chip size="small" color="warning" icon={<WifiOffIcon />} label="Offline" />}
      </Stack>

      <Paper variant="outlined" sx={{ flex: 1, minHeight: 0, display: 'flex', borderRadius: 2, overflow: 'hidden' }}>
        <Box
          sx={{
            width: '30%',
            minWidth: 260,
            borderRight: 1,
            borderColor: 'divider',
            display: 'flex',
            flexDirection: 'column',
          }}
        >
          <Box sx={{ p: 1.5 }}>
            <InstantSearchField value={search} onChange={setSearch} placeholder="Search conversations..." fullWidth />
          </Box>
          <Divider />
          <List disablePadding sx={{ flex: 1, overflowY: 'auto' }} aria-label="Conversations">
            {shown.map((u) => {
              const unread = u.unread_count > 0;
              return (
                <ListItemButton
                  key={u.id}
                  selected={selected?.id === u.id}
                  onClick={() => setSelected(u)}
                  data-testid={`conversation-${u.username}`}
                  sx={{ gap: 1.5, py: 1.25 }}
                >
                  <UserAvatar user={u} />
                  <Box sx={{ minWidth: 0, flex: 1 }}>
                    <Stack direction="row" alignItems="baseline" spacing={1}>
                      <Typography variant="body2" fontWeight={unread ? 700 : 500} noWrap sx={{ flex: 1 }}>
                        {u.name}
                      </Typography>
                      {u.last_message_time && (
                        <Typography variant="caption" color="text.secondary" sx={{ flexShrink: 0 }}>
                          {messageTime(u.last_message_time)}
                        </Typography>
                      )}
                    </Stack>
                    <Stack direction="row" alignItems="center" spacing={1}>
                      <Typography variant="caption" color="text.secondary" noWrap sx={{ maxWidth: 160 }}>
                        {u.last_message || 'No messages yet'}
                      </Typography>
                      <Box flex={1} />
                      {unread && (
                        <Chip
                          size="small"
                          color="primary"
                          label={u.unread_count}
                          aria-label={`${u.unread_count} unread`}
                          sx={{ height: 20, minWidth: 20, '& .MuiChip-label': { px: 0.75, fontSize: '0.7rem' } }}
                        />
                      )}
                    </Stack>
                  </Box>
                </ListItemButton>
              );
            })}
            {shown.length === 0 && (
              <Typography color="text.secondary" variant="body2" align="center" sx={{ py: 4 }}>
                No conversations found
              </Typography>
            )}
          </List>
        </Box>

        <Box sx={{ flex: 1, minWidth: 0, display: 'flex', flexDirection: 'column' }}>
          {!open ? (
            <Stack flex={1} alignItems="center" justifyContent="center" spacing={1} color="text.secondary">
              <Box
                sx={{
                  width: 72,
                  height: 72,
                  borderRadius: '50%',
                  border: 2,
                  borderColor: 'divider',
                  display: 'flex',
                  alignItems: 'center',
                  justifyContent: 'center',
                  mb: 1,
                }}
              >
                <ChatBubbleOutlineIcon sx={{ fontSize: 36 }} />
              </Box>
              <Typography variant="h6" color="text.primary">
                Your Messages
              </Typography>
              <Typography variant="body2">Select a conversation to start chatting</Typography>
            </Stack>
          ) : (
            <>
              <Stack direction="row" alignItems="center" spacing={1.5} sx={{ px: 2, py: 1.25 }}>
                <UserAvatar user={open} />
                <Box minWidth={0}>
                  <Typography variant="subtitle2" fontWeight={700} noWrap>
                    {open.name}
                  </Typography>
                  <Typography variant="caption" color={open.is_online ? 'success.main' : 'text.secondary'}>
                    {open.is_online ? 'Online' : 'Offline'}
                  </Typography>
                </Box>
              </Stack>
              <Divider />

              <Box
                ref={messageArea}
                aria-label="Messages"
                sx={{ flex: 1, overflowY: 'auto', px: 2, py: 1.5, bgcolor: 'action.hover' }}
              >
                {messages.length === 0 ? (
                  <Typography color="text.secondary" variant="body2" align="center" sx={{ mt: 4 }}>
                    No messages yet. Start the conversation!
                  </Typography>
                ) : (
                  groups.map((g) => (
                    <Box key={g.key}>
                      <Box sx={{ display: 'flex', justifyContent: 'center', my: 1.5 }}>
                        <Chip size="small" variant="outlined" label={dayLabel(g.key, now)} sx={{ bgcolor: 'background.paper' }} />
                      </Box>
                      {g.messages.map((m) => {
                        const mine = m.sender_id === me;
                        return (
                          <Box
                            key={m.id}
                            data-testid="chat-message"
                            sx={{ display: 'flex', justifyContent: mine ? 'flex-end' : 'flex-start', mb: 1 }}
                          >
                            <Box
                              sx={{
                                maxWidth: '70%',
                                px: 1.5,
                                py: 1,
                                borderRadius: mine ? '12px 12px 0 12px' : '12px 12px 12px 0',
                                bgcolor: mine ? 'primary.main' : 'background.paper',
                                color: mine ? 'primary.contrastText' : 'text.primary',
                                border: mine ? 0 : 1,
                                borderColor: 'divider',
                                overflowWrap: 'anywhere',
                              }}
                            >
                              {!mine && (
                                <Typography variant="caption" color="primary" fontWeight={600} component="div">
                                  {m.sender_name}
                                </Typography>
                              )}
                              <Typography variant="body2" sx={{ whiteSpace: 'pre-wrap' }}>
                                {m.message}
                              </Typography>
                              <Typography
                                component="div"
                                sx={{ fontSize: '0.65rem', opacity: 0.7, textAlign: mine ? 'right' : 'left', mt: 0.25 }}
                              >
                                {messageTime(m.timestamp)}
                              </Typography>
                            </Box>
                          </Box>
                        );
                      })}
                    </Box>
                  ))
                )}
              </Box>

              <Divider />
              <Stack direction="row" alignItems="flex-end" spacing={1} sx={{ p: 1.5 }}>
                <TextField
                  fullWidth
                  size="small"
                  multiline
                  maxRows={3}
                  placeholder="Type a message..."
                  value={text}
                  disabled={!online}
                  onChange={(e) => setText(e.target.value)}
                  onKeyDown={onComposerKey}
                  slotProps={{ htmlInput: { 'aria-label': 'Message' } }}
                />
                <IconButton
                  aria-label="Send"
                  disabled={!canSend(text, online)}
                  onClick={send}
                  sx={{
                    bgcolor: 'primary.main',
                    color: '#fff',
                    '&:hover': { bgcolor: 'primary.dark' },
                    '&.Mui-disabled': { bgcolor: 'action.disabledBackground', color: 'action.disabled' },
                  }}
                >
                  <SendIcon fontSize="small" />
                </IconButton>
              </Stack>
            </>
          )}
        </Box>
      </Paper>
    </Box>
  );
}

export default ChatsPage;
