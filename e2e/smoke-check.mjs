// Checks what the native window's self-test answered.
//   node smoke-check.mjs <probe.json> <corvello binary> <downloads folder>
//     the page, the bridge, the print window and the downloads saved to the
//     folder; then reads back from the database (through the browser bridge)
//     what the page wrote.
//   node smoke-check.mjs --dialog <probe.json> <home>
//     every download asked for a place in <home>/Downloads, and the
//     cancelled dialogs saved nothing.
import { spawn } from 'node:child_process';
import { readdirSync, readFileSync } from 'node:fs';
import { join } from 'node:path';
import assert from 'node:assert/strict';

const refusedUrls = [
  'https://example.com/',
  'mailto:shop@example.com',
  'tel:+919876543210',
  'file:///etc/hostname',
  'corvello://localhost/index.html',
];
// What the self-test downloads, in its order (see kDownloadSteps in desktop.cpp).
const savedFiles = {
  'smoke-export.csv': 'Date,Product,Qty\n"2024-04-01","Tea ""Gold"" ₹","3"\n"2024-04-02","Sugar, fine","-1.5"',
  'escape.csv': 'kept inside',
  'data-export.csv': 'a,b\n1,2',
};
const refusedDownload = 'corvello://localhost/index.html';

const events = (probe, kind) => probe.shell.filter((e) => e.event === kind);
const indexOf = (probe, kind) => probe.shell.findIndex((e) => e.event === kind);

function checkPrintWindow(probe) {
  assert.deepEqual(probe.printed, { opened: true, title: 'Labels', labels: 3, scriptRan: false, closed: true });
  assert.deepEqual(events(probe, 'window-opened'), [{ event: 'window-opened', width: 600, height: 400 }]);
  assert.deepEqual(events(probe, 'print'), [
    { event: 'print', title: 'Labels', windowTitle: 'Labels', width: 600, height: 400 },
  ]);
  assert.deepEqual(events(probe, 'window-closed'), [{ event: 'window-closed', title: 'Labels' }]);
  assert.ok(indexOf(probe, 'window-opened') < indexOf(probe, 'print'), 'printed after it opened');
  assert.ok(indexOf(probe, 'print') < indexOf(probe, 'window-closed'), 'closed after it printed');
  // Nothing but what the page wrote loads in a print window.
  assert.deepEqual(events(probe, 'navigation-refused'), [
    { event: 'navigation-refused', uri: 'https://example.com/framed' },
  ]);
  // Every other new window stays refused.
  assert.deepEqual(probe.refusedWindows, Object.fromEntries(refusedUrls.map((u) => [u, true])));
  assert.deepEqual(
    events(probe, 'window-refused').map((e) => e.uri),
    refusedUrls,
  );
}

function checkSavedDownloads(probe, folder) {
  const names = Object.keys(savedFiles);
  assert.deepEqual(
    events(probe, 'download-saved').map((e) => e.path),
    names.map((n) => join(folder, n)),
  );
  assert.deepEqual(events(probe, 'download-refused'), [{ event: 'download-refused', uri: refusedDownload }]);
  assert.deepEqual(events(probe, 'download-failed'), []);
  assert.deepEqual(readdirSync(folder).sort(), [...names].sort(), 'nothing else landed in the folder');
  for (const [name, text] of Object.entries(savedFiles)) {
    // Byte for byte: UTF-8, no byte-order mark, no line feed added.
    assert.ok(readFileSync(join(folder, name)).equals(Buffer.from(text, 'utf8')), `${name} holds the exact text`);
  }
}

function checkCancelledDownloads(probe, home) {
  const downloads = join(home, 'Downloads');
  assert.deepEqual(
    events(probe, 'save-dialog'),
    Object.keys(savedFiles).map((name) => ({ event: 'save-dialog', folder: downloads, name })),
  );
  assert.equal(events(probe, 'download-cancelled').length, Object.keys(savedFiles).length);
  assert.deepEqual(events(probe, 'download-saved'), []);
  assert.deepEqual(events(probe, 'download-refused'), [{ event: 'download-refused', uri: refusedDownload }]);
  assert.deepEqual(readdirSync(downloads), [], 'a cancelled download leaves no file');
  for (const name of Object.keys(savedFiles))
    assert.ok(!readdirSync(home).includes(name), `${name} is not in the home folder`);
}

async function readBackMarker(bin) {
  const child = spawn(bin, ['--serve', '--port', '0'], { stdio: ['ignore', 'pipe', 'inherit'] });
  const url = await new Promise((resolve, reject) => {
    let out = '';
    child.stdout.on('data', (d) => {
      out += d;
      if (out.includes('\n')) resolve(new URL(out.split('\n')[0]));
    });
    child.once('exit', (code) => reject(new Error(`corvello --serve exited with ${code}`)));
  });
  try {
    const res = await fetch(`${url.origin}/invoke/settings_get`, {
      method: 'POST',
      headers: { Authorization: `Bearer ${url.searchParams.get('token')}` },
      body: JSON.stringify({ key: 'smoke_marker' }),
    });
    assert.equal(res.status, 200);
    assert.equal(await res.json(), 'from the window');
  } finally {
    child.kill('SIGTERM');
  }
}

if (process.argv[2] === '--dialog') {
  const [probeFile, home] = process.argv.slice(3);
  const probe = JSON.parse(readFileSync(probeFile, 'utf8'));
  assert.equal(probe.shellSettled, true, 'the downloads ended and the print window closed');
  checkCancelledDownloads(probe, home);
  console.log('smoke: save dialog ok');
  process.exit(0);
}

const [probeFile, bin, downloadFolder] = process.argv.slice(2);
const probe = JSON.parse(readFileSync(probeFile, 'utf8'));

assert.equal(probe.origin, 'corvello://localhost');
assert.equal(probe.title, 'Corvello');
assert.equal(probe.blankLinkTaken, true, 'the opener took the new-window link');
assert.equal(probe.locationAfterLink, 'corvello://localhost', 'the page stayed');
assert.equal(probe.rendered, true, 'the page rendered into #root');
assert.deepEqual(probe.set, { ok: true, result: null });
assert.deepEqual(probe.get, { ok: true, result: '₹' });
assert.deepEqual(
  probe.together.map((answer) => answer.result),
  ['₹', null, 'from the window', 'false'].flatMap((value) => [value, value, value]),
);
assert.deepEqual(probe.bytes, {
  ok: false,
  error:
    'invalid args `key` for command `settings_get`: command settings_get expected a value for key key but the IPC call used a bytes payload',
});
assert.deepEqual(probe.missing, { ok: false, error: 'Command no_such_command not found' });
assert.deepEqual(probe.windowTitle, { ok: true, result: 'Corvello' });
assert.equal(probe.innerSize.ok, true);
assert.ok(probe.innerSize.result.width >= 1024 && probe.innerSize.result.height >= 700, 'at least the minimum size');
assert.deepEqual(probe.version, { ok: true, result: '1.0.0' });
assert.deepEqual(probe.refused, { ok: false, error: 'Command plugin:window|set_title not allowed by ACL' });
assert.equal(probe.openUrl.ok, false);

assert.equal(probe.shellSettled, true, 'the downloads ended and the print window closed');
checkPrintWindow(probe);
checkSavedDownloads(probe, downloadFolder);

// The setting the page wrote is in the database file.
await readBackMarker(bin);
console.log('smoke: window probe ok');
