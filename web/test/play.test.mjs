// The play options in headless Chromium with a phone profile: a long press on Spin opens the
// autoplay panel, a big win is celebrated full screen under one banner and skipped with a touch,
// a message stops autoplay, and the back key closes the machine's own overlays first.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { serveAndLaunch, openPage, command, screenshot, waitForScreen, screenPoint } from './support.mjs';

// Our server and Chromium, started before this file's tests and stopped after them.
const env = serveAndLaunch();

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
// gameEight stopping on 1-2-3, which pays nothing.
const LOSING = '0.5 0.99 0.05 0.15025 0.05 0.35025 0.05 0.55025';

// A page with the stored profile `preset` (when given, as the store keeps it) that has opened gameEight from the lobby
// with a touch and closed the interstitial shown on the way in.
async function openGameEight(preset) {
  const s = await openPage(env.browser);
  if (preset) {
    await s.context.addInitScript((p) => {
      if (!localStorage.getItem('slots.myScoresObject')) localStorage.setItem('slots.myScoresObject', p);
    }, JSON.stringify(preset));
  }
  await s.page.goto(env.server.url);
  await s.page.evaluate(() => window.slots.ready);
  await waitForScreen(s.page, 'lobby');
  await s.page.waitForTimeout(300);
  const icon = await screenPoint(s.page, 'lobby.iconHolder.game9');
  await s.page.touchscreen.tap(icon.x, icon.y);
  await waitForScreen(s.page, 'machine', 5000);
  const close = s.page.locator('.ad-interstitial .ad-close');
  await close.waitFor({ state: 'visible', timeout: 10000 });
  await close.tap();
  await close.waitFor({ state: 'hidden', timeout: 5000 });
  return s;
}

test('a long press on Spin opens autoplay; a big win is celebrated and a touch skips it', async () => {
  const { context, page, problems } = await openGameEight();
  try {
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
    assert.equal(up.animType, 'big', 'a row the machine presents with its own BIG WIN! banner');
    assert.equal((await command(page, 'get gameEight.bigWinLight')).visible, false, 'one banner: the tier\'s');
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

test('a message stops autoplay: no spin runs under LEVEL UP', async () => {
  // Two diamonds short of level 2: the second spin's count-up opens the message.
  const n = (value) => ({ type: 'number', value });
  const { context, page, problems } = await openGameEight({ balance: n(50000), levelNumber: n(1), diamond: n(48) });
  try {
    assert.ok((await command(page, 'random ' + Array(4).fill(LOSING).join(' '))).ok);
    assert.ok((await command(page, 'autoplay 10')).ok);
    await page.waitForFunction(() => JSON.parse(window.slots.command('state')).shell.modalShown === 'levelUpMsg',
      null, { timeout: 20000, polling: 50 });
    await page.waitForTimeout(3000);
    const m = await machineState(page);
    assert.equal(m.totalSpin, 2, 'no spin after the one that levelled up');
    assert.equal(m.autoplayLeft, 0);
    assert.equal((await command(page, 'state')).shell.modalShown, 'levelUpMsg', 'the message waits for the player');
    await screenshot(page, 'play-3-level-up-stops-autoplay');
    assert.deepEqual(problems, []);
  } finally {
    await context.close();
  }
});

test('the back key closes the pay chart and the autoplay panel before it leaves the machine', async () => {
  const { context, page, problems } = await openGameEight();
  try {
    // The touch on the lobby icon was the first gesture: the history guard is set.
    const chart = await screenPoint(page, 'gameEight.buttonCont.settingBtn');
    await page.touchscreen.tap(chart.x, chart.y);
    assert.equal((await machineState(page)).payChartOpen, true);
    await page.keyboard.press('Escape');
    assert.equal((await machineState(page)).payChartOpen, false);
    assert.equal((await command(page, 'state')).shell.whatsOpen, 'machine');

    const cdp = await context.newCDPSession(page);
    await holdTouch(page, cdp, await screenPoint(page, 'gameEight.buttonCont.spinBtn'), 900);
    assert.equal((await machineState(page)).autoplayPanel, true);
    // Android's back button: a step back in the history.
    await page.evaluate(() => history.back());
    await page.waitForFunction(() => !JSON.parse(window.slots.command('state')).machine.autoplayPanel,
      null, { timeout: 3000, polling: 50 });
    assert.equal((await command(page, 'state')).shell.whatsOpen, 'machine');

    await page.keyboard.press('Escape');
    assert.equal((await command(page, 'get gameEight')).exists, false, 'with nothing over it, back leaves');
    assert.deepEqual(problems, []);
  } finally {
    await context.close();
  }
});
