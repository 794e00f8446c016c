// Test harness: each test file starts its own server on a free port with a
// configuration of its own (demo catalogues copied into a temporary base
// folder, a known access password), and drives Debian's chromium.
import { spawn, execFileSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { chromium } from 'playwright-core';

const here = path.dirname(fileURLToPath(import.meta.url));
export const repoRoot = path.resolve(here, '../../..');
const buildDir = process.env.ZORA_BUILD_DIR || path.join(repoRoot, 'build');
export const serverProgram = path.join(buildDir, 'tools', 'zora_first_trade');
const zoraTool = path.join(buildDir, 'tools', 'zora');

export const accessPassword = 'Demo Pass 42';

function hashPassword(password) {
  return execFileSync(zoraTool, ['hash-password'], { input: password }).toString().trim();
}

// Starts a server; options.sessionTimeoutMinutes shortens the idle timeout,
// options.today (YYYY-MM-DD) fixes the date the forecast horizon is centred on,
// options.scrambleStockRows ('5') stores those rows of the "Stock Index" catalogue scrambled,
// options.apiKey gives the server an API key (server.apiKey).
export async function startServer(options = {}) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'zora-e2e-'));
  const base = path.join(dir, 'base');
  fs.mkdirSync(path.join(base, 'Temp'), { recursive: true });
  for (const name of ['First_Trade.MIL', 'Stock_Index.MIL'])
    fs.copyFileSync(path.join(buildDir, 'data', name), path.join(base, name));
  if (options.scrambleStockRows) {
    execFileSync(zoraTool, ['catalogue', 'build', path.join(repoRoot, 'data', 'Stock_Index.csv'),
      '-o', path.join(base, 'Stock_Index.MIL'), '--scramble-rows', options.scrambleStockRows]);
  }
  let apiKey = null;
  const apiLines = [];
  if (options.apiKey) {
    const made = execFileSync(zoraTool, ['api-key', 'new'], { stdio: ['ignore', 'pipe', 'ignore'] }).toString();
    apiKey = made.match(/^key: (\S+)$/m)[1];
    apiLines.push('[api]', made.match(/^key_hash = .*$/m)[0]);
  }
  for (const name of ['ZR_TN05varByAsp_nohs.HYP', 'ZR_TN10varByAsp_nohs.HYP'])
    fs.copyFileSync(path.join(repoRoot, 'data', name), path.join(base, name));
  const config = path.join(dir, 'server.ini');
  fs.writeFileSync(config, [
    '[server]',
    'listen = 127.0.0.1',
    'port = 0',
    'start_folder = .',
    `session_timeout = ${options.sessionTimeoutMinutes ?? 10}`,
    '[page]',
    'base_directory = base',
    'email_list_file = e_mails.lst',
    'public_temp_url = /Temp/',
    'help_document_url = /help',
    `access_password_hash = ${hashPassword(accessPassword)}`,
    ...apiLines,
    '',
  ].join('\n'));

  const args = ['--config', config, ...(options.today ? ['--today', options.today] : [])];
  const child = spawn(serverProgram, args, { stdio: ['ignore', 'pipe', 'pipe'] });
  let stderr = '';
  child.stderr.on('data', (d) => { stderr += d; });
  const exited = new Promise((resolve) => child.on('exit', (code, signal) => resolve({ code, signal })));
  const url = await new Promise((resolve, reject) => {
    let out = '';
    child.stdout.on('data', (d) => {
      out += d;
      const m = out.match(/listening on (http:\/\/127\.0\.0\.1:\d+\/)/);
      if (m) resolve(m[1]);
    });
    exited.then(({ code }) => reject(new Error(`server exited (${code}): ${stderr}`)));
    setTimeout(() => reject(new Error('server did not start within 10 s')), 10000);
  });

  return {
    url,
    dir,
    apiKey,
    emailList: () => {
      const file = path.join(dir, 'e_mails.lst');
      return fs.existsSync(file) ? fs.readFileSync(file, 'latin1') : '';
    },
    async stop() {
      child.kill('SIGTERM');
      const { code } = await exited;
      this.filesAtStop = fs.readdirSync(dir);  // what the shutdown left in the start folder
      fs.rmSync(dir, { recursive: true, force: true });
      return code;
    },
  };
}

function chromiumPath() {
  if (process.env.CHROMIUM_PATH) return process.env.CHROMIUM_PATH;
  for (const dir of (process.env.PATH || '').split(':')) {
    const candidate = path.join(dir, 'chromium');
    if (dir && fs.existsSync(candidate)) return candidate;
  }
  return '/usr/bin/chromium';
}

export function launchBrowser() {
  return chromium.launch({
    executablePath: chromiumPath(),
    headless: true,
    args: ['--no-sandbox', '--no-proxy-server'],
  });
}

// A page that records its alert boxes and accepts them.
export async function newPage(context) {
  const page = await context.newPage();
  page.alerts = [];
  page.on('dialog', async (dialog) => {
    page.alerts.push(dialog.message());
    await dialog.accept();
  });
  return page;
}

// Waits until the page has shown the given alert (after a submit and reload).
export async function waitForAlert(page, text, timeoutMs = 5000) {
  const until = Date.now() + timeoutMs;
  while (!page.alerts.includes(text)) {
    if (Date.now() > until) throw new Error(`no alert "${text}"; alerts: ${JSON.stringify(page.alerts)}`);
    await new Promise((r) => setTimeout(r, 25));
  }
}

// Submits the form with a click and waits for the page that answers.
export async function clickAndWait(page, selector) {
  await Promise.all([page.waitForNavigation({ waitUntil: 'load' }), page.click(selector)]);
}

export async function logIn(page, email = 'visitor@example.com', password = `  ${accessPassword.toLowerCase()} `) {
  await page.fill('#IWEdit2', email);
  await page.fill('#IWEdit3', password);
  await clickAndWait(page, '#IWButton10');
}

// Where the browser tests leave their screenshots.
export function resultsFolder() {
  const out = path.join(repoRoot, 'tests', 'e2e', 'test-results');
  fs.mkdirSync(out, { recursive: true });
  return out;
}

export async function listed(page) {
  return page.$$eval('#IWListbox1 option', (options) => options.map((o) => o.textContent));
}
