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
  it('groups by the local day, in the order of each group’s first message', () => {
    // India is 5½ hours ahead: 18:30 UTC starts the next local day.
    vi.stubEnv('TZ', 'Asia/Kolkata');
    const groups = dayGroups([
      message(1, '2026-12-16 18:29:59'),
      message(2, '2026-12-16 18:30:00'),
      message(3, '2026-12-17 18:00:00'),
      message(4, '2026-12-16T08:00:00'),
    ]);
    expect(groups.map((g) => [g.key, g.messages.map((m) => m.id)])).toEqual([
      ['2026-12-16', [1, 4]],
      ['2026-12-17', [2, 3]],
    ]);
    expect(dateKey('2026-12-17')).toBe('2026-12-17');
  });

  it('labels today and yesterday by the local day, other days in the locale', () => {
    // 02:00 on the 18th in India, 20:30 on the 17th in UTC.
    vi.stubEnv('TZ', 'Asia/Kolkata');
    const now = new Date('2026-12-17T20:30:00Z');
    expect(dayLabel('2026-12-18', now)).toBe('Today');
    expect(dayLabel('2026-12-17', now)).toBe('Yesterday');
    expect(dayLabel('2026-12-16', now, 'en-GB')).toBe('16 Dec 2026');
    vi.stubEnv('TZ', 'America/New_York');
    expect(dayLabel('2026-12-18', now, 'en-GB')).toBe('18 Dec 2026');
    expect(dayLabel('2026-12-14', now, 'en-GB')).toBe('14 Dec 2026');
  });
});

describe('message times', () => {
  it.each([
    ['Asia/Kolkata', '01:30', '12:35'],
    ['America/New_York', '15:00', '02:05'],
    ['UTC', '20:00', '07:05'],
  ])('shows the stored UTC clock as local time in %s', (tz, evening, morning) => {
    vi.stubEnv('TZ', tz);
    expect(messageTime('2026-12-17 20:00:00', 'en-GB')).toBe(evening);
    expect(messageTime('2026-12-17 07:05:59', 'en-GB')).toBe(morning);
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
