// The compiled-in page through the browser bridge, in Debian's Chromium.
import { afterAll, beforeAll, describe, expect, test } from 'vitest';
import type { Browser } from 'playwright-core';
import { launchBrowser, openPage, screenshot, startApp, type App } from './harness';

let app: App;
let browser: Browser;

beforeAll(async () => {
  app = await startApp();
  browser = await launchBrowser();
});

afterAll(async () => {
  await browser?.close();
  await app?.stop();
});

describe('browser bridge', () => {
  test('serves the page and round-trips a command from it', async () => {
    const page = await openPage(browser, app);
    expect(await page.title()).toBe('Corvello');

    // A call as the page's HTTP transport makes it, with the token from its address.
    const answer = await page.evaluate(async () => {
      const token = new URLSearchParams(location.search).get('token');
      const call = async (cmd: string, args?: unknown) => {
        const res = await fetch(`/invoke/${encodeURIComponent(cmd)}`, {
          method: 'POST',
          headers: { Authorization: `Bearer ${token}` },
          body: args === undefined ? '' : JSON.stringify(args),
        });
        return { status: res.status, body: JSON.parse(await res.text()) };
      };
      return {
        set: await call('settings_set', { key: 'e2e_marker', value: 'from the page' }),
        get: await call('settings_get', { key: 'currency_symbol' }),
        missing: await call('no_such_command'),
        version: await call('plugin:app|version'),
        refused: await call('plugin:window|set_title', { title: 'x' }),
      };
    });
    expect(answer.set).toEqual({ status: 200, body: null });
    expect(answer.get).toEqual({ status: 200, body: '₹' });
    expect(answer.missing).toEqual({ status: 400, body: 'Command no_such_command not found' });
    expect(answer.version).toEqual({ status: 200, body: '1.0.0' });
    expect(answer.refused).toEqual({ status: 400, body: 'Command plugin:window|set_title not allowed by ACL' });

    // What the page wrote is in the back end's database.
    expect(await app.invoke('settings_get', { key: 'e2e_marker' })).toBe('from the page');
    await page.context().close();
  });

  test('the page renders offline, with the token kept for reloads', async () => {
    const page = await openPage(browser, app);
    await page.waitForFunction(() => (document.getElementById('root')?.childElementCount ?? 0) > 0, null, {
      timeout: 30_000,
    });
    await screenshot(page, 'bridge-first-page');
    await page.evaluate(() => history.replaceState(null, '', '/#/'));
    await page.reload();
    const token = await page.evaluate(() => sessionStorage.getItem('corvello_bridge_token'));
    expect(token).toBe(app.token);
    await page.context().close();
  });

  test('the harness invoke rejects with the plain failure text', async () => {
    await expect(app.invoke('settings_get', {})).rejects.toBe(
      'invalid args `key` for command `settings_get`: command settings_get missing required key key',
    );
  });
});
