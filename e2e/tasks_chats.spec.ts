// Team work end to end: two users exchange messages and see the unread
// chip; a manager creates, assigns, starts and completes a task while the
// counters follow.
import { afterAll, beforeAll, describe, expect, test } from 'vitest';
import type { Browser, Page } from 'playwright-core';
import { dialogSettled, invokeAs, launchBrowser, openPage, provision, screenshot, shownDate, startApp, submitSignIn, type App } from './harness';

interface ChatUser {
  id: number;
  username: string;
  unread_count: number;
  last_message: string;
}
interface ChatMessage {
  sender_id: number;
  message: string;
  is_read: boolean;
}
interface Task {
  id: number;
  title: string;
  status: string;
  assignee_name: string;
  created_by: number;
  created_by_name: string;
}

let app: App;
let browser: Browser;
const ids: Record<string, number> = {};

/** A command called with a user's session, as that user's page calls it. */
function callAs<T>(session: string, command: string, args: unknown = {}): Promise<T> {
  return invokeAs<T>(app, session, command, args);
}

const sessionOf = (page: Page) => page.evaluate(() => sessionStorage.getItem('pos_token') ?? '');

async function signIn(username: string, password: string, route: string): Promise<Page> {
  const page = await openPage(browser, app, { route: '/login' });
  page.setDefaultTimeout(15_000);
  await submitSignIn(page, username, password);
  await page.getByLabel('Profile menu').waitFor();
  await page.evaluate((r) => (location.hash = `#${r}`), route);
  return page;
}

/** Switches the theme with the top bar's button, as a user does. */
async function toggleTheme(page: Page) {
  const before = await page.evaluate(() => getComputedStyle(document.body).backgroundColor);
  await page.getByRole('button', { name: 'Toggle theme' }).click();
  await page.waitForFunction((bg) => getComputedStyle(document.body).backgroundColor !== bg, before);
  await page.mouse.move(700, 790);
  await page.getByRole('tooltip').waitFor({ state: 'detached' });
}

beforeAll(async () => {
  app = await startApp();
  browser = await launchBrowser();
  await provision(
    app,
    { business_name: 'Kirana Corner', business_mode: 'retail' },
    { username: 'asha', full_name: 'Asha Rao', password: 'admin-pass-1' },
  );
  const admin = await app.invoke<{ token: string; user: { id: number } }>('auth_login', {
    username: 'asha',
    password: 'admin-pass-1',
  });
  ids.asha = admin.user.id;
  ids.ravi = await callAs<number>(admin.token, 'users_create', {
    data: { username: 'ravi', password: 'ravi-pass-1', full_name: 'ravi kumar', role: 'cashier' },
  });
  ids.meera = await callAs<number>(admin.token, 'users_create', {
    data: { username: 'meera', password: 'meera-pass-1', full_name: 'Meera Iyer', role: 'manager' },
  });
});

afterAll(async () => {
  await browser?.close();
  await app?.stop();
});

