// The web build as the play command serves it (slots-server with the test build, laid out as
// build-web/dist is, so that the driver can steer it): every file but the page and the service
// worker under a content-hashed name that browsers keep a year, and the splash and the lobby
// drawn from the library the page starts from, and after a first visit that opened no machine,
// the game starts offline and a machine opened for the first time draws its artwork (which comes
// in a part of the library after the first frame); and axe-core's audit of the game's screens and
// the leaderboard page.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { readdirSync, readFileSync } from 'node:fs';
import { join } from 'node:path';
import { axeViolations, dist, launch, openPage, command, phone, repo, screenshot, startSlotsServer, waitForScreen } from './support.mjs';

const env = {};
before(async () => {
  env.server = await startSlotsServer();
  env.browser = await launch();
});
after(async () => {
  if (env.browser) await env.browser.close();
  if (env.server) env.server.stop();
});

function files(dir, rel = '') {
  const out = [];
  for (const e of readdirSync(join(dir, rel), { withFileTypes: true })) {
    const r = rel ? rel + '/' + e.name : e.name;
    if (e.isDirectory()) out.push(...files(dir, r));
    else if (!/\.(br|gz)$/.test(r)) out.push(r);
  }
  return out;
}

test('every file but the page, the worker and robots.txt has a hashed name and is kept a year', async () => {
  const year = 'public, max-age=31536000, immutable';
  const served = files(dist);
  assert.ok(served.some((f) => /^art-/.test(f)), 'the library comes in parts');
  for (const f of served) {
    const res = await fetch(env.server.url + f, { headers: { 'Accept-Encoding': 'br' } });
    assert.equal(res.status, 200, f);
    if (f === 'index.html' || f === 'sw.js') {
      assert.equal(res.headers.get('cache-control'), 'no-cache', f);
    } else if (f === 'robots.txt') {
      assert.notEqual(res.headers.get('cache-control'), year, f); // crawlers ask for it by name
    } else {
      assert.match(f, /\.[0-9a-f]{12}\.[a-z]+$/, 'a content-hashed name');
      assert.equal(res.headers.get('cache-control'), year, f);
    }
  }
  // The page goes by its folder's address; the worker keeps it once.
  const root = await fetch(env.server.url);
  assert.equal(root.headers.get('cache-control'), 'no-cache');
});

// The share of the canvas that is black: the clear colour where a picture is missing.
function blackShare(page) {
  return page.evaluate(() => {
    const c = document.getElementById('stage');
    const probe = document.createElement('canvas');
    probe.width = 96;
    probe.height = 192;
    const g = probe.getContext('2d');
    g.drawImage(c, 0, 0, probe.width, probe.height);
    const d = g.getImageData(0, 0, probe.width, probe.height).data;
    let black = 0;
    for (let i = 0; i < d.length; i += 4) if (d[i] + d[i + 1] + d[i + 2] < 24) black++;
    return black / (d.length / 4);
  });
}

// The lobby as drawn, scaled down to 96 x 192 (RGBA), with its decorations standing still.
async function lobbyPixels(refuseParts) {
  const { context, page } = await openPage(env.browser, { serviceWorkers: 'block', reducedMotion: 'reduce' });
  try {
    if (refuseParts) await page.route(/\/art-[^/]*$/, (route) => route.abort());
    await page.goto(env.server.url);
    await page.evaluate(() => window.slots.ready);
    await waitForScreen(page, 'lobby');
    await page.waitForTimeout(800);
    return await page.evaluate(() => {
      const probe = document.createElement('canvas');
      probe.width = 96;
      probe.height = 192;
      const g = probe.getContext('2d');
      g.drawImage(document.getElementById('stage'), 0, 0, probe.width, probe.height);
      return Array.from(g.getImageData(0, 0, probe.width, probe.height).data);
    });
  } finally {
    await context.close();
  }
}

test('the lobby is drawn whole from the library alone, before the rest of the artwork', async () => {
  const whole = await lobbyPixels(false);
  const alone = await lobbyPixels(true);
  let differ = 0;
  for (let i = 0; i < whole.length; i += 4) {
    const d = Math.abs(whole[i] - alone[i]) + Math.abs(whole[i + 1] - alone[i + 1]) + Math.abs(whole[i + 2] - alone[i + 2]);
    if (d > 48) differ++;
  }
  const share = differ / (whole.length / 4);
  assert.ok(share < 0.02, `${(share * 100).toFixed(1)}% of the lobby differs without the artwork's part`);
});

