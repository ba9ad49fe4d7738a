// The play options in headless Chromium with a phone profile: a long press on Spin opens the
// autoplay panel, and a big win is celebrated full screen and skipped with a touch.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { serveAndLaunch, openPage, command, screenshot, waitForScreen } from './support.mjs';

// Our server and Chromium, started before this file's tests and stopped after them.
const env = serveAndLaunch();

// The centre of an element on the screen, in CSS pixels.
async function screenPoint(page, path) {
  const b = await command(page, 'bounds ' + path);
  assert.ok(b.ok, JSON.stringify(b));
  const [cw] = await page.evaluate(() => window.slots.canvasSize());
  const box = await page.locator('#stage').boundingBox();
  const k = box.width / cw;
  return { x: box.x + (b.device.x + b.device.w / 2) * k, y: box.y + (b.device.y + b.device.h / 2) * k };
}

// A finger held on the screen for `ms` (real time: the game's clock runs on its own).
async function holdTouch(page, cdp, p, ms) {
  const point = [{ x: p.x, y: p.y, id: 1 }];
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: point });
  await page.waitForTimeout(ms);
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
}

async function machineState(page) {
  return (await command(page, 'state')).machine;
}

// gameEight stopping on 0-0-0, which pays 70 bets: the two per-spin draws, then each reel's.
const SEVENTY_BETS = '0.5 0.99 0.05 0.00025 0.05 0.00025 0.05 0.00025';

test('a long press on Spin opens autoplay; a big win is celebrated and a touch skips it', async () => {
  const { context, page, problems } = await openPage(env.browser);
  try {
    await page.goto(env.server.url);
    await page.evaluate(() => window.slots.ready);
    await waitForScreen(page, 'lobby');
    await page.waitForTimeout(300);
    const icon = await screenPoint(page, 'lobby.iconHolder.game9');
    await page.touchscreen.tap(icon.x, icon.y);
    await waitForScreen(page, 'machine', 5000);
    const close = page.locator('.ad-interstitial .ad-close');
    await close.waitFor({ state: 'visible', timeout: 10000 });
    await close.tap();
    const cdp = await context.newCDPSession(page);

    const spin = await screenPoint(page, 'gameEight.buttonCont.spinBtn');
    await holdTouch(page, cdp, spin, 900);
    assert.equal((await machineState(page)).autoplayPanel, true, 'the long press opened the panel');
    assert.equal((await machineState(page)).controlsLocked, false, 'and did not spin');
    await page.waitForTimeout(200);
    await screenshot(page, 'play-1-autoplay-panel');
    const closePanel = await screenPoint(page, 'gameEight.autoplayPanel.closeBtn');
    await page.touchscreen.tap(closePanel.x, closePanel.y);
    assert.equal((await machineState(page)).autoplayPanel, false);

    const before = (await command(page, 'profile')).profile.balance;
    assert.ok((await command(page, 'random ' + SEVENTY_BETS)).ok);
    await page.touchscreen.tap(spin.x, spin.y);
    await page.waitForFunction(() => JSON.parse(window.slots.command('state')).machine.celebration !== 'none',
      null, { timeout: 15000, polling: 50 });
    const up = await machineState(page);
    assert.equal(up.celebration, 'mega');
    assert.equal((await command(page, 'get gameEight.celebration.celebrationTitle')).text, 'MEGA WIN');
    await page.waitForTimeout(150);
    await screenshot(page, 'play-2-celebration');
    // A touch anywhere on it: the count-up jumps to its end.
    await page.touchscreen.tap(200, 300);
    await page.waitForFunction(() => !JSON.parse(window.slots.command('state')).machine.controlsLocked,
      null, { timeout: 5000, polling: 50 });
    assert.equal((await command(page, 'profile')).profile.balance, before - 3 + 210, 'the same credits');
    assert.equal((await command(page, 'get gameEight.winText')).text, '210');
    assert.deepEqual(problems, []);
  } finally {
    await context.close();
  }
});
