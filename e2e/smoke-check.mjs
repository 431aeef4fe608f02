// Checks what the native window's self-test answered, then reads back from
// the database (through the browser bridge) what the page wrote.
//   node smoke-check.mjs <probe.json> <corvello binary>
import { spawn } from 'node:child_process';
import { readFileSync } from 'node:fs';
import assert from 'node:assert/strict';

const [probeFile, bin] = process.argv.slice(2);
const probe = JSON.parse(readFileSync(probeFile, 'utf8'));

assert.equal(probe.origin, 'corvello://localhost');
assert.equal(probe.title, 'Corvello');
assert.equal(probe.blankLinkTaken, true, 'the opener took the new-window link');
assert.equal(probe.locationAfterLink, 'corvello://localhost', 'the page stayed');
assert.equal(probe.rendered, true, 'the page rendered into #root');
assert.deepEqual(probe.set, { ok: true, result: null });
assert.deepEqual(probe.get, { ok: true, result: '₹' });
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

// The setting the page wrote is in the database file.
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
console.log('smoke: window probe ok');
