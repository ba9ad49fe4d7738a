// The web build in headless Chromium with a phone profile: start-up, a touch on a lobby icon at
// its place on the screen, the back key, the store, the hourly reminder, the house ads and the
// offline start. Every
// test fails on a console error or a failed request. Screenshots go to artifacts/web/.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { serveAndLaunch, openPage, command, screenshot, waitForScreen, screenPoint } from './support.mjs';

// Our server and Chromium, started before this file's tests and stopped after them.
const env = serveAndLaunch();

async function start(options) {
  const s = await openPage(env.browser, options);
  await s.page.goto(env.server.url);
  await s.page.evaluate(() => window.slots.ready);
  return s;
}

// How many distinct colours a screenshot region has: a drawn screen has many, a blank one one.
async function colourfulness(page) {
  return page.evaluate(() => {
    const c = document.getElementById('stage');
    const probe = document.createElement('canvas');
    probe.width = 64;
    probe.height = 128;
    const g = probe.getContext('2d');
    g.drawImage(c, 0, 0, 64, 128);
    const d = g.getImageData(0, 0, 64, 128).data;
    const seen = new Set();
    for (let i = 0; i < d.length; i += 4) seen.add((d[i] >> 4) * 256 + (d[i + 1] >> 4) * 16 + (d[i + 2] >> 4));
    return seen.size;
  });
}

test('splash, then lobby; a touch on the game9 icon opens gameEight', async () => {
  const { context, page, problems } = await start();
  try {
    const [cw, ch] = await page.evaluate(() => window.slots.canvasSize());
    assert.deepEqual([cw, ch], [Math.round(412 * 2.75), Math.round(915 * 2.75)], 'canvas at the device pixel ratio');
    assert.ok((await command(page, 'get splashScreen')).visible, 'the splash screen shows first');
    assert.ok(await colourfulness(page) > 20, 'the splash is drawn');
    await screenshot(page, '1-splash');

    await waitForScreen(page, 'lobby');
    assert.ok((await command(page, 'get lobby.iconHolder.game9')).visible);
    await page.waitForTimeout(300);
    await screenshot(page, '2-lobby');

    const p = await screenPoint(page, 'lobby.iconHolder.game9');
    await page.touchscreen.tap(p.x, p.y);
    await waitForScreen(page, 'machine', 5000);
    const state = await command(page, 'state');
    assert.equal(state.shell.gameOnePage, 'gameEight');
    assert.ok((await command(page, 'get gameEight')).visible, 'the machine screen shows');
    assert.equal((await command(page, 'get lobby')).exists, false, 'the lobby is gone');
    assert.equal(await page.evaluate(() => window.slots.audio().state), 'running', 'the tap unlocked the sound');

    // Arriving at a machine shows an interstitial; its close button comes after a delay.
    assert.equal(await page.evaluate(() => window.slots.ad()), 'interstitial');
    assert.ok((await command(page, 'state')).shell.interIsShown);
    await screenshot(page, '3-machine-ad');
    const close = page.locator('.ad-interstitial .ad-close');
    assert.equal(await close.isVisible(), false, 'no close button at once');
    await close.waitFor({ state: 'visible', timeout: 10000 });
    await close.tap();
    assert.equal(await page.evaluate(() => window.slots.ad()), '');
    assert.equal((await command(page, 'state')).shell.interIsShown, false, 'the game heard the dismissal');
    assert.ok(await colourfulness(page) > 20, 'the machine is drawn');
    await screenshot(page, '4-machine');
    assert.deepEqual(problems, []);
  } finally {
    await context.close();
  }
});

test('the back key, by Escape and by the history, asks to exit in the lobby', async () => {
  const { context, page, problems } = await start();
  try {
    await waitForScreen(page, 'lobby');
    // A tap on the lobby's title (it takes no taps) is the first gesture: it sets the history guard.
    await page.touchscreen.tap(206, 83);
    await page.keyboard.press('Escape');
    const dialog = page.locator('dialog#dialog');
    await dialog.waitFor({ state: 'visible', timeout: 3000 });
    assert.match(await dialog.locator('h2').innerText(), /EXIT/);
    await screenshot(page, '5-exit-dialog');
    await dialog.locator('button', { hasText: 'NO' }).click();
    await dialog.waitFor({ state: 'hidden' });

    // Android's back button: a step back in the history reaches the game, which keeps the page.
    const url = page.url();
    await page.evaluate(() => history.back());
    await dialog.waitFor({ state: 'visible', timeout: 3000 });
    assert.equal(page.url(), url);
    await dialog.locator('button', { hasText: 'NO' }).click();
    assert.equal((await command(page, 'state')).shell.whatsOpen, 'lobby');
    assert.deepEqual(problems, []);
  } finally {
    await context.close();
  }
});

