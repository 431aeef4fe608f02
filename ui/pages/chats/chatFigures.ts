// The chats page's pure parts: the conversation filter, day groups and the
// way stored UTC times are labelled.
import type { ChatMessage, ChatUser } from '../../api';

/** The users whose name contains the search text, ignoring case; the command's order stays. */
export function filterUsers(users: ChatUser[], search: string): ChatUser[] {
  const needle = search.toLowerCase();
  return users.filter((u) => u.name.toLowerCase().includes(needle));
}

/** The date part of a stored time: its text before the first space or "T". */
export function dateKey(timestamp: string): string {
  const cut = timestamp.search(/[ T]/);
  return cut < 0 ? timestamp : timestamp.slice(0, cut);
}

export interface DayGroup {
  key: string;
  messages: ChatMessage[];
}

/** Messages grouped by their UTC calendar date, groups in the order of their first message. */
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

const utcDate = (d: Date) => d.toISOString().slice(0, 10);

/** "Today", "Yesterday" (both by the UTC date), else the date in the user's locale: 14 Dec 2026. */
export function dayLabel(key: string, now: Date, locale?: string): string {
  if (key === utcDate(now)) return 'Today';
  if (key === utcDate(new Date(now.getTime() - 24 * 60 * 60 * 1000))) return 'Yesterday';
  const date = new Date(`${key}T00:00:00Z`);
  if (Number.isNaN(date.getTime())) return key;
  return new Intl.DateTimeFormat(locale, { day: 'numeric', month: 'short', year: 'numeric', timeZone: 'UTC' }).format(
    date,
  );
}

/**
 * The clock time of a stored time, read as a local time so the stored UTC
 * clock shows unshifted; "" when it is empty or unreadable.
 */
export function messageTime(timestamp: string, locale?: string): string {
  if (!timestamp) return '';
  const date = new Date(timestamp.replace(' ', 'T'));
  if (Number.isNaN(date.getTime())) return '';
  return date.toLocaleTimeString(locale, { hour: '2-digit', minute: '2-digit' });
}

/** Whether the composer's text may go: something besides white space, and a network. */
export const canSend = (text: string, online: boolean) => online && text.trim() !== '';
