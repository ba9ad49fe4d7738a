// A phone player's comfort and play without seeing the screen, in headless Chromium on four phone
// profiles: the controls as real buttons, a machine played with the keyboard alone and announced,
// touch areas as the driver and a finger find them, the phone held sideways, the leaderboard
// offline, and reduced motion.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { serveAndLaunch, openPage, command, screenshot, waitForScreen, phone } from './support.mjs';

// Our server and Chromium, started before this file's tests and stopped after them.
const env = serveAndLaunch();

const iphone = 'Mozilla/5.0 (iPhone; CPU iPhone OS 17_5 like Mac OS X) AppleWebKit/605.1.15 (KHTML, like Gecko) Version/17.5 Mobile/15E148 Safari/604.1';
const profiles = [
  { name: '360x640', viewport: { width: 360, height: 640 }, screen: { width: 360, height: 640 }, deviceScaleFactor: 3 },
  { name: '412x915', viewport: { width: 412, height: 915 }, screen: { width: 412, height: 915 }, deviceScaleFactor: 2.625 },
  { name: '390x844', viewport: { width: 390, height: 844 }, screen: { width: 390, height: 844 }, deviceScaleFactor: 3, userAgent: iphone },
  { name: '360x800', viewport: { width: 360, height: 800 }, screen: { width: 360, height: 800 }, deviceScaleFactor: 3 },
];

async function open(profile, extra = {}) {
  const { name, ...options } = profile;
  const o = await openPage(env.browser, { ...phone, ...options, ...extra });
  await o.page.goto(env.server.url);
  await o.page.evaluate(() => window.slots.ready);
  await waitForScreen(o.page, 'lobby');
  o.name = name;
  return o;
}

async function buttonNames(page) {
  await page.waitForTimeout(300); // the tree follows the display within a refresh
  return page.locator('#controls button').evaluateAll((bs) => bs.map((b) => b.getAttribute('aria-label')));
}

async function liveText(page) {
  return page.locator('#live').textContent();
}

test('the lobby and a machine as buttons, and a spin played with the keyboard alone', async () => {
  for (const profile of profiles) {
    const { context, page, problems, name } = await open(profile);
    const lobby = await buttonNames(page);
    assert.equal(lobby[0], 'Settings', name);
    assert.ok(lobby.some((n) => /, locked until level 3$/.test(n)), name + ': ' + lobby.join(' | '));
    // Tab walks the controls; Enter on the first machine opens it.
    const first = lobby.find((n) => n !== 'Settings' && !/locked/.test(n) && !/bonus/i.test(n));
    let guard = 0;
    while ((await page.evaluate(() => document.activeElement && document.activeElement.getAttribute('aria-label'))) !== first && guard++ < 30)
      await page.keyboard.press('Tab');
    await page.keyboard.press('Enter');
    await waitForScreen(page, 'machine');
    // Arriving shows an interstitial: its close button is a button too.
    if (await page.evaluate(() => window.slots.ad()) === 'interstitial') {
      const close = page.locator('.ad-interstitial .ad-close');
      await page.waitForTimeout(300);
      assert.ok(await page.locator('#controls').evaluate((e) => e.inert), name + ': under the ad the game\'s buttons are out of reach');
      await close.waitFor({ state: 'visible', timeout: 10000 });
      await close.focus();
      await page.keyboard.press('Enter');
    }
    const machine = await buttonNames(page);
    for (const n of ['Spin', 'Max bet', 'Settings', 'Leaderboard']) assert.ok(machine.includes(n), name + ': ' + n);
    // As assistive technology finds them: by role and name.
    assert.equal(await page.getByRole('button', { name: 'Spin', exact: true }).count(), 1, name);
    assert.equal(await page.getByRole('status').count(), 1, name + ': the live region');
    // Space spins when no button has the focus; the settled spin is announced. The press waits
    // until Spin takes presses (the machine may still be settling after the ad), and the live
    // region is emptied first so that only this spin's announcement counts.
    await page.evaluate(() => document.activeElement && document.activeElement.blur());
    await page.waitForFunction(() => (JSON.parse(window.slots.command('semantics')).controls || [])
      .some((c) => c.name === 'Spin' && c.enabled), null, { timeout: 15000 });
    const before = (await command(page, 'state')).machine.totalSpin;
    await page.evaluate(() => document.getElementById('live').replaceChildren());
    await page.keyboard.press('Space');
    await page.waitForFunction(() => /Balance [\d,]+ credits/.test(document.getElementById('live').textContent), null, { timeout: 15000 });
    const after = (await command(page, 'state')).machine.totalSpin;
    assert.equal(after, before + 1, name + ': a spin was played');
    assert.match(await liveText(page), /Balance [\d,]+ credits/);
    // Escape is back.
    await page.keyboard.press('Escape');
    await waitForScreen(page, 'lobby');
    await screenshot(page, 'access-' + name);
    assert.deepEqual(problems, [], name);
    await context.close();
  }
});

