// How the page draws: only the damaged parts of the canvas, with what lies under a change that
// repeats in place put back from a kept copy, leave the same pixels as the frame drawn whole; and
// an idle screen draws only when its decorations step, not on every animation frame.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { serveAndLaunch, openPage, command, waitForScreen } from './support.mjs';

const env = serveAndLaunch();

async function start(options = {}) {
  const s = await openPage(env.browser, options);
  await s.page.goto(env.server.url + '?perf');
  await s.page.evaluate(() => window.slots.ready);
  await waitForScreen(s.page, 'lobby');
  return s;
}

async function openMachine(page) {
  await command(page, 'tap lobby.iconHolder.game9');
  await waitForScreen(page, 'machine');
  if (await page.evaluate(() => window.slots.ad()) === 'interstitial') {
    const close = page.locator('.ad-interstitial .ad-close');
    await close.waitFor({ state: 'visible', timeout: 10000 });
    await close.click();
  }
}

// Underlays put back since the last call (the ?perf record of each frame).
const underlaysUsed = async (page) => (await page.evaluate(() => window.slots.perf())).reduce((n, f) => n + f[17], 0);

test('the damaged redraws leave the picture of the frame drawn whole: lobby, machine, a spin', async () => {
  const { context, page, problems } = await start();
  try {
    const compare = () => page.evaluate(() => window.slots.compareWithWhole());
    // Drawn whole until the screen's texts and pictures have their bitmaps (a whole drawing gives
    // the texts it draws theirs), then only in parts while `during` runs: the same picture. Where
    // a bitmap was made meanwhile, the parts not redrawn may differ a little; that run is done
    // again.
    const check = async (where, during) => {
      for (let attempt = 0; attempt < 5; attempt++) {
        let base = await compare();
        for (let k = 0; k < 5; k++) {
          await page.waitForTimeout(1000);
          const again = await compare();
          if (again.bitmaps === base.bitmaps) break;
          base = again;
        }
        await underlaysUsed(page);
        await during();
        const d = await compare();
        if (d.bitmaps !== base.bitmaps) continue;
        // Chromium samples a scaled or turned picture a little differently where a clip cuts it:
        // a few pixels of an edge off by a few levels. A misplaced or missing item is far more.
        assert.ok(d.most <= 16 && d.differing <= 5e-4 * d.pixels,
          `${where} (attempt ${attempt + 1}): ${d.differing} of ${d.pixels} pixels differ, by up to ${d.most}`);
        return underlaysUsed(page);
      }
      assert.fail(where + ': bitmaps kept coming');
    };
    const wait = () => page.waitForTimeout(3000);
    assert.ok(await check('lobby, its wheels turning', wait) > 0, 'the lobby puts the wheels\' underlays back');
    await openMachine(page);
    await check('machine, its lights turning', wait);
    await check('machine, after a spin', async () => {
      await command(page, 'tap gameEight.buttonCont.spinBtn');
      // The reels stopped and the win counted (a wheel or a message may then wait for a touch).
      await page.waitForFunction(() => {
        const m = JSON.parse(window.slots.command('state')).machine;
        return m.spinPhase === 'idle' && m.countUpsUnderWay === 0;
      }, null, { timeout: 30000, polling: 100 });
      await page.waitForTimeout(500);
    });
    assert.deepEqual(problems, []);
  } finally {
    await context.close();
  }
});

test('an idle lobby and machine draw only on their decorations\' steps', async () => {
  const { context, page, problems } = await start();
  try {
    const framesOver = async (ms) => {
      const a = await page.evaluate(() => window.slots.rest());
      await page.waitForTimeout(ms);
      const b = await page.evaluate(() => window.slots.rest());
      return { frames: b.frames - a.frames, rests: b.rests - a.rests };
    };
    await page.waitForTimeout(1500);
    const wheel = 'get lobby.iconHolder.icon1Wheel.wheelInside';
    const turned = (await command(page, wheel)).rotation;
    // Twelve steps a second (and the countdown's second), not sixty frames.
    const lobby = await framesOver(2000);
    assert.ok(lobby.frames <= 30 && lobby.rests >= 10, 'lobby: ' + JSON.stringify(lobby));
    assert.notEqual((await command(page, wheel)).rotation, turned, 'the wheels turn');
    await openMachine(page);
    await page.waitForTimeout(1500);
    const machine = await framesOver(2000);
    assert.ok(machine.frames <= 30 && machine.rests >= 10, 'machine: ' + JSON.stringify(machine));
    assert.deepEqual(problems, []);
  } finally {
    await context.close();
  }
});
