// The page as a visitor goes through it: Back and Reload after each action, the messages where
// the page would be silent, the details view of each forecast against the JSON API, a phone's
// width, the keyboard, and an accessibility audit (axe-core, WCAG A and AA).
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { createRequire } from 'node:module';
import {
  startServer, launchBrowser, newPage, waitForAlert, clickAndWait, logIn, listed, resultsFolder,
} from '../lib/harness.mjs';

const require = createRequire(import.meta.url);
const axeSource = fs.readFileSync(require.resolve('axe-core/axe.min.js'), 'utf8');

const today = '2026-12-19';
let server;
let browser;

before(async () => {
  // CAC 40 (row 5 of "Stock Index") is stored scrambled.
  server = await startServer({ today, apiKey: true, scrambleStockRows: '5' });
  browser = await launchBrowser();
});

after(async () => {
  await browser?.close();
  await server?.stop();
});

const temp = () => path.join(server.dir, 'base', 'Temp');
const pictures = () => fs.readdirSync(temp()).filter((n) => n.endsWith('.gif')).length;

async function api(query) {
  const response = await fetch(new URL(`/api/v1/forecast?${query}`, server.url), {
    headers: { Authorization: `Bearer ${server.apiKey}` },
  });
  assert.equal(response.status, 200);
  return response.json();
}

async function fresh(viewport) {
  const context = await browser.newContext(viewport ? { viewport } : {});
  const page = await newPage(context);
  await page.goto(server.url);
  return page;
}

// Switches the catalogue with the mouse (the change submits at once).
async function switchCatalogue(page, index) {
  await Promise.all([page.waitForNavigation({ waitUntil: 'load' }), page.selectOption('#IWComboBox1', index)]);
}

async function calculateOn(page, name, short = true, long = true) {
  const index = (await listed(page)).indexOf(name);
  assert.ok(index >= 0, `${name} is listed`);
  await page.selectOption('#IWListbox1', String(index));
  for (const [id, on] of [['#IWCheckBox1', short], ['#IWCheckBox2', long]]) {
    const box = `${id} input[type=checkbox]`;
    if (on) await page.check(box); else await page.uncheck(box);
  }
  await clickAndWait(page, '#IWButton2');
}

// The focus is (or comes, once the alerts are gone) on the control.
async function focusOn(page, id) {
  await page.waitForFunction((want) => document.activeElement?.id === want, id, { timeout: 5000 });
}

// Reload and Back show the page again without acting: no new picture, no alert again, no
// browser warning (the page is there, fetched with GET).
async function expectReloadAndBackDoNotAct(page, what) {
  const before = { pictures: pictures(), alerts: page.alerts.length, list: await listed(page) };
  const reload = await page.reload({ waitUntil: 'load' });
  assert.equal(reload.status(), 200, `${what}: reload`);
  assert.equal(reload.request().method(), 'GET', `${what}: a reload only fetches the page`);
  assert.deepEqual(await listed(page), before.list, `${what}: reload`);
  const back = await page.goBack({ waitUntil: 'load' });
  assert.ok(back, `${what}: back`);
  assert.equal(back.request().method(), 'GET', `${what}: back fetches, never posts`);
  assert.equal(await page.locator('#IWForm').count(), 1, `${what}: back shows the page, not a warning`);
  await page.goForward({ waitUntil: 'load' });
  await new Promise((r) => setTimeout(r, 200));
  assert.equal(pictures(), before.pictures, `${what}: nothing was calculated again`);
  assert.equal(page.alerts.length, before.alerts, `${what}: no alert shown again`);
}

test('Back and Reload after each action never act twice', async () => {
  const page = await fresh();
  await logIn(page);
  await expectReloadAndBackDoNotAct(page, 'login');
  await page.fill('#IWEdit1', 'EXCHANGE');
  await clickAndWait(page, '#IWButton17');
  await waitForAlert(page, 'No matches!');
  await expectReloadAndBackDoNotAct(page, 'search');
  await page.fill('#IWEdit1', '');
  await switchCatalogue(page, '1');
  await expectReloadAndBackDoNotAct(page, 'catalogue change');
  await calculateOn(page, 'DAX');
  assert.equal(pictures(), 2);
  await expectReloadAndBackDoNotAct(page, 'Calculate');
  await page.context().close();
});

