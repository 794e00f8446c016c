// Sessions: independent per browser context, and ended after the idle
// timeout (shortened here to a few seconds).
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import {
  startServer, launchBrowser, newPage, clickAndWait, logIn, listed, waitForAlert,
} from '../lib/harness.mjs';

let server;
let browser;

before(async () => {
  server = await startServer({ sessionTimeoutMinutes: 0.05 }); // 3 seconds
  browser = await launchBrowser();
});

after(async () => {
  await browser?.close();
  await server?.stop();
});

test('two browser contexts get two independent sessions', async () => {
  const a = await newPage(await browser.newContext());
  const b = await newPage(await browser.newContext());
  await a.goto(server.url);
  await b.goto(server.url);
  assert.notEqual(a.url(), b.url());
  await logIn(a);
  assert.equal(await a.locator('#IWListbox1').count(), 1);
  await b.reload();
  assert.equal(await b.locator('#IWButton10').count(), 1, 'the other visitor is still logged out');
  await a.fill('#IWEdit1', 'Tokyo');
  await clickAndWait(a, '#IWButton17');
  assert.deepEqual(await listed(a), ['Tokyo Stock Exchange']);
  await a.context().close();
  await b.context().close();
});

test('an expired session returns to the login form, which says so', async () => {
  const page = await newPage(await browser.newContext());
  await page.goto(server.url);
  await logIn(page);
  const sessionUrl = page.url();
  assert.equal(await page.locator('#IWListbox1').count(), 1);
  await new Promise((r) => setTimeout(r, 4500));
  await page.fill('#IWEdit1', 'Tokyo');
  await clickAndWait(page, '#IWButton17');
  assert.notEqual(page.url(), sessionUrl);
  await waitForAlert(page, 'Your session has ended; please log in again.');
  assert.equal(await page.locator('#IWButton10').count(), 1);
  assert.equal(await page.locator('#IWListbox1').count(), 0);
  await page.context().close();
});