test('the profile and the device id survive a reload', async () => {
  const { context, page, problems } = await start();
  try {
    await waitForScreen(page, 'lobby');
    const before = (await command(page, 'profile')).profile;
    assert.equal(typeof before.balance, 'number');
    const id = await page.evaluate(() => localStorage.getItem('slots.deviceId'));
    assert.match(id || '', /^[0-9A-F]{32}$/);
    await page.reload();
    await page.evaluate(() => window.slots.ready);
    const after = (await command(page, 'profile')).profile;
    assert.equal(after.balance, before.balance);
    assert.equal(after.totalOpen, before.totalOpen + 1, 'the second start is counted');
    assert.equal(await page.evaluate(() => localStorage.getItem('slots.deviceId')), id);
    assert.deepEqual(problems, []);
  } finally {
    await context.close();
  }
});

test('the hourly reminder reaches the page with every field the game gives it', async () => {
  const { context, page, problems } = await openPage(env.browser, { permissions: ['notifications'] });
  // What the game's module hands to SlotsHost.scheduleNotification, kept as the page receives it.
  await context.addInitScript(() => {
    window.reminders = [];
    let host;
    Object.defineProperty(window, 'SlotsHost', {
      configurable: true,
      get: () => host,
      set: (h) => {
        const schedule = h.scheduleNotification;
        h.scheduleNotification = (json) => {
          window.reminders.push(JSON.parse(json));
          schedule(json);
        };
        host = h;
      },
    });
  });
  try {
    await page.goto(env.server.url);
    await page.evaluate(() => window.slots.ready);
    await waitForScreen(page, 'lobby');
    assert.ok((await command(page, 'tap lobby.hourlyBonusMc.collectBtn')).taken, 'the first hourly bonus is collected');
    const reminders = await page.evaluate(() => window.reminders);
    assert.equal(reminders.length, 1);
    const { firstDueWallMs, ...rest } = reminders[0];
    assert.ok(firstDueWallMs > Date.now() + 3500000, 'due in an hour');
    assert.deepEqual(rest, {
      id: 1234, repeatIntervalMs: 86400000, title: 'Quellomar Casino', body: 'Hourly Bonus ready! Collect Now',
      actionLabel: 'Play Now', payload: { coins: '2' },
    });
    assert.deepEqual(problems, []);
  } finally {
    await context.close();
  }
});

test('the rewarded video counts down, rewards at its end, and closed early gives no reward', async () => {
  const { context, page, problems } = await start();
  try {
    const notices = () => page.evaluate(() => window.slots.adNotices());
    await page.evaluate(() => SlotsHost.showRewardedVideo());
    assert.equal(await page.evaluate(() => window.slots.ad()), 'video');
    assert.match(await page.locator('.ad-countdown').innerText(), /Reward in 1[45] s/);
    await screenshot(page, '6-video');
    await page.locator('.ad-video .ad-close').tap();
    assert.deepEqual(await notices(), ['started', 'closed']);

    // The next one is watched to the end.
    await page.evaluate(() => SlotsHost.loadRewardedVideo());
    await page.evaluate(() => SlotsHost.showRewardedVideo());
    await page.waitForFunction(() => window.slots.adNotices().includes('rewarded'), null, { timeout: 25000 });
    assert.match(await page.locator('.ad-countdown').innerText(), /Reward earned/);
    await page.locator('.ad-video .ad-close').tap();
    assert.deepEqual(await notices(), ['started', 'closed', 'started', 'rewarded', 'closed']);
    assert.deepEqual(problems, []);
  } finally {
    await context.close();
  }
});

test('after the first visit the game starts offline', async () => {
  const { context, page, problems } = await start();
  try {
    await page.evaluate(() => navigator.serviceWorker.ready);
    await page.waitForFunction(() => navigator.serviceWorker.controller !== null, null, { timeout: 10000 });
    await context.setOffline(true);
    await page.reload();
    await page.evaluate(() => window.slots.ready);
    assert.ok((await command(page, 'get splashScreen')).visible);
    await screenshot(page, '7-offline-splash');
    assert.deepEqual(problems, []);
  } finally {
    await context.close();
  }
});