describe('team chat', () => {
  test('two users exchange messages and the unread chip follows', async () => {
    const asha = await signIn('asha', 'admin-pass-1', '/chats');
    await asha.getByText('Your Messages').waitFor();
    await asha.getByText('Select a conversation to start chatting').waitFor();
    await screenshot(asha, 'chats-empty');

    await asha.getByTestId('conversation-ravi').click();
    await asha.getByText('No messages yet. Start the conversation!').waitFor();
    const composer = asha.getByLabel('Message', { exact: true });
    const send = asha.getByRole('button', { name: 'Send' });

    // Blank text cannot go, by button or by Enter.
    await composer.fill('   ');
    await expect.poll(() => send.isDisabled()).toBe(true);
    await composer.press('Enter');

    // Shift+Enter breaks the line; Enter sends.
    await composer.fill('Namaste Ravi');
    await composer.press('Shift+Enter');
    await composer.pressSequentially('Stock count at 5?');
    expect(await composer.inputValue()).toBe('Namaste Ravi\nStock count at 5?');
    await composer.press('Enter');
    await asha.getByTestId('chat-message').first().waitFor();
    expect(await composer.inputValue()).toBe('');

    // Markup is shown as typed, never rendered.
    await composer.fill('  <b>bring the ledger</b>  ');
    await send.click();
    // The text shows in the thread and, once the list reloads, as the conversation's preview.
    const ashaThread = asha.getByLabel('Messages', { exact: true });
    await ashaThread.getByTestId('chat-message').getByText('<b>bring the ledger</b>').waitFor();
    expect(await ashaThread.locator('[data-testid="chat-message"] b').count()).toBe(0);
    await ashaThread.getByText('Today', { exact: true }).waitFor();

    const ravi = await signIn('ravi', 'ravi-pass-1', '/chats');
    const raviSession = await sessionOf(ravi);
    const stored = await callAs<ChatMessage[]>(raviSession, 'chats_get_messages', {
      userId: ids.asha,
      currentUserId: ids.ravi,
    });
    expect(stored.map((m) => m.message)).toEqual(['Namaste Ravi\nStock count at 5?', '<b>bring the ledger</b>']);

    // Ravi's list shows two unread from Asha; Asha's own list shows none from Ravi.
    const fromAsha = ravi.getByTestId('conversation-asha');
    await fromAsha.getByLabel('2 unread').waitFor();
    await fromAsha.getByText('<b>bring the ledger</b>').waitFor();
    expect(await asha.getByTestId('conversation-ravi').getByLabel(/unread/).count()).toBe(0);
    await screenshot(ravi, 'chats-unread');

    // Opening the conversation reads it on the back end; the chip stays until the list reloads.
    await fromAsha.click();
    const bubble = ravi.getByTestId('chat-message').first();
    await bubble.getByText('Asha Rao').waitFor();
    expect(await bubble.innerText()).toContain('Namaste Ravi\nStock count at 5?');
    await expect
      .poll(async () => {
        const list = await callAs<ChatUser[]>(raviSession, 'chats_get_users', { currentUserId: ids.ravi });
        return list.find((u) => u.id === ids.asha)?.unread_count;
      })
      .toBe(0);
    expect(await fromAsha.getByLabel('2 unread').count()).toBe(1);

    // Ravi answers with Enter: the list reloads and the chip goes.
    await ravi.getByLabel('Message', { exact: true }).fill('Will do');
    await ravi.getByLabel('Message', { exact: true }).press('Enter');
    await ravi.getByTestId('chat-message').getByText('Will do').waitFor();
    await fromAsha.getByLabel('2 unread').waitFor({ state: 'detached' });
    await ravi.getByText('Online').waitFor();
    await screenshot(ravi, 'chats-conversation-light');

    // Asha sees the reply only when she asks again.
    await asha.reload();
    const fromRavi = asha.getByTestId('conversation-ravi');
    await fromRavi.getByLabel('1 unread').waitFor();
    await fromRavi.click();
    await asha.getByTestId('chat-message').getByText('Will do').waitFor();

    // The search finds lower-case names by capitals.
    await asha.getByPlaceholder('Search conversations...').fill('RAVI');
    await asha.getByTestId('conversation-meera').waitFor({ state: 'detached' });
    await asha.getByTestId('conversation-ravi').waitFor();
    await asha.getByPlaceholder('Search conversations...').fill('nobody');
    await asha.getByText('No conversations found').waitFor();
    await asha.getByPlaceholder('Search conversations...').fill('');

    await toggleTheme(asha);
    await screenshot(asha, 'chats-conversation-dark');
    await toggleTheme(asha);
    await asha.context().close();
    await ravi.context().close();
  });
});

/** A counter card's figure. */
async function counter(page: Page, label: string): Promise<string> {
  const card = page.locator('.MuiCard-root').filter({ has: page.getByText(label, { exact: true }) });
  return ((await card.locator('h6').textContent()) ?? '').trim();
}

async function counters(page: Page) {
  return {
    total: await counter(page, 'Total Tasks'),
    pending: await counter(page, 'Pending'),
    inProgress: await counter(page, 'In Progress'),
    completed: await counter(page, 'Completed'),
    overdue: await counter(page, 'Overdue'),
  };
}

async function choose(page: Page, label: string, option: string) {
  await page.getByRole('dialog').getByLabel(label).click();
  await page.getByRole('option', { name: option, exact: true }).click();
  await page.getByRole('listbox').waitFor({ state: 'hidden' });
}

const utcDate = (offsetDays: number) => new Date(Date.now() + offsetDays * 86_400_000).toISOString().slice(0, 10);

