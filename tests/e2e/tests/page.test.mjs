// The page in a real browser: login, search, catalogue switch, Calculate's
// check, the help window, and a screenshot of the logged-in page.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import {
  startServer, launchBrowser, newPage, waitForAlert, clickAndWait, logIn, listed, accessPassword, repoRoot,
} from '../lib/harness.mjs';

let server;
let browser;

before(async () => {
  server = await startServer();
  browser = await launchBrowser();
});

after(async () => {
  await browser?.close();
  assert.equal(await server?.stop(), 0, 'the server stops cleanly on SIGTERM');
  assert.ok(server.filesAtStop.includes('PictureName.ini'), 'the shutdown writes the picture name');
  assert.ok(server.filesAtStop.includes('Portfolio.pdl'), 'the shutdown writes the portfolio');
});

async function freshPage() {
  const context = await browser.newContext();
  const page = await newPage(context);
  const response = await page.goto(server.url);
  assert.equal(response.status(), 200);
  assert.equal(response.headers()['referrer-policy'], 'no-referrer');
  return page;
}

test('a new visitor sees the login form and nothing of the search form', async () => {
  const page = await freshPage();
  assert.match(page.url(), /\/EXEC\/[0-9a-f]{32}$/);
  assert.equal(await page.textContent('#IWLabel1'), 'e-Mail address');
  assert.equal(await page.getAttribute('#IWEdit3', 'type'), 'password');
  assert.equal(await page.textContent('#IWButton10'), 'Click here');
  const box = await page.locator('#IWButton10').boundingBox();
  assert.deepEqual([box.x, box.y, box.width, box.height], [16, 152, 449, 41]);
  assert.equal(await page.locator('#IWListbox1').count(), 0);
  assert.ok(!(await page.content()).includes('Buttonwood'), 'catalogue data is not sent before login');
  assert.deepEqual(await page.context().cookies(), [], 'the session travels in the URL only');
  await page.context().close();
});

test('a wrong password gives the alert and keeps the login form', async () => {
  const page = await freshPage();
  await logIn(page, 'visitor@example.com', 'not the password');
  await waitForAlert(page, 'Incorrect e-mail address or password!');
  assert.equal(await page.locator('#IWButton10').count(), 1);
  assert.equal(server.emailList(), '');
  await page.context().close();
});

test('the right password in lower case with blanks logs in; search, switch, Calculate check', async () => {
  const page = await freshPage();
  await logIn(page, 'Visitor@Example.com', `  ${accessPassword.toLowerCase()}  `);
  assert.deepEqual(page.alerts, []);
  assert.equal(await page.locator('#IWButton10').count(), 0);
  assert.equal(await page.textContent('#IWLabel4'), 'Financial instruments');
  assert.equal(server.emailList(), 'Visitor@Example.com\r\n');
  const all = await listed(page);
  assert.equal(all.length, 12);
  assert.equal(all[0], 'New York Stock Exchange (Buttonwood Agreement)');

  // Search by fragment, case sensitive (ticked at creation) and not.
  await page.fill('#IWEdit1', 'futures');
  await clickAndWait(page, '#IWButton17');
  assert.deepEqual(await listed(page), [
    'COMEX gold futures', 'NYMEX crude oil futures', 'CBOT Treasury bond futures', 'CME S&P 500 futures',
  ]);
  await page.fill('#IWEdit1', 'EXCHANGE');
  await clickAndWait(page, '#IWButton17');
  await waitForAlert(page, 'No matches!');
  assert.deepEqual(await listed(page), []);
  await page.uncheck('#IWCheckBox3 input[type=checkbox]');
  await clickAndWait(page, '#IWButton17');
  assert.deepEqual(await listed(page), ['New York Stock Exchange (Buttonwood Agreement)', 'Tokyo Stock Exchange']);
  assert.equal(await page.isChecked('#IWCheckBox3 input[type=checkbox]'), false);

  // Switching the catalogue searches it at once with the same fragment.
  await page.fill('#IWEdit1', 's&p');
  await Promise.all([page.waitForNavigation({ waitUntil: 'load' }), page.selectOption('#IWComboBox1', '1')]);
  assert.deepEqual(await listed(page), ['S&P 500', 'S&P/ASX 200']);
  assert.equal(await page.inputValue('#IWComboBox1'), '1');

  // Calculate without a selection.
  await clickAndWait(page, '#IWButton2');
  await waitForAlert(page, 'Choose stock before calculation!');
  await page.context().close();
});

test('the help link opens the help document in a window of its own', async () => {
  const page = await freshPage();
  await logIn(page);
  assert.equal(await page.textContent('#IWURL1'), 'Help???');
  const [popup] = await Promise.all([page.waitForEvent('popup'), page.click('#IWURL1')]);
  await popup.waitForLoadState('load');
  assert.equal(await popup.title(), 'First Trade forecasts: help');
  await page.context().close();
});

test('screenshot of the logged-in page', async () => {
  const page = await freshPage();
  await page.setViewportSize({ width: 800, height: 800 });
  await logIn(page);
  await page.selectOption('#IWListbox1', '3');
  const out = path.join(repoRoot, 'tests', 'e2e', 'test-results');
  fs.mkdirSync(out, { recursive: true });
  const file = path.join(out, 'logged-in-page.png');
  await page.screenshot({ path: file });
  assert.ok(fs.statSync(file).size > 1000);
  await page.context().close();
});
