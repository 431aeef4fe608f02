// The WebKit driver's start, whichever way it goes, leaves nothing running:
// neither WebKitWebDriver nor the MiniBrowser it launched.
import { chmod, mkdtemp, rm, writeFile } from 'node:fs/promises';
import { createServer, type Server } from 'node:net';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { afterAll, beforeAll, describe, expect, test } from 'vitest';
import { ENGINE } from './keys';
import { processesWithEnv } from './processes';
import { freePort, startWebKit, type StartOptions } from './webdriver';

// Each start is marked in its environment, which the driver's children
// inherit: what a start left running is found in /proc whoever its parent
// has become since.
let starts = 0;
function marked(): { env: Record<string, string>; left: () => number[] } {
  const mark = `${process.pid}-${++starts}`;
  return { env: { E2E_WEBKIT_START: mark }, left: () => processesWithEnv('E2E_WEBKIT_START', mark) };
}

// Needs WebKitWebDriver and a display: run-webkit.sh runs it.
describe.skipIf(ENGINE !== 'webkit')('starting WebKit', () => {
  let dir: string;
  let busy: Server;
  let busyPort: number;
  beforeAll(async () => {
    dir = await mkdtemp(path.join(tmpdir(), 'corvello-webdriver-'));
    // A "driver" that never answers, with a child of its own.
    await writeFile(path.join(dir, 'silent-driver'), '#!/bin/sh\nsleep 300 &\nexec sleep 300\n');
    await chmod(path.join(dir, 'silent-driver'), 0o755);
    await writeFile(path.join(dir, 'not-a-program'), 'text\n');
    busyPort = await freePort();
    busy = createServer().listen(busyPort, '127.0.0.1');
  });
  afterAll(async () => {
    busy?.close();
    if (dir) await rm(dir, { recursive: true, force: true });
  });

  const failures: [string, () => StartOptions, RegExp][] = [
    ['the driver is missing', () => ({ webDriver: path.join(dir, 'WebKitWebDriver') }), /WebKitWebDriver is not at .*: run scripts\/setup/],
    ['the browser is missing', () => ({ miniBrowser: path.join(dir, 'MiniBrowser') }), /MiniBrowser is not at .*: run scripts\/setup/],
    ['the driver cannot be run', () => ({ webDriver: path.join(dir, 'not-a-program') }), /WebKitWebDriver could not start: spawn .*EACCES/],
    ['the port is in use', () => ({ port: busyPort }), /WebKitWebDriver exited with 1\n.*Unable to listen/],
    [
      'the driver never answers',
      () => ({ webDriver: path.join(dir, 'silent-driver'), readyMs: 1_500 }),
      /WebKitWebDriver did not answer http:\/\/127\.0\.0\.1:\d+\/status as ready within 1500 ms/,
    ],
    [
      'the window cannot take the size, once the browser runs',
      () => ({ viewport: { width: -1, height: 800 } }),
      /webdriver POST \/session\/[^/]+\/window\/rect: invalid argument/,
    ],
  ];
  test.each(failures)('fails when %s, and leaves nothing running', async (_, options, message) => {
    const { env, left } = marked();
    await expect(startWebKit({ ...options(), env })).rejects.toThrow(message);
    expect(left()).toEqual([]);
  });

  test('a session runs the driver and the browser, and closing it ends both', async () => {
    const { env, left } = marked();
    const session = await startWebKit({ env });
    try {
      // The driver and MiniBrowser at least, and the mark finds them.
      expect(left().length).toBeGreaterThanOrEqual(2);
      await session.call('POST', '/url', { url: 'about:blank' });
      expect(await session.call('POST', '/execute/sync', { script: 'return 6 * 7', args: [] })).toBe(42);
    } finally {
      await session.close();
    }
    expect(left()).toEqual([]);
  });
});
