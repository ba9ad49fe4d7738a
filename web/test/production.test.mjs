// The page that players load (build-web/dist, as scripts/play.sh serves it): it carries no test
// interface and no driver, so nothing in the browser's console can force an outcome or read the
// game's inner state, and the game is played there as a player plays it.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync, readdirSync } from 'node:fs';
import { join } from 'node:path';
import { serveAndLaunch, openPage, firstFrame, productionDist } from './support.mjs';

const env = serveAndLaunch(productionDist);

test('the production page has no window.slots nor driver, and a machine is played by its buttons', async () => {
  // The build serves them under content-hashed names (host.3f9ac1d2e4b5.js).
  const served = readdirSync(productionDist);
  for (const name of ['host', 'slots']) {
    const f = served.find((n) => new RegExp('^' + name + '\\.[0-9a-f]+\\.js$').test(n));
    assert.ok(f, name + '.js is served');
    assert.doesNotMatch(readFileSync(join(productionDist, f), 'utf8'), /_slots_command/, f + ' reaches the driver');
  }
  const { context, page, problems } = await openPage(env.browser);
  try {
    await page.goto(env.server.url);
    await firstFrame(page);
    assert.equal(await page.evaluate(() => typeof window.slots), 'undefined', 'window.slots');

    // The accessible buttons come from the game itself: the first open machine, then Spin.
    const buttons = page.locator('#controls button');
    await page.waitForFunction(() => document.querySelectorAll('#controls button').length > 1, null, { timeout: 15000 });
    const names = await buttons.evaluateAll((bs) => bs.map((b) => b.getAttribute('aria-label')));
    const first = names.find((n) => n !== 'Settings' && !/locked/.test(n) && !/bonus/i.test(n));
    assert.ok(first, names.join(' | '));
    // As a screen reader or a keyboard activates them (the canvas covers them for the pointer).
    await page.getByRole('button', { name: first, exact: true }).focus();
    await page.keyboard.press('Enter');
    // Arriving shows an interstitial, whose close button comes after a delay.
    const spin = page.locator('#controls button[aria-label="Spin"]:not([aria-disabled])');
    await page.locator('.ad-interstitial, #controls button[aria-label="Spin"]').first().waitFor({ timeout: 15000 });
    const close = page.locator('.ad-interstitial .ad-close');
    if (await close.count()) {
      await close.waitFor({ state: 'visible', timeout: 10000 });
      await close.click();
    }
    await spin.waitFor({ timeout: 15000 });
    await page.evaluate(() => document.getElementById('live').replaceChildren());
    await spin.focus();
    await page.keyboard.press('Enter');
    await page.waitForFunction(() => /Balance [\d,]+ credits/.test(document.getElementById('live').textContent), null, { timeout: 15000 });
    assert.deepEqual(problems, []);
  } finally {
    await context.close();
  }
});