test('the open pay chart is a table a screen reader walks: a row per line, the reels and the pay', async () => {
  const { context, page, problems } = await open(profiles[1]);
  await command(page, 'tap lobby.iconHolder.game9');
  await waitForScreen(page, 'machine');
  if (await page.evaluate(() => window.slots.ad()) === 'interstitial') {
    const close = page.locator('.ad-interstitial .ad-close');
    await close.waitFor({ state: 'visible', timeout: 10000 });
    await close.tap();
    await close.waitFor({ state: 'hidden', timeout: 5000 });
  }
  assert.equal(await page.getByRole('table').count(), 0, 'no table before the chart opens');
  await command(page, 'tap gameEight.buttonCont.settingBtn');
  const table = page.getByRole('table', { name: 'Pay table' });
  await table.waitFor({ state: 'attached', timeout: 3000 });
  const rows = (await command(page, 'semantics')).tables[0].rows;
  const lines = rows.length;
  assert.ok(lines > 40, 'every line of the chart: ' + lines);
  assert.equal(await table.getByRole('row').count(), lines + 1, 'the heading row, then a row per line');
  const cells = (row) => table.getByRole('row').nth(row).locator('th, td').allTextContents();
  assert.deepEqual(await cells(0), ['Combination', 'Reel 1', 'Reel 2', 'Reel 3', 'Pays']);
  assert.deepEqual(await cells(1), ['Three of a kind', 'JACKPOT', 'JACKPOT', 'JACKPOT', '70 bets, big win']);
  assert.equal(await table.getByRole('rowheader', { name: 'Three of a kind' }).count(),
    rows.filter((r) => r[0] === 'Three of a kind').length, 'each row says what it stands under');
  assert.match(await page.locator('#controls section').textContent(), /On reel 1 or 2, a BONUS counts as a BAR\./);
  await page.keyboard.press('Escape');
  await page.waitForFunction(() => !document.querySelector('#controls table'), null, { timeout: 3000 });
  assert.deepEqual(problems, []);
  await context.close();
});

test('every control touch area is 44 CSS px or more as the driver measures it on the page', async () => {
  for (const profile of profiles) {
    const { context, page, problems, name } = await open(profile);
    for (const screen of ['lobby', 'machine']) {
      if (screen === 'machine') {
        const icon = (await command(page, 'semantics')).controls.find((c) => c.enabled && /^lobby\.iconHolder\.game/.test(c.path));
        await page.mouse.click(0, 0); // a first gesture
        await command(page, 'tap ' + icon.path);
        await waitForScreen(page, 'machine');
        await page.waitForTimeout(500);
      }
      const [cw] = await page.evaluate(() => window.slots.canvasSize());
      const box = await page.locator('#stage').boundingBox();
      const k = box.width / cw;
      for (const c of (await command(page, 'semantics')).controls) {
        const b = await command(page, 'bounds ' + c.path);
        const w = b.touchDevice.w * k, h = b.touchDevice.h * k;
        assert.ok(w >= 43.9 && h >= 43.9, `${name} ${screen}: ${c.name} is ${w.toFixed(1)} x ${h.toFixed(1)} CSS px`);
      }
    }
    assert.deepEqual(problems, [], name);
    await context.close();
  }
});

