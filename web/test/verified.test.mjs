// Verified play through slots-server and its verifier (slots-verify, built in build/): a new
// player who opens a machine and spins by touch is ranked, verified, at the very balance the game
// shows; a player whose spin was forced from the test interface is listed apart, unverified.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { join } from 'node:path';
import { launch, openPage, command, repo, screenshot, startSlotsServer, waitForScreen, screenPoint } from './support.mjs';

const env = {};
before(async () => {
  env.server = await startSlotsServer(undefined, undefined, ['--verifier', join(repo, 'build', 'slots-verify')]);
  env.browser = await launch();
});
after(async () => {
  await env.browser?.close();
  env.server?.stop();
});

// A touch on an element, a little after it came up (a touch on the very frame a control changes
// may land differently on the page and in the replay, which steps its own frames).
async function touch(page, path) {
  await page.waitForTimeout(250);
  const p = await screenPoint(page, path);
  await page.touchscreen.tap(p.x, p.y);
}

async function controlsFree(page) {
  await page.waitForFunction(() => {
    const m = JSON.parse(window.slots.command('state')).machine;
    return m && !m.controlsLocked;
  }, null, { timeout: 20000, polling: 100 });
}

// gameEight stopping on 1-2-3, which pays nothing.
const LOSING = '0.5 0.99 0.05 0.15025 0.05 0.35025 0.05 0.55025';

// A new player opens gameEight by touch, closes the interstitial, spins `spins` times (the first
// forced to lose when `force`), and opens the leaderboard, which posts the balance. Answers the
// device's id and the balance the game holds.
async function playAndPost(page, { spins, force }) {
  await page.goto(env.server.url);
  await page.evaluate(() => window.slots.ready);
  await waitForScreen(page, 'lobby');
  await touch(page, 'lobby.iconHolder.game9');
  await waitForScreen(page, 'machine', 5000);
  const close = page.locator('.ad-interstitial .ad-close');
  await close.waitFor({ state: 'visible', timeout: 10000 });
  await page.waitForTimeout(250);
  await close.tap();
  await close.waitFor({ state: 'hidden', timeout: 5000 });
  await controlsFree(page);
  for (let i = 0; i < spins; i++) {
    if (force && i === 0) assert.ok((await command(page, 'random ' + LOSING)).ok);
    await touch(page, 'gameEight.buttonCont.spinBtn');
    await page.waitForFunction(() => JSON.parse(window.slots.command('state')).machine.controlsLocked,
      null, { timeout: 5000, polling: 50 });
    await controlsFree(page);
  }
  const balance = (await command(page, 'profile')).profile.balance;
  await touch(page, 'gameEight.buttonCont.leaderBoardBtn');
  await page.locator('iframe').first().waitFor({ timeout: 10000 });
  const device = await page.evaluate(() => localStorage.getItem('slots.deviceId'));
  return { device, balance };
}

// The device's own row of the board, once the server has replayed its post (or given up).
async function ownRow(device, balance, verified) {
  const url = `${env.server.url}get/vantoric/webviewleaderboard/alltime/${balance}/${device}`;
  const deadline = Date.now() + 20000;
  let row;
  do {
    const html = await (await fetch(url)).text();
    row = html.match(/<tr class="me" data-verified="(true|false)"[^]*?<\/tr>/);
    if (row && (row[1] === String(verified) || Date.now() > deadline)) break;
    await new Promise((r) => setTimeout(r, 200));
  } while (Date.now() < deadline);
  assert.ok(row, 'the board lists the device');
  return { verified: row[1] === 'true', score: Number(row[0].match(/<td class="n">([\d,]+)<\/td><\/tr>$/)[1].replace(/,/g, '')) };
}

test('honest play by touch is verified at its exact balance; a forced spin is not', async () => {
  for (const [name, force] of [['honest', false], ['forced', true]]) {
    const { context, page, problems } = await openPage(env.browser);
    try {
      const { device, balance } = await playAndPost(page, { spins: 4, force });
      const row = await ownRow(device, balance, !force);
      await screenshot(page, `verified-${name}`);
      assert.deepEqual(row, { verified: !force, score: balance }, name);
      assert.deepEqual(problems, [], name);
    } finally {
      await context.close();
    }
  }
});
