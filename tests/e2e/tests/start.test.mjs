// Start failures: a clear message, a line in the ".err" log (beside the program unless the
// configuration names a log_file), and a non-zero exit.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { spawn, spawnSync, execFileSync } from 'node:child_process';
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

// A signal while the start is held up (here: the configuration is a named
// pipe nobody writes to) still ends the program, with exit code 0, before it
// ever listens.
test('SIGTERM during the start ends the program', async () => {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'zora-start-'));
  const config = path.join(dir, 'server.ini');
  execFileSync('mkfifo', [config]);
  const child = spawn(serverProgram, ['--config', config], { stdio: ['ignore', 'pipe', 'pipe'] });
  let out = '';
  child.stdout.on('data', (d) => { out += d; });
  const exited = new Promise((resolve) => child.on('exit', (code, signal) => resolve({ code, signal })));
  await new Promise((r) => setTimeout(r, 500));
  child.kill('SIGTERM');
  const result = await Promise.race([exited, new Promise((r) => setTimeout(() => r('still running'), 8000))]);
  if (result === 'still running') child.kill('SIGKILL');
  fs.rmSync(dir, { recursive: true, force: true });
  assert.deepEqual(result, { code: 0, signal: null });
  assert.doesNotMatch(out, /listening/);
});

// A signal at any moment of a normal start: the program ends soon, and by
// itself with exit code 0 unless the signal came before its first instruction.
test('SIGTERM at any moment of the start ends the program cleanly', async () => {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'zora-start-'));
  fs.mkdirSync(path.join(dir, 'base'));
  const config = path.join(dir, 'server.ini');
  fs.writeFileSync(config, `[server]\nport = 0\nstart_folder = .\n[page]\nbase_directory = base\naccess_password_hash = ${hash}\n`);
  for (const delayMs of [5, 20, 40, 80, 150]) {
    const child = spawn(serverProgram, ['--config', config], { stdio: ['ignore', 'pipe', 'pipe'] });
    const exited = new Promise((resolve) => child.on('exit', (code, signal) => resolve({ code, signal })));
    await new Promise((r) => setTimeout(r, delayMs));
    child.kill('SIGTERM');
    const result = await Promise.race([exited, new Promise((r) => setTimeout(() => r('still running'), 8000))]);
    if (result === 'still running') child.kill('SIGKILL');
    assert.notEqual(result, 'still running', `after ${delayMs} ms`);
    if (result.signal !== 'SIGTERM') assert.deepEqual(result, { code: 0, signal: null }, `after ${delayMs} ms`);
  }
  fs.rmSync(dir, { recursive: true, force: true });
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