test('the silent cases say what happened; the focus goes back to the control that acted', async () => {
  // A session that is not there any more.
  const gone = await newPage(await browser.newContext());
  await gone.goto(new URL(`/EXEC/${'0'.repeat(32)}`, server.url).href);
  await waitForAlert(gone, 'Your session has ended; please log in again.');
  assert.equal(await gone.locator('#IWButton10').count(), 1);
  await gone.context().close();

  const page = await fresh();
  await logIn(page);
  await focusOn(page, 'IWComboBox1');
  await page.fill('#IWEdit1', 'futures');
  await clickAndWait(page, '#IWButton17');
  await focusOn(page, 'IWButton17');
  await calculateOn(page, 'COMEX gold futures', false, false);
  await waitForAlert(page, 'Tick at least one forecast.');
  await focusOn(page, 'IWButton2');

  // Temp cannot be written: the picture is missing, and the visitor is told.
  fs.renameSync(temp(), `${temp()}.away`);
  fs.writeFileSync(temp(), 'not a folder');
  try {
    await calculateOn(page, 'COMEX gold futures', true, false);
    await waitForAlert(page, 'The forecast picture could not be saved.');
  } finally {
    fs.rmSync(temp());
    fs.renameSync(`${temp()}.away`, temp());
  }

  // Two tabs of one session: the other tab's search replaced the list this one calculates on.
  const other = await newPage(page.context());
  await other.goto(page.url());
  await other.fill('#IWEdit1', 'crude');
  await clickAndWait(other, '#IWButton17');
  assert.deepEqual(await listed(other), ['NYMEX crude oil futures']);
  const alerts = page.alerts.length;
  await page.selectOption('#IWListbox1', '0');
  await clickAndWait(page, '#IWButton2');
  await waitForAlert(page, 'The page was changed in another window; this is how it stands now. Nothing was done.');
  assert.equal(page.alerts.length, alerts + 1);
  assert.deepEqual(await listed(page), ['NYMEX crude oil futures']);
  assert.equal(await page.locator('#IWImageFile1').count(), 0, 'nothing was calculated');
  await page.context().close();
});

test('the catalogue drop-down steps with the arrow keys and submits on Enter', async () => {
  const page = await fresh();
  await logIn(page);
  await page.focus('#IWComboBox1');
  await page.evaluate(() => { window.stillHere = true; });
  await page.keyboard.press('ArrowDown');
  await new Promise((r) => setTimeout(r, 600));
  assert.equal(await page.evaluate(() => window.stillHere === true), true, 'no submit on an arrow key');
  assert.equal(await page.inputValue('#IWComboBox1'), '1');
  await Promise.all([page.waitForNavigation({ waitUntil: 'load' }), page.keyboard.press('Enter')]);
  assert.deepEqual((await listed(page)).slice(0, 2), ['Dow Jones Industrial Average', 'S&P 500']);
  await focusOn(page, 'IWComboBox1');
  await page.context().close();
});

// The details view of picture n: 50 points; the marker's value by pointer and keyboard is the
// API's; the CSV is the API's numbers; the contributions add up to the value.
async function checkDetails(page, n, model, horizon, index) {
  const listedUrl = page.url();
  await clickAndWait(page, `#IWDetails${n}`);
  assert.equal(await page.locator('#IWChart .iw-point').count(), 50);
  const answer = await api(`catalogue=1&index=${index}&horizon=${horizon}&model=${model}&today=${today}`);
  const samples = answer.models[0].samples;
  assert.match(await page.textContent('h1'), new RegExp(`^${n === 1 ? 'Short' : 'Long'} term swing forecast for DAX, `));

  const point = page.locator('#IWChart .iw-point').nth(9);
  const box = await point.boundingBox();
  await page.mouse.move(box.x + box.width / 2, box.y + box.height / 2);
  assert.equal(await page.getAttribute('#IWChartValue', 'data-sample'), '10');
  assert.equal(Number(await page.getAttribute('#IWChartValue', 'data-value')), samples[9].value);
  assert.ok((await page.textContent('#IWChartValue')).endsWith(String(samples[9].value)));

  await page.focus('#IWChart');
  await page.keyboard.press('ArrowRight');
  assert.equal(await page.getAttribute('#IWChart', 'aria-valuenow'), '11');
  assert.equal(Number(await page.getAttribute('#IWChartValue', 'data-value')), samples[10].value);

  const sums = await page.$$eval('#IWContributions tbody:not([hidden])', (bodies) => bodies.map((b) => ({
    sample: b.dataset.sample,
    sum: [...b.querySelectorAll('[data-contribution]')].reduce((s, c) => s + Number(c.dataset.contribution), 0),
    value: Number(b.querySelector('[data-value]').dataset.value),
  })));
  assert.equal(sums.length, 1);
  assert.equal(sums[0].sample, '11');
  assert.equal(sums[0].value, samples[10].value);
  assert.ok(Math.abs(sums[0].sum - sums[0].value) <= 1e-9 * Math.max(1, Math.abs(sums[0].value)));

  const csv = await page.request.get(new URL(await page.getAttribute('#IWCsv', 'href'), server.url).href);
  assert.equal(csv.headers()['content-type'], 'text/csv; charset=utf-8');
  const lines = (await csv.text()).trim().split('\n');
  assert.equal(lines[0], 'time,value');
  assert.deepEqual(lines.slice(1).map((l) => { const [t, v] = l.split(','); return { time: t, value: Number(v) }; }),
    samples);
  const json = await (await page.request.get(new URL(await page.getAttribute('#IWJson', 'href'), server.url).href)).json();
  assert.deepEqual(json.samples, samples);
  await page.goBack({ waitUntil: 'load' });
  assert.equal(page.url(), listedUrl);
}