describe('tasks', () => {
  test('a task is created, assigned, started and completed while the counters follow', async () => {
    const page = await signIn('meera', 'meera-pass-1', '/tasks');
    await page.getByText('No tasks found').waitFor();
    await page.getByText('0 tasks').waitFor();
    expect(await counters(page)).toEqual({ total: '0', pending: '0', inProgress: '0', completed: '0', overdue: '0' });

    await page.getByRole('button', { name: 'Add Task' }).click();
    const dialog = page.getByRole('dialog');
    await dialog.getByText('Add Task').waitFor();
    const create = dialog.getByRole('button', { name: 'Create' });
    await dialog.getByLabel(/^Title/).fill('   ');
    await expect.poll(() => create.isDisabled()).toBe(true);
    await dialog.getByLabel(/^Title/).fill('Count the cash drawer');
    await dialog.getByLabel('Description').fill('Before the evening shift <i>sharp</i>');
    await choose(page, 'Priority', 'High');
    await choose(page, 'Assignee', 'ravi kumar');
    await dialog.getByLabel('Due Date', { exact: true }).fill(shownDate(utcDate(2)));
    await dialogSettled(page);
    await screenshot(page, 'tasks-dialog');
    await create.click();
    await dialog.waitFor({ state: 'hidden' });

    await page.getByText('Count the cash drawer').waitFor();
    await page.getByText('Before the evening shift <i>sharp</i>').waitFor();
    await expect.poll(() => counters(page)).toEqual({ total: '1', pending: '1', inProgress: '0', completed: '0', overdue: '0' });
    await page.getByText('1 task', { exact: true }).waitFor();

    const [created] = await callAs<Task[]>(await sessionOf(page), 'tasks_get_all', { filters: null });
    expect(created).toMatchObject({
      title: 'Count the cash drawer',
      status: 'pending',
      assignee_name: 'ravi kumar',
      created_by: ids.meera,
      created_by_name: 'Meera Iyer',
    });
    const row = page.getByTestId(`task-row-${created.id}`);

    // Started.
    await row.getByRole('button', { name: 'Edit Count the cash drawer' }).click();
    await dialog.getByText('Edit Task').waitFor();
    // The form refills from the row just after the dialog opens.
    await expect.poll(() => dialog.getByLabel(/^Title/).inputValue()).toBe('Count the cash drawer');
    await choose(page, 'Status', 'In Progress');
    await dialog.getByRole('button', { name: 'Update' }).click();
    await dialog.waitFor({ state: 'hidden' });
    await row.getByText('In Progress').waitFor();
    await expect.poll(() => counters(page)).toEqual({ total: '1', pending: '0', inProgress: '1', completed: '0', overdue: '0' });
    await page.getByRole('button', { name: 'In Progress (1)' }).waitFor();

    // A second task, due yesterday by the UTC date, is overdue.
    await page.getByRole('button', { name: 'Add Task' }).click();
    await expect.poll(() => dialog.getByLabel(/^Title/).inputValue()).toBe('');
    await dialog.getByLabel(/^Title/).fill('File the GST return');
    await dialog.getByLabel('Due Date', { exact: true }).fill(shownDate(utcDate(-1)));
    await dialog.getByRole('button', { name: 'Create' }).click();
    await dialog.waitFor({ state: 'hidden' });
    const overdueRow = page.getByTestId(/^task-row-/).filter({ hasText: 'File the GST return' });
    await overdueRow.getByText('Overdue', { exact: true }).waitFor();
    await expect.poll(() => counters(page)).toEqual({ total: '2', pending: '1', inProgress: '1', completed: '0', overdue: '1' });
    await screenshot(page, 'tasks-light');

    // Completed.
    await row.getByRole('button', { name: 'Edit Count the cash drawer' }).click();
    await expect.poll(() => dialog.getByLabel(/^Title/).inputValue()).toBe('Count the cash drawer');
    await choose(page, 'Status', 'Completed');
    await dialog.getByRole('button', { name: 'Update' }).click();
    await dialog.waitFor({ state: 'hidden' });
    await expect.poll(() => counters(page)).toEqual({ total: '2', pending: '1', inProgress: '0', completed: '1', overdue: '1' });

    // Filters: the status counts ignore the priority filter and the search.
    await page.getByRole('button', { name: 'High', exact: true }).click();
    await page.getByText('1 task', { exact: true }).waitFor();
    await page.getByRole('button', { name: 'Completed (1)' }).waitFor();
    await page.getByRole('button', { name: 'All Priority' }).click();
    await page.getByPlaceholder('Search tasks...').fill('evening');
    await page.getByText('No tasks found').waitFor(); // the description is not searched
    await page.getByPlaceholder('Search tasks...').fill('GST');
    await page.getByText('1 task', { exact: true }).waitFor();
    await page.getByPlaceholder('Search tasks...').fill('');

    await toggleTheme(page);
    await screenshot(page, 'tasks-dark');
    await toggleTheme(page);

    // Deleted after a question.
    await row.getByRole('button', { name: 'Delete Count the cash drawer' }).click();
    await page.getByText('Are you sure you want to delete "Count the cash drawer"?').waitFor();
    await page.getByRole('dialog').getByRole('button', { name: 'Delete' }).click();
    await row.waitFor({ state: 'detached' });
    await expect.poll(() => counters(page)).toEqual({ total: '1', pending: '1', inProgress: '0', completed: '0', overdue: '1' });
    const left = await app.invoke<{ title: string }[]>('tasks_get_all', { filters: null });
    expect(left.map((t) => t.title)).toEqual(['File the GST return']);
    await page.context().close();
  });

  test('a cashier is kept out of the tasks page', async () => {
    const page = await signIn('ravi', 'ravi-pass-1', '/tasks');
    await page.getByText(/Required role: admin or manager/).waitFor();
    expect(await page.getByText('Add Task').count()).toBe(0);
    await page.context().close();
  });
});
