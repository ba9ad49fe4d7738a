// Two windows of the game on one storage (two pages of one context): one plays, the other says
// the game is open elsewhere; "Play here" takes the game over with the balance as stored, and
// the window it was taken from saves nothing more.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { serveAndLaunch, openPage, command, waitForScreen, screenshot } from './support.mjs';

const env = serveAndLaunch();

// A won spin on gameEight (as in credits.test.mjs).
const wonSpin = 'random 0.5 0.99 0.05 0.00025 0.05 0.35025 0.05 0.00025';
const message = 'The game is open in another window';

const profile = async (page) => (await command(page, 'profile')).profile;
// The balance as stored (what the next start reads).
const storedBalance = (page) => page.evaluate(() => JSON.parse(localStorage.getItem('slots.myScoresObject')).balance.value);

async function playing(page) {
  await page.waitForFunction(() => window.slots && JSON.parse(window.slots.command('state')).ok,
    null, { timeout: 15000, polling: 100 });
  await waitForScreen(page, 'lobby');
}

// The player looks at the window they tap (a window behind runs no frames).
async function playHere(page) {
  await page.bringToFront();
  await page.click('#elsewhere button');
  await playing(page);
}

async function showsMessage(page) {
  await page.locator('#elsewhere').waitFor({ state: 'visible', timeout: 15000 });
  assert.equal(await page.locator('#elsewhere h1').textContent(), message);
  assert.match(await page.evaluate(() => window.slots.command('state')), /not started/, 'the game does not run here');
}

async function spinToItsEnd(page) {
  assert.ok((await command(page, 'tap lobby.iconHolder.game9')).taken);
  await waitForScreen(page, 'machine');
  assert.ok((await command(page, wonSpin)).ok);
  assert.ok((await command(page, 'tap gameEight.buttonCont.spinBtn')).taken, 'the spin starts');
  await page.waitForFunction(() => {
    const m = JSON.parse(window.slots.command('state')).machine;
    return m.totalSpin === 1 && m.countUpsUnderWay === 0 && !m.controlsLocked;
  }, null, { timeout: 15000, polling: 50 });
}

// Where the browser has no Web Locks, the windows settle it over a BroadcastChannel.
const ways = [
  ['with Web Locks', null],
  ['without Web Locks', () => Object.defineProperty(Navigator.prototype, 'locks', { get: () => undefined })],
];

for (const [way, init] of ways) test(`one window plays; Play here takes the game over with the stored balance, either way round (${way})`, async () => {
  const { context, page: a, problems } = await openPage(env.browser);
  if (init) await context.addInitScript(init);
  const b = await context.newPage();
  b.on('console', (m) => { if (m.type() === 'error') problems.push('B console error: ' + m.text()); });
  b.on('pageerror', (e) => problems.push('B page error: ' + e.message));
  try {
    await a.bringToFront();
    await a.goto(env.server.url);
    await playing(a);
    await b.goto(env.server.url);
    await showsMessage(b);
    await b.bringToFront();
    if (!init) await screenshot(b, 'open-in-another-window');
    await a.bringToFront();

    // A wins; B, open all along, takes over and plays on A's balance.
    const before = (await profile(a)).balance;
    await spinToItsEnd(a);
    const won = (await profile(a)).balance;
    assert.ok(won > before - 3, 'the scripted spin wins');
    assert.equal(await storedBalance(a), won);
    await playHere(b);
    assert.equal((await profile(b)).balance, won, 'B starts from what A saved');
    await showsMessage(a);

    // B spins; A, taken over, saves nothing over it.
    await spinToItsEnd(b);
    const afterB = (await profile(b)).balance;
    assert.notEqual(afterB, won);
    assert.equal(await storedBalance(b), afterB);

    // And back the other way: A takes the game again from what B saved.
    await playHere(a);
    assert.equal((await profile(a)).balance, afterB);
    await showsMessage(b);
    assert.equal(await storedBalance(a), afterB);
    assert.deepEqual(problems, []);
  } finally {
    await context.close();
  }
});
