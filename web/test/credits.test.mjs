// A reload in the middle of a won spin or of its count-up: the win is in the balance once after
// the reload, and the lobby says how many credits were added.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { serveAndLaunch, openPage, command, waitForScreen } from './support.mjs';

// Our server and Chromium, started before this file's tests and stopped after them.
const env = serveAndLaunch();

// The random values of a won spin on gameEight (no forced outcome, no fast spin, no wheel).
const wonSpin = 'random 0.5 0.99 0.05 0.00025 0.05 0.35025 0.05 0.00025';
const bet = 3;

const profile = async (page) => (await command(page, 'profile')).profile;

async function openGameEight(page) {
  await waitForScreen(page, 'lobby');
  assert.ok((await command(page, 'tap lobby.iconHolder.game9')).taken);
  await waitForScreen(page, 'machine');
}

async function spin(page) {
  assert.ok((await command(page, wonSpin)).ok);
  assert.ok((await command(page, 'tap gameEight.buttonCont.spinBtn')).taken, 'the spin starts');
}

async function reload(page) {
  await page.reload();
  await page.evaluate(() => window.slots.ready);
}

test('a reload during a won spin or its count-up credits the win once', async () => {
  const { context, page, problems } = await openPage(env.browser);
  try {
    await page.goto(env.server.url);
    await page.evaluate(() => window.slots.ready);
    await openGameEight(page);

    // The same spin played to its end, for what it pays.
    const start = (await profile(page)).balance;
    await spin(page);
    await page.waitForFunction(() => {
      const m = JSON.parse(window.slots.command('state')).machine;
      return m.totalSpin === 1 && m.countUpsUnderWay === 0 && !m.controlsLocked;
    }, null, { timeout: 15000, polling: 50 });
    const win = (await profile(page)).balance - start + bet;
    assert.ok(win > 0, 'the scripted spin wins');

    // Reloaded while the reels run.
    let before = (await profile(page)).balance;
    await spin(page);
    await page.waitForTimeout(700);
    await reload(page);
    let after = await profile(page);
    assert.equal(after.balance, before - bet + win);
    assert.equal(after.creditsInPlay, undefined, 'nothing left in play');
    await waitForScreen(page, 'lobby');
    const notice = await command(page, 'get creditsAddedToast.creditsAddedText');
    assert.equal(notice.text, `WELCOME BACK! +${win.toLocaleString('en-US')} CREDITS ADDED`);

    // Reloaded while the win counts up.
    await openGameEight(page);
    before = (await profile(page)).balance;
    await spin(page);
    await page.waitForFunction(() => JSON.parse(window.slots.command('state')).machine.countUpsUnderWay > 0,
      null, { timeout: 15000, polling: 10 });
    await reload(page);
    after = await profile(page);
    assert.equal(after.balance, before - bet + win);

    // And once only: another start finds nothing more.
    await reload(page);
    assert.equal((await profile(page)).balance, before - bet + win);
    assert.deepEqual(problems, []);
  } finally {
    await context.close();
  }
});