test('held sideways the game waits under its page with the clock still, and carries on when turned back', async () => {
  for (const profile of profiles) {
    const { context, page, problems, name } = await open(profile);
    const { width, height } = profile.viewport;
    await page.setViewportSize({ width: height, height: width });
    await page.waitForFunction(() => JSON.parse(window.slots.command('state')).shell.turned, null, { timeout: 5000 });
    assert.ok((await command(page, 'get turnPhone')).visible, name);
    await screenshot(page, 'access-turned-' + name);
    const t0 = (await command(page, 'now')).nowMs;
    await page.waitForTimeout(600);
    assert.equal((await command(page, 'now')).nowMs, t0, name + ': the clock is paused');
    await page.setViewportSize({ width, height });
    await page.waitForFunction(() => !JSON.parse(window.slots.command('state')).shell.turned, null, { timeout: 5000 });
    await page.waitForTimeout(300);
    assert.ok((await command(page, 'now')).nowMs > t0, name + ': the clock runs again');
    assert.equal((await command(page, 'state')).shell.whatsOpen, 'lobby', name);
    assert.deepEqual(problems, [], name);
    await context.close();
  }
});

test('offline the leaderboard is a card of the game with no failed request; the post goes when back online', async () => {
  for (const profile of profiles) {
    const { context, page, problems, name } = await open(profile);
    await context.setOffline(true);
    await page.evaluate(() => new Promise((r) => setTimeout(r, 100)));
    const icon = (await command(page, 'semantics')).controls.find((c) => c.enabled && /^lobby\.iconHolder\.game/.test(c.path));
    await command(page, 'tap ' + icon.path);
    await waitForScreen(page, 'machine');
    const machine = (await command(page, 'state')).shell.gameOnePage;
    assert.ok((await command(page, `tap ${machine}.buttonCont.leaderBoardBtn`)).ok, name);
    const card = await command(page, 'get leaderboardOffline.offlineText');
    assert.ok(card.exists, name);
    assert.equal(card.text, 'The leaderboard needs\na connection');
    assert.equal(await page.locator('iframe').count(), 0, name + ': no page that cannot load');
    assert.deepEqual(problems, [], name + ': no failed request');
    assert.ok((await command(page, 'tap leaderboardOffline.closeBtn')).taken, name);
    const posted = page.waitForRequest((r) => r.method() === 'POST' && r.url().includes('/post/'), { timeout: 5000 });
    await context.setOffline(false);
    await posted;
    await context.close();
  }
});

test('with reduced motion the lobby wheels stand still', async () => {
  for (const profile of profiles) {
    const { context, page, problems, name } = await open(profile, { reducedMotion: 'reduce' });
    const a = (await command(page, 'get lobby.iconHolder.icon1Wheel.wheelInside')).rotation;
    await page.waitForTimeout(500);
    const b = (await command(page, 'get lobby.iconHolder.icon1Wheel.wheelInside')).rotation;
    assert.equal(b, a, name);
    assert.deepEqual(problems, [], name);
    await context.close();
  }
});

test('the live region says the lobby, the machine opened, the bet and autoplay, one announcement a second at most', async () => {
  const { context, page, problems } = await openPage(env.browser);
  try {
    // Every change of the live region, with its time.
    await context.addInitScript(() => {
      window.said = [];
      new MutationObserver((ms) => {
        const live = document.getElementById('live');
        if (ms.some((m) => m.target === live && m.addedNodes.length)) {
          window.said.push({ t: Number(live.firstChild.dataset.saidAt), text: live.textContent });
        }
      }).observe(document, { subtree: true, childList: true });
    });
    await page.goto(env.server.url);
    await page.evaluate(() => window.slots.ready);
    await waitForScreen(page, 'lobby');
    await openMachine(page);
    const close = page.locator('.ad-interstitial .ad-close');
    await close.waitFor({ state: 'visible', timeout: 10000 });
    await close.tap();
    for (let i = 0; i < 2; i++) await command(page, 'tap gameEight.buttonCont.betOneBtn');
    assert.ok((await command(page, 'autoplay 1')).ok);
    await page.waitForFunction(() => window.said.some((s) => /Autoplay stopped/.test(s.text)), null, { timeout: 15000 });
    const said = await page.evaluate(() => window.said);
    const all = said.map((s) => s.text).join(' | ');
    for (const line of [/Lobby\. Balance 50,000 credits, level 1/, /LUCKY CLOVER/, /Bet 10\./, /Bet 50\./, /Autoplay started, 1 spin\./])
      assert.match(all, line);
    for (let i = 1; i < said.length; i++) {
      assert.ok(said[i].t - said[i - 1].t >= 1000, 'a second between announcements: ' + all);
    }
    assert.deepEqual(problems, []);
  } finally {
    await context.close();
  }
});

