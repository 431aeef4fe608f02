// The chats page's pure parts: the conversation filter, day groups and the
// way stored UTC times are labelled in local time.
import type { ChatMessage, ChatUser } from '../../api';
import { localDate, localDay, shiftDay, storedInstant } from '../../lib/localTime';

/** The users whose name contains the search text, ignoring case; the command's order stays. */
export function filterUsers(users: ChatUser[], search: string): ChatUser[] {
  const needle = search.toLowerCase();
  return users.filter((u) => u.name.toLowerCase().includes(needle));
}

/** The local day of a stored time; unreadable text stays as it is. */
export const dateKey = (timestamp: string) => localDate(timestamp);

export interface DayGroup {
  key: string;
  messages: ChatMessage[];
}

/** Messages grouped by their local day, groups in the order of their first message. */
export function dayGroups(messages: ChatMessage[]): DayGroup[] {
  const groups: DayGroup[] = [];
  const byKey = new Map<string, DayGroup>();
  for (const m of messages) {
    const key = dateKey(m.timestamp);
    let group = byKey.get(key);
    if (!group) {
      group = { key, messages: [] };
      byKey.set(key, group);
      groups.push(group);
    }
    group.messages.push(m);
  }
  return groups;
}

/** "Today", "Yesterday" (local days), else the day in the user's locale: 14 Dec 2026. */
export function dayLabel(key: string, now: Date, locale?: string): string {
  const today = localDay(now);
  if (key === today) return 'Today';
  if (key === shiftDay(today, -1)) return 'Yesterday';
  // The key is a calendar day: written as that day whatever the zone.
  const date = new Date(`${key}T00:00:00Z`);
  if (Number.isNaN(date.getTime())) return key;
  return new Intl.DateTimeFormat(locale, { day: 'numeric', month: 'short', year: 'numeric', timeZone: 'UTC' }).format(
    date,
  );
}

/** The local clock time of a stored UTC time in the user's locale; "" when it is empty or unreadable. */
export function messageTime(timestamp: string, locale?: string): string {
  const date = storedInstant(timestamp);
  if (!date) return '';
  return date.toLocaleTimeString(locale, { hour: '2-digit', minute: '2-digit' });
}

/** Whether the composer's text may go: something besides white space, and a network. */
export const canSend = (text: string, online: boolean) => online && text.trim() !== '';
