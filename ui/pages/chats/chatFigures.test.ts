import { afterEach, describe, expect, it, vi } from 'vitest';
import type { ChatMessage, ChatUser } from '../../api';
import { canSend, dateKey, dayGroups, dayLabel, filterUsers, messageTime } from './chatFigures';

const message = (id: number, timestamp: string): ChatMessage => ({
  id,
  sender_id: 1,
  sender_name: 'Asha Rao',
  message: `m${id}`,
  timestamp,
  is_read: false,
});

const user = (id: number, name: string): ChatUser => ({
  id,
  name,
  username: name.toLowerCase(),
  avatar: '',
  is_online: false,
  last_message: '',
  last_message_time: '',
  unread_count: 0,
});

afterEach(() => {
  vi.unstubAllEnvs();
});

describe('day groups', () => {
  it('groups by the stored UTC date, in the order of each group’s first message', () => {
    const groups = dayGroups([
      message(1, '2026-12-16 23:59:59'),
      message(2, '2026-12-17 00:00:00'),
      message(3, '2026-12-17 20:00:00'),
      message(4, '2026-12-16T08:00:00'),
    ]);
    expect(groups.map((g) => [g.key, g.messages.map((m) => m.id)])).toEqual([
      ['2026-12-16', [1, 4]],
      ['2026-12-17', [2, 3]],
    ]);
    expect(dateKey('2026-12-17')).toBe('2026-12-17');
  });

  it('labels today and yesterday by the UTC date, other days in the locale', () => {
    // 02:00 on the 18th in India, 20:30 on the 17th in UTC.
    vi.stubEnv('TZ', 'Asia/Kolkata');
    const now = new Date('2026-12-17T20:30:00Z');
    expect(dayLabel('2026-12-17', now)).toBe('Today');
    expect(dayLabel('2026-12-16', now)).toBe('Yesterday');
    expect(dayLabel('2026-12-18', now, 'en-GB')).toBe('18 Dec 2026');
    expect(dayLabel('2026-12-14', now, 'en-GB')).toBe('14 Dec 2026');
  });
});

describe('message times', () => {
  it.each(['Asia/Kolkata', 'America/New_York', 'UTC'])('shows the stored clock unshifted in %s', (tz) => {
    vi.stubEnv('TZ', tz);
    expect(messageTime('2026-12-17 20:00:00', 'en-GB')).toBe('20:00');
    expect(messageTime('2026-12-17 07:05:59', 'en-GB')).toBe('07:05');
  });

  it('is empty for no time', () => {
    expect(messageTime('', 'en-GB')).toBe('');
    expect(messageTime('not a time', 'en-GB')).toBe('');
  });
});

describe('composer and search', () => {
  it.each([
    ['text', 'hello', true, true],
    ['spaces only', '   ', true, false],
    ['line breaks only', '\n \n', true, false],
    ['offline', 'hello', false, false],
  ])('%s', (_, text, online, expected) => {
    expect(canSend(text as string, online as boolean)).toBe(expected);
  });

  it('finds lower-case names by upper-case text, in the command’s order', () => {
    const users = [user(1, 'Zed Mehta'), user(2, 'ravi kumar'), user(3, 'Ravindra')];
    expect(filterUsers(users, 'RAVI').map((u) => u.id)).toEqual([2, 3]);
    expect(filterUsers(users, '').map((u) => u.id)).toEqual([1, 2, 3]);
  });
});