test('an ad is a dialog named by its badge that takes the focus and gives it back on closing', async () => {
  const { context, page, problems } = await open(profiles[1]);
  try {
    await openMachine(page);
    assert.equal(await page.getByRole('dialog', { name: 'HOUSE AD' }).count(), 1, 'the interstitial is named');
    const close = page.locator('.ad-interstitial .ad-close');
    await close.waitFor({ state: 'visible', timeout: 10000 });
    await close.click();
    const video = page.getByRole('button', { name: 'Double wins, watch a video', exact: true });
    await video.waitFor({ timeout: 5000 });
    await video.focus();
    await page.keyboard.press('Enter');
    const dialog = page.getByRole('dialog', { name: 'REWARDED VIDEO' });
    await dialog.waitFor({ timeout: 5000 });
    assert.ok(await dialog.evaluate((d) => d.contains(document.activeElement)), 'the focus is in the dialog');
    await page.locator('.ad-video .ad-close').click();
    await page.waitForTimeout(500); // the controls follow within a refresh
    assert.equal(await page.evaluate(() => document.activeElement.getAttribute('aria-label')), 'Double wins, watch a video');
    assert.deepEqual(problems, []);
  } finally {
    await context.close();
  }
});

// Frames the page ran over `ms` of real time with nothing asked of the game meanwhile.
async function framesOver(page, ms) {
  await page.waitForTimeout(100); // the frame that the last command woke has run
  const a = await page.evaluate(() => window.slots.rest().frames);
  await page.waitForTimeout(ms);
  return (await page.evaluate(() => window.slots.rest().frames)) - a;
}

test('with reduced motion an idle lobby and machine rest: no frame runs, and a touch still plays', async () => {
  const { context, page, problems } = await open(profiles[1], { reducedMotion: 'reduce' });
  try {
    await page.waitForTimeout(1500);
    // The lobby's only timer is its hourly countdown, once a second.
    assert.ok(await framesOver(page, 2000) <= 4, 'the lobby rests between its countdown\'s seconds');
    await openMachine(page);
    const close = page.locator('.ad-interstitial .ad-close');
    await close.waitFor({ state: 'visible', timeout: 10000 });
    await close.tap();
    await page.waitForTimeout(1500);
    const badge = (await command(page, 'get gameEight.hundredXImg')).scaleX;
    const light = (await command(page, 'get gameEight.wheelLight')).rotation;
    const spin = await cssPoint(page, (await command(page, 'semantics')).controls.find((c) => c.name === 'Spin').device);
    assert.equal(await framesOver(page, 2000), 0, 'the wheel\'s lights and the 100X badge stand still');
    // A spin from the page at rest runs its reels from the touch on, not from when the rest began.
    await page.touchscreen.tap(...spin);
    await page.waitForTimeout(300);
    assert.equal((await command(page, 'state')).machine.controlsLocked, true, 'the reels still run');
    await page.waitForFunction(() => !JSON.parse(window.slots.command('state')).machine.controlsLocked,
      null, { timeout: 15000, polling: 100 });
    assert.equal((await command(page, 'state')).machine.totalSpin, 1);
    assert.equal((await command(page, 'get gameEight.hundredXImg')).scaleX, badge);
    assert.equal((await command(page, 'get gameEight.wheelLight')).rotation, light);
    assert.deepEqual(problems, []);
  } finally {
    await context.close();
  }
});

// The centre of a device rectangle, in CSS pixels of the page.
async function cssPoint(page, device) {
  const [cw] = await page.evaluate(() => window.slots.canvasSize());
  const box = await page.locator('#stage').boundingBox();
  const k = box.width / cw;
  return [box.x + (device.x + device.w / 2) * k, box.y + (device.y + device.h / 2) * k];
}

