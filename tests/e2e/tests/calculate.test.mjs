// Calculate in a real browser: the natal chart, the two forecast pictures at
// their positions, served as 600 x 300 GIFs from the Temp URL.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { startServer, launchBrowser, newPage, clickAndWait, logIn } from '../lib/harness.mjs';

let server;
let browser;

before(async () => {
  server = await startServer({ today: '2026-12-19' });
  browser = await launchBrowser();
});

after(async () => {
  await browser?.close();
  await server?.stop();
});

async function loggedInWithPick(index = 0) {
  const page = await newPage(await browser.newContext());
  await page.goto(server.url);
  await logIn(page);
  await page.selectOption('#IWListbox1', String(index));
  return page;
}

async function setTicks(page, short, long) {
  for (const [id, on] of [['#IWCheckBox1', short], ['#IWCheckBox2', long]]) {
    const box = `${id} input[type=checkbox]`;
    if (on) await page.check(box); else await page.uncheck(box);
  }
}

// The picture as the browser shows it: its box, and its natural size once loaded.
async function picture(page, id) {
  const img = page.locator(`#${id}`);
  if ((await img.count()) === 0) return null;
  await img.evaluate((el) => (el.complete ? null : new Promise((r) => { el.onload = r; el.onerror = r; })));
  const box = await img.boundingBox();
  const natural = await img.evaluate((el) => [el.naturalWidth, el.naturalHeight]);
  return { box: [box.x, box.y, box.width, box.height], natural, src: await img.getAttribute('src') };
}

test('both options: two pictures, the second 10 pixels under the first', async () => {
  const page = await loggedInWithPick(2);
  await setTicks(page, true, true);
  await clickAndWait(page, '#IWButton2');
  assert.deepEqual(page.alerts, []);
  const one = await picture(page, 'IWImageFile1');
  const two = await picture(page, 'IWImageFile2');
  assert.deepEqual(one.box, [11, 334, 600, 300]);
  assert.deepEqual(two.box, [11, 644, 600, 300]);
  for (const p of [one, two]) {
    assert.deepEqual(p.natural, [600, 300], `${p.src} is a 600 x 300 picture`);
    // The day's name, then a secret: only the visitor shown it can fetch it.
    assert.match(p.src, /^\/Temp\/\d+_\d+_trade_1_\d+-[0-9a-f]{32}\.gif$/);
    const response = await page.request.get(new URL(p.src, server.url).href);
    assert.equal(response.status(), 200);
    assert.equal(response.headers()['content-type'], 'image/gif');
    assert.equal(fs.existsSync(path.join(server.dir, 'base', 'Temp', path.basename(p.src))), true);
  }
  assert.notEqual(one.src, two.src);
  const out = new URL('../test-results/', import.meta.url);
  fs.mkdirSync(out, { recursive: true });
  await page.screenshot({ path: new URL('calculated-page.png', out).pathname, fullPage: true });
  await page.context().close();
});

test('long term alone on the first calculation puts its top at 673', async () => {
  const page = await loggedInWithPick(0);
  await setTicks(page, false, true);
  await clickAndWait(page, '#IWButton2');
  assert.equal(await picture(page, 'IWImageFile1'), null, 'the hidden picture is not sent');
  const two = await picture(page, 'IWImageFile2');
  assert.deepEqual(two.box, [11, 673, 600, 300]);
  assert.deepEqual(two.natural, [600, 300]);
  await page.context().close();
});

test('no option ticked shows no picture and says so', async () => {
  const page = await loggedInWithPick(1);
  await setTicks(page, false, false);
  await clickAndWait(page, '#IWButton2');
  assert.deepEqual(page.alerts, ['Tick at least one forecast.']);
  assert.equal(await picture(page, 'IWImageFile1'), null);
  assert.equal(await picture(page, 'IWImageFile2'), null);
  await page.context().close();
});

test('a model that cannot be read ends in an alert, pictures hidden, other sessions go on', async () => {
  const long = path.join(server.dir, 'base', 'ZR_TN10varByAsp_nohs.HYP');
  fs.rmSync(long);
  fs.symlinkSync('/proc/self/mem', long);  // opens as a file, every read fails
  const failing = await loggedInWithPick(3);
  await setTicks(failing, true, true);
  await clickAndWait(failing, '#IWButton2');
  assert.equal(failing.alerts.length, 1);
  assert.match(failing.alerts[0], /cannot read model file/);
  assert.equal(await picture(failing, 'IWImageFile1'), null);
  assert.equal(await picture(failing, 'IWImageFile2'), null);

  const other = await loggedInWithPick(4);
  await setTicks(other, true, false);
  await clickAndWait(other, '#IWButton2');
  assert.deepEqual(other.alerts, []);
  assert.deepEqual((await picture(other, 'IWImageFile1')).natural, [600, 300]);
  await failing.context().close();
  await other.context().close();
});