test('after a first visit that opened no machine, a machine opened offline draws its art', async () => {
  const { context, page, problems } = await openPage(env.browser);
  try {
    await page.goto(env.server.url);
    await page.evaluate(() => window.slots.ready);
    await page.evaluate(() => navigator.serviceWorker.ready);
    await page.waitForFunction(() => navigator.serviceWorker.controller !== null, null, { timeout: 15000 });

    await context.setOffline(true);
    const answered = [];
    page.on('response', (r) => answered.push([new URL(r.url()).pathname, r.status(), r.fromServiceWorker()]));
    await page.reload();
    await page.evaluate(() => window.slots.ready);
    await waitForScreen(page, 'lobby');
    assert.ok((await command(page, 'tap lobby.iconHolder.game9')).taken);
    await waitForScreen(page, 'machine');
    assert.ok((await command(page, 'get gameEight')).visible);
    await page.waitForTimeout(500); // the machine's pictures decoded and drawn
    await screenshot(page, 'offline-machine');
    const share = await blackShare(page);
    assert.ok(share < 0.05, `${(share * 100).toFixed(1)}% of the machine screen is not drawn`);

    const parts = answered.filter(([p]) => /^\/art-/.test(p));
    assert.ok(parts.length > 0, 'the artwork\'s part was asked for');
    for (const [p, status, fromWorker] of parts) assert.ok(status === 200 && fromWorker, p + ' from the worker');
    assert.deepEqual(problems, []);
  } finally {
    await context.close();
  }
});

// The drawings go out written denser than the library writes them (tools/web/dense_svg.mjs); each
// one so rewritten is drawn from both texts at the phone's scale and at 1 and 3 pixels a unit,
// and the bitmaps must be the same to the last bit.
test('every drawing as served draws as the library draws it, pixel for pixel', async () => {
  const own = JSON.parse(readFileSync(join(repo, 'assets', 'library.json'), 'utf8')).pictures;
  const servedFile = (re) => join(dist, readdirSync(dist).find((f) => re.test(f)));
  const start = JSON.parse(readFileSync(servedFile(/^library\.[0-9a-f]+\.json$/), 'utf8'));
  const part = JSON.parse(readFileSync(servedFile(/^art-rest\.[0-9a-f]+\.json$/), 'utf8'));
  const rewritten = [];
  for (const [id, p] of Object.entries(own)) {
    const served = start.pictures[id].svg ?? part[id];
    if (served !== p.svg) rewritten.push([id, p.w, p.h, p.svg, served]);
  }
  assert.ok(rewritten.some(([id]) => id === 'bg_gameEight'), 'the sparkles are written denser');
  const page = await env.browser.newPage();
  try {
    const phoneScale = (phone.viewport.width * phone.deviceScaleFactor) / 960;
    const differ = await page.evaluate(async ([list, scales]) => {
      const bitmap = async (svg, w, h) => {
        const img = new Image();
        img.src = URL.createObjectURL(new Blob([svg], { type: 'image/svg+xml' }));
        await img.decode();
        const g = new OffscreenCanvas(w, h).getContext('2d');
        g.drawImage(img, 0, 0, w, h);
        return g.getImageData(0, 0, w, h).data;
      };
      const out = [];
      for (const scale of scales) {
        for (const [id, pw, ph, a, b] of list) {
          const w = Math.max(1, Math.round(pw * scale)), h = Math.max(1, Math.round(ph * scale));
          const [x, y] = await Promise.all([bitmap(a, w, h), bitmap(b, w, h)]);
          let n = 0;
          for (let i = 0; i < x.length; i++) if (x[i] !== y[i]) n++;
          if (n) out.push(`${id} at ${scale.toFixed(2)}: ${n} bytes differ`);
        }
      }
      return out;
    }, [rewritten, [phoneScale, 1, 3]]);
    assert.deepEqual(differ, []);
  } finally {
    await page.close();
  }
});

test('axe-core finds nothing wrong on the lobby, a machine under its ad and with its pay chart open, and the leaderboard page', async () => {
  const { context, page, problems } = await openPage(env.browser);
  try {
    await page.goto(env.server.url);
    await page.evaluate(() => window.slots.ready);
    await waitForScreen(page, 'lobby');
    await page.waitForTimeout(500); // the accessible buttons follow the screen
    assert.deepEqual(await axeViolations(page), [], 'lobby');
    await command(page, 'tap lobby.iconHolder.game9');
    await waitForScreen(page, 'machine');
    await page.waitForTimeout(500);
    assert.deepEqual(await axeViolations(page), [], 'machine, as it opens');
    if (await page.evaluate(() => window.slots.ad()) === 'interstitial') {
      const close = page.locator('.ad-interstitial .ad-close');
      await close.waitFor({ state: 'visible', timeout: 10000 });
      await close.click();
    }
    await command(page, 'tap gameEight.buttonCont.settingBtn');
    await page.getByRole('table', { name: 'Pay table' }).waitFor({ timeout: 5000 });
    assert.deepEqual(await axeViolations(page), [], 'pay chart');
    await page.goto(env.server.url + 'get/vantoric/webviewleaderboard/alltime/5000/someone');
    assert.deepEqual(await axeViolations(page), [], 'leaderboard page');
    assert.deepEqual(problems, []);
  } finally {
    await context.close();
  }
});