// The controls' rectangles on the canvas, in CSS pixels of the page.
async function controlRects(page) {
  const [cw] = await page.evaluate(() => window.slots.canvasSize());
  const box = await page.locator('#stage').boundingBox();
  const k = box.width / cw;
  return (await command(page, 'semantics')).controls.map((c) => ({
    name: c.name, x: box.x + c.device.x * k, y: box.y + c.device.y * k, w: c.device.w * k, h: c.device.h * k,
  }));
}

async function openMachine(page) {
  const icon = (await command(page, 'semantics')).controls.find((c) => c.enabled && /^lobby\.iconHolder\.game/.test(c.path));
  await command(page, 'tap ' + icon.path);
  await waitForScreen(page, 'machine');
  await page.waitForTimeout(500);
}

test('in a desktop window of any shape every control of the lobby and a machine is inside the window', async () => {
  const shapes = [[1280, 720], [1920, 1080], [800, 600], [500, 1000], [2560, 1080]];
  for (const [width, height] of shapes) {
    const desktop = { name: `${width}x${height}`, viewport: { width, height }, screen: { width, height }, deviceScaleFactor: 1 };
    const { context, page, problems, name } = await open(desktop, { isMobile: false, hasTouch: false, userAgent: undefined });
    for (const screen of ['lobby', 'machine']) {
      if (screen === 'machine') await openMachine(page);
      assert.equal((await command(page, 'state')).shell.turned, false, name + ': a desktop window plays on');
      const rects = await controlRects(page);
      assert.ok(rects.length > 3, name + ' ' + screen);
      for (const r of rects)
        assert.ok(r.x >= -0.5 && r.y >= -0.5 && r.x + r.w <= width + 0.5 && r.y + r.h <= height + 0.5,
          `${name} ${screen}: ${r.name} at ${r.x.toFixed(0)},${r.y.toFixed(0)} ${r.w.toFixed(0)} x ${r.h.toFixed(0)}`);
    }
    await screenshot(page, 'access-desktop-' + name);
    assert.deepEqual(problems, [], name);
    await context.close();
  }
});

test('with a notch and a home indicator the canvas fills the screen and the controls stay clear of both', async () => {
  // Headless Chromium has no insets of its own: the page reads them from CSS variables, given
  // here as the browser's env() would give them (in the page's stylesheet, then changed live).
  const insets = { top: 47, bottom: 34 };
  const rule = ({ top, bottom }) => `:root { --safe-top: ${top}px; --safe-bottom: ${bottom}px; }`;
  const { context, page, problems } = await openPage(env.browser, { ...phone, ...profiles[2] });
  await page.route('**/page.*css', async (route) => {
    const response = await route.fetch();
    await route.fulfill({ response, body: (await response.text()) + '\n' + rule(insets) });
  });
  await page.goto(env.server.url);
  await page.evaluate(() => window.slots.ready);
  await waitForScreen(page, 'lobby');
  const { width, height } = profiles[2].viewport;
  const box = await page.locator('#stage').boundingBox();
  assert.deepEqual([box.x, box.y, box.width, box.height], [0, 0, width, height], 'the backdrop reaches the screen\'s edges');
  const clear = async (where, { top, bottom }) => {
    for (const r of await controlRects(page))
      assert.ok(r.y >= top - 0.5 && r.y + r.h <= height - bottom + 0.5,
        `${where}: ${r.name} from ${r.y.toFixed(1)} to ${(r.y + r.h).toFixed(1)} of ${height}`);
  };
  await clear('lobby', insets);
  await screenshot(page, 'access-insets-lobby');
  await openMachine(page);
  await clear('machine', insets);
  await screenshot(page, 'access-insets-machine');
  // Insets that change while the game runs (another notch side) move the controls with them.
  const wider = { top: 59, bottom: 40 };
  await page.evaluate(({ top, bottom }) => {
    document.documentElement.style.setProperty('--safe-top', top + 'px');
    document.documentElement.style.setProperty('--safe-bottom', bottom + 'px');
  }, wider);
  await page.evaluate(() => window.dispatchEvent(new Event('resize')));
  await page.waitForTimeout(300);
  await clear('machine, insets changed', wider);
  assert.deepEqual(problems, []);
  await context.close();
});