test('the details view of each picture', async () => {
  const page = await fresh();
  await logIn(page);
  await switchCatalogue(page, '1');
  await calculateOn(page, 'DAX');
  assert.match(await page.getAttribute('#IWImageFile1', 'alt'), /^Short term swing forecast for DAX, 12 Dec 2026 – 4 Jan 2027$/);
  assert.equal(await page.title(), 'First Trade — DAX forecast');
  await checkDetails(page, 1, 'short', 1, 4);
  await checkDetails(page, 2, 'long', 1, 4);
  await clickAndWait(page, '#IWDetails1');
  assert.equal(await page.textContent('#IWFirstTrade tr:first-child td'), '1988-07-01');
  assert.ok(await page.locator('#IWNatalChart tbody tr').count() >= 10);
  await page.screenshot({ path: path.join(resultsFolder(), 'details-view.png'), fullPage: true });

  // A record stored scrambled: the forecast, but no moment, place or chart.
  await page.goBack({ waitUntil: 'load' });
  const scrambled = (await listed(page)).find((name) => name.startsWith('CAC 40'));
  await calculateOn(page, scrambled, true, false);
  await clickAndWait(page, '#IWDetails1');
  assert.equal(await page.locator('#IWChart .iw-point').count(), 50);
  const text = await page.textContent('main');
  assert.match(text, /stored scrambled/);
  assert.equal(await page.locator('#IWNatalChart').count(), 0);
  assert.match(await page.textContent('#IWFirstTrade'), /^This record is stored scrambled/);
  assert.doesNotMatch(text, /Clock time|1[0-9]{3}-\d\d-\d\d|\d+°\d+′[NS]/, 'no moment, no place');
  await page.context().close();
});

async function expectFitsTheWidth(page, what) {
  const [scroll, width] = await page.evaluate(() => [document.documentElement.scrollWidth, window.innerWidth]);
  assert.ok(scroll <= width, `${what}: ${scroll} px wide in a ${width} px window`);
}

test('a 390 px phone: every view fits the width', async () => {
  const page = await fresh({ width: 390, height: 844 });
  await expectFitsTheWidth(page, 'login');
  await page.screenshot({ path: path.join(resultsFolder(), 'phone-login.png'), fullPage: true });
  await logIn(page);
  await switchCatalogue(page, '1');
  await calculateOn(page, 'DAX');
  await expectFitsTheWidth(page, 'pictures');
  const img = await page.locator('#IWImageFile1').boundingBox();
  assert.ok(img.width <= 390 && img.width > 300, `the picture scales to the width (${img.width})`);
  await page.screenshot({ path: path.join(resultsFolder(), 'phone-pictures.png'), fullPage: true });
  await clickAndWait(page, '#IWDetails1');
  await expectFitsTheWidth(page, 'details');
  await page.screenshot({ path: path.join(resultsFolder(), 'phone-details.png'), fullPage: true });
  await page.context().close();
});

async function expectNoViolations(page, what) {
  await page.evaluate(axeSource);
  const found = await page.evaluate(async () => {
    const result = await window.axe.run(document, {
      runOnly: { type: 'tag', values: ['wcag2a', 'wcag2aa', 'wcag21a', 'wcag21aa'] },
    });
    return result.violations.map((v) => `${v.id}: ${v.nodes.map((n) => n.target.join(' ')).join(', ')}`);
  });
  assert.deepEqual(found, [], `${what}: axe-core finds no A or AA violation`);
}

test('axe-core finds no A or AA violation', async () => {
  const page = await fresh();
  await expectNoViolations(page, 'login page');
  await logIn(page);
  await expectNoViolations(page, 'logged-in page');
  await switchCatalogue(page, '1');
  await calculateOn(page, 'DAX');
  await expectNoViolations(page, 'page with pictures');
  await clickAndWait(page, '#IWDetails2');
  await expectNoViolations(page, 'details view');
  await page.context().close();
});
