// Start failures: a clear message, a line in the ".err" log (beside the program unless the
// configuration names a log_file), and a non-zero exit.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import net from 'node:net';
import os from 'node:os';
import path from 'node:path';
import { serverProgram } from '../lib/harness.mjs';

const errLog = serverProgram + '.err';

function run(configText) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'zora-start-'));
  fs.mkdirSync(path.join(dir, 'base'));
  const config = path.join(dir, 'server.ini');
  fs.writeFileSync(config, configText);
  const before = fs.existsSync(errLog) ? fs.readFileSync(errLog, 'latin1') : '';
  const result = spawnSync(serverProgram, ['--config', config], { timeout: 10000 });
  const after = fs.existsSync(errLog) ? fs.readFileSync(errLog, 'latin1') : '';
  fs.rmSync(dir, { recursive: true, force: true });
  return { status: result.status, stderr: result.stderr.toString(), logged: after.slice(before.length) };
}

const hash = '$argon2id$v=19$m=65536,t=2,p=1$c29tZXNhbHRzb21lc2FsdA$0vcZbUIPr1CUDsPxTl7J0JqX0V0CqoH1ANyBz8KDXsA';

test('a configuration without a password hash does not start', () => {
  const r = run('[server]\nport = 0\n[page]\nbase_directory = base\n');
  assert.equal(r.status, 1);
  assert.match(r.stderr, /access_password_hash: missing/);
  assert.match(r.logged, /^Error: .*access_password_hash: missing.*\r\n$/);
});

test('a port in use does not start', async () => {
  const blocker = net.createServer();
  await new Promise((resolve) => blocker.listen(0, '127.0.0.1', resolve));
  const { port } = blocker.address();
  const r = run(`[server]\nport = ${port}\n[page]\nbase_directory = base\naccess_password_hash = ${hash}\n`);
  blocker.close();
  assert.equal(r.status, 1);
  assert.match(r.stderr, new RegExp(`cannot listen on 127\\.0\\.0\\.1:${port}`));
  assert.match(r.logged, /^Error: cannot listen/);
});

test('a configured log file takes the line instead of the program folder', () => {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'zora-log-'));
  const log = path.join(dir, 'logs', 'server.err');
  fs.mkdirSync(path.dirname(log));
  const r = run(`[server]\nport = 70000\nlog_file = ${log}\n[page]\nbase_directory = base\naccess_password_hash = ${hash}\n`);
  const logged = fs.existsSync(log) ? fs.readFileSync(log, 'latin1') : '';
  fs.rmSync(dir, { recursive: true, force: true });
  assert.equal(r.status, 1);
  assert.match(logged, /^Error: .*port: expected a whole number.*\r\n$/);
  assert.equal(r.logged, '');
});
