import { fireEvent, screen, waitFor, within } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { ChatMessage, ChatUser } from '../../api';
import { installFakeBackend, type FakeBackend } from '../../testing/fakeBackend';
import { renderScreen } from '../../testing/renderScreen';
import { ChatsPage } from './ChatsPage';

const cashier = { id: 4, username: 'ravi', full_name: 'Ravi Kumar', role: 'cashier', is_active: true };

const asha: ChatUser = {
  id: 1,
  name: 'Asha Rao',
  username: 'asha',
  avatar: 'AR',
  is_online: true,
  last_message: 'Stock count at 5?',
  last_message_time: '2026-12-17 09:30:00',
  unread_count: 2,
};

const fromAsha: ChatMessage = {
  id: 10,
  sender_id: 1,
  sender_name: 'Asha Rao',
  message: 'Stock count at 5?',
  timestamp: '2026-12-17 09:30:00',
  is_read: false,
};

let backend: FakeBackend;

beforeEach(() => {
  // jsdom has no layout: scrolling is a no-op here.
  Element.prototype.scrollTo = () => {};
  sessionStorage.setItem('pos_token', 'tok');
  backend = installFakeBackend({
    settings_get_all: () => ({ setup_completed: 'true' }),
    auth_get_session: ({ token }) => ({ success: true, user: cashier, token, error: null }),
    chats_get_users: () => [asha],
    chats_get_messages: () => [fromAsha],
    chats_mark_read: () => null,
    chats_send_message: () => 11,
  });
});

afterEach(() => {
  backend.remove();
  sessionStorage.clear();
  vi.restoreAllMocks();
});

function renderPage() {
  renderScreen(<ChatsPage />);
}

async function openAsha() {
  renderPage();
  fireEvent.click(await screen.findByText('Asha Rao'));
  await screen.findByTestId('chat-message');
  return screen.getByLabelText('Message', { selector: 'textarea' });
}

describe('ChatsPage', { timeout: 20_000 }, () => {
  it('reads the conversation, marks it read, and keeps the chip until the list loads again', async () => {
    await openAsha();
    await waitFor(() => expect(backend.callsOf('chats_mark_read')).toEqual([{ userId: 1, currentUserId: 4 }]));
    // Loaded for the signed-in user (and, in this test, once before the session is restored).
    expect(backend.callsOf('chats_get_users').at(-1)).toEqual({ currentUserId: 4 });
    expect(backend.callsOf('chats_get_messages')).toEqual([{ userId: 1, currentUserId: 4 }]);
    screen.getByLabelText('2 unread');
  });

  it('shows no messages when marking them read fails', async () => {
    backend.set('chats_mark_read', () => {
      throw 'database is locked';
    });
    renderPage();
    fireEvent.click(await screen.findByText('Asha Rao'));
    await screen.findByText('No messages yet. Start the conversation!');
  });

  it('sends the trimmed text on Enter, breaks the line on Shift+Enter, and keeps the text when sending fails', async () => {
    const composer = await openAsha();
    fireEvent.change(composer, { target: { value: '  On my way  ' } });
    fireEvent.keyDown(composer, { key: 'Enter', shiftKey: true });
    expect(backend.callsOf('chats_send_message')).toEqual([]);

    backend.set('chats_send_message', () => {
      throw 'FOREIGN KEY constraint failed';
    });
    fireEvent.keyDown(composer, { key: 'Enter' });
    await waitFor(() => expect(backend.callsOf('chats_send_message')).toHaveLength(1));
    expect(backend.callsOf('chats_send_message')[0]).toEqual({
      data: { sender_id: 4, recipient_id: 1, message: 'On my way' },
    });
    expect((composer as HTMLTextAreaElement).value).toBe('  On my way  ');

    backend.set('chats_send_message', () => 11);
    const listLoads = backend.callsOf('chats_get_users').length;
    fireEvent.click(screen.getByRole('button', { name: 'Send' }));
    await waitFor(() => expect((composer as HTMLTextAreaElement).value).toBe(''));
    // The conversation and the list load again.
    await waitFor(() => expect(backend.callsOf('chats_get_users')).toHaveLength(listLoads + 1));
    expect(backend.callsOf('chats_get_messages')).toHaveLength(2);
  });

  it('disables the composer while offline but still loads', async () => {
    vi.spyOn(navigator, 'onLine', 'get').mockReturnValue(false);
    const composer = await openAsha();
    screen.getByText('Offline');
    expect(composer).toHaveProperty('disabled', true);
    expect(screen.getByRole('button', { name: 'Send' })).toHaveProperty('disabled', true);
    within(screen.getByLabelText('Conversations')).getByText('Asha Rao');
  });
});
