// The store in the browser's localStorage: a damaged current copy gives way to the last good one
// (kept under ".last"), the damaged one is kept aside; a storage that refuses writes is told once.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { serveAndLaunch, openPage, command, waitForScreen } from './support.mjs';

const env = serveAndLaunch();
const KEY = 'slots.myScoresObject';

const dialogTitle = (page) => page.evaluate(() => {
  const d = document.getElementById('dialog');
  return d.open ? d.querySelector('h2').textContent : null;
});

test('a damaged current copy gives way to the last good one, and the player is told', async () => {
  const { context, page, problems } = await openPage(env.browser);
  try {
    await page.goto(env.server.url);
    await waitForScreen(page, 'lobby');
    const good = await page.evaluate((k) => localStorage.getItem(k), KEY);
    const damaged = good.slice(0, good.length / 2);
    await page.evaluate(([k, g, d]) => {
      localStorage.setItem(k + '.last', g.replace(/"balance":\{"type":"number","value":\d+\}/, '"balance":{"type":"number","value":1}'));
      localStorage.setItem(k, d);
    }, [KEY, good, damaged]);
    // The last good copy above fails its checksum too: both bad start new ...
    await page.reload();
    await waitForScreen(page, 'lobby');
    assert.equal(await dialogTitle(page), 'New game started');
    assert.equal(await page.evaluate((k) => localStorage.getItem(k + '.unreadable'), KEY), damaged);
    assert.equal((await command(page, 'profile')).profile.balance, 50000);

    // ... while a whole last good copy is what the game goes on from.
    await page.evaluate(([k, g]) => {
      localStorage.setItem(k + '.last', g);
      localStorage.setItem(k, 'x');
    }, [KEY, good]);
    await page.reload();
    await waitForScreen(page, 'lobby');
    assert.equal(await dialogTitle(page), 'Saved game restored');
    assert.equal(await page.evaluate((k) => localStorage.getItem(k + '.unreadable'), KEY), 'x');
    assert.equal((await command(page, 'profile')).profile.totalOpen, JSON.parse(good).totalOpen.value + 1);
    assert.deepEqual(problems, []);
  } finally {
    await context.close();
  }
});

test('a storage that refuses writes is told once, and the game plays on', async () => {
  const { context, page, problems } = await openPage(env.browser);
  await context.addInitScript(() => {
    const setItem = Storage.prototype.setItem;
    Storage.prototype.setItem = function (k, v) {
      if (window.refuseWrites && k.startsWith('slots.myScoresObject')) throw new DOMException('full', 'QuotaExceededError');
      return setItem.call(this, k, v);
    };
  });
  try {
    await page.goto(env.server.url);
    await waitForScreen(page, 'lobby');
    await page.evaluate(() => { window.refuseWrites = true; });
    assert.ok((await command(page, 'tap lobby.settingsBtn')).taken);
    assert.ok((await command(page, 'tap settings.notificationBtn')).taken);
    await page.waitForFunction(() => document.getElementById('dialog').open, null, { timeout: 15000 });
    assert.equal(await dialogTitle(page), 'Progress cannot be saved');
    await page.click('#dialog button');
    assert.ok((await command(page, 'tap settings.notificationBtn')).taken, 'the game plays on');
    await page.waitForTimeout(3000); // past the retry
    assert.equal(await dialogTitle(page), null, 'told once');
    assert.deepEqual(problems, []);
  } finally {
    await context.close();
  }
});
