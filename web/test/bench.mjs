// Benchmark of the web build (prints figures, asserts nothing): the first download by kind (raw
// and gzip) and navigation to the first drawn frame of the production page, and over 10 s of the
// lobby and of continuous spinning the interval between animation frames and the game's own work
// per frame (update and drawing calls, timed inside the page; the test build, driven by its
// commands), at normal CPU speed and with the CPU throttled 4x; then the main thread's busy share
// on the idle lobby and an idle machine at 4x, normal and with reduced motion (the goals: 5 % and
// 1 %).
// Headless Chromium rasterises the canvas in software, so the intervals include raster work that
// a phone's GPU does instead.
//   node web/test/bench.mjs [--seconds 10] [--runs 5] [--repeat 3]
// (--runs: cold loads timed to the first frame; --repeat: runs of the throttled measurements)
import { gzipSync } from 'node:zlib';
import { launch, startServer, openPage, command, waitForScreen, firstFrame as drawn, productionDist } from './support.mjs';

const arg = (name, fallback) => {
  const i = process.argv.indexOf('--' + name);
  return i >= 0 ? Number(process.argv[i + 1]) : fallback;
};
const SECONDS = arg('seconds', 10);
const RUNS = arg('runs', 5);
const REPEAT = arg('repeat', 3);

const quantile = (xs, q) => {
  if (!xs.length) return NaN;
  const s = [...xs].sort((a, b) => a - b);
  return s[Math.min(s.length - 1, Math.floor(q * s.length))];
};
const ms = (x) => x.toFixed(2).padStart(7) + ' ms';
const kb = (x) => (x / 1024).toFixed(1).padStart(7) + ' KB';

function kindOf(url, type) {
  const p = new URL(url).pathname;
  if (p.endsWith('.wasm')) return 'code: wasm';
  if (p.endsWith('.js')) return 'code: JavaScript';
  if (/^\/(library|art-)[^/]*\.json$/.test(p)) return 'artwork (library)';
  if (/\.(png|svg|ico)$/.test(p)) return 'icons';
  if (/audio|\.(mp3|ogg|wav|m4a)$/.test(type + p)) return 'sounds';
  return 'page (html, css, manifest, config)';
}

async function firstDownload(browser, url) {
  const { context, page } = await openPage(browser, { serviceWorkers: 'block' });
  const seen = [];
  page.on('response', (r) => seen.push(r));
  await page.goto(url);
  await drawn(page);
  await page.waitForLoadState('networkidle');
  const kinds = {};
  for (const r of seen) {
    if (!r.url().startsWith('http')) continue;
    const body = await r.body().catch(() => Buffer.alloc(0));
    const k = kindOf(r.url(), r.headers()['content-type'] || '');
    const e = (kinds[k] = kinds[k] || { files: 0, raw: 0, gzip: 0 });
    e.files++;
    e.raw += body.length;
    e.gzip += gzipSync(body, { level: 9 }).length;
  }
  await context.close();
  return kinds;
}

async function firstFrame(browser, url) {
  const { context, page } = await openPage(browser, { serviceWorkers: 'block' });
  await page.goto(url);
  await drawn(page);
  const t = await page.evaluate(() => performance.getEntriesByName('slots-first-frame')[0].startTime);
  await context.close();
  return t;
}

async function measure(page, seconds, during) {
  await page.evaluate(() => window.slots.stats.reset());
  const end = Date.now() + seconds * 1000;
  while (Date.now() < end) {
    if (during) await during();
    await page.waitForTimeout(200);
  }
  const s = await page.evaluate(() => window.slots.stats.take());
  const gaps = s.gap.filter((g) => g > 0);
  return {
    frames: s.work.length,
    gapMedian: quantile(gaps, 0.5), gapP95: quantile(gaps, 0.95),
    workMedian: quantile(s.work, 0.5), workP95: quantile(s.work, 0.95),
  };
}

function report(label, r) {
  console.log(`  ${label.padEnd(26)} frames ${String(r.frames).padStart(4)}   interval median ${ms(r.gapMedian)}  p95 ${ms(r.gapP95)}` +
    `   game work median ${ms(r.workMedian)}  p95 ${ms(r.workP95)}`);
}

// One fresh page at this CPU rate: the lobby, then gameEight spinning.
async function measureRate(browser, server, rate) {
  const { context, page, problems } = await openPage(browser);
  const cdp = await context.newCDPSession(page);
  await page.goto(server.url);
  await page.evaluate(() => window.slots.ready);
  await waitForScreen(page, 'lobby');
  await page.waitForTimeout(1500); // let the lobby's pictures settle into their bitmaps
  await cdp.send('Emulation.setCPUThrottlingRate', { rate });
  const lobby = await measure(page, SECONDS);

  await cdp.send('Emulation.setCPUThrottlingRate', { rate: 1 });
  await command(page, 'tap lobby.iconHolder.game9');
  await waitForScreen(page, 'machine');
  const close = page.locator('.ad-interstitial .ad-close');
  if (await page.evaluate(() => window.slots.ad()) === 'interstitial') {
    await close.waitFor({ state: 'visible', timeout: 10000 });
    await close.click();
  }
  let spinning = null;
  if ((await command(page, 'get gameEight.buttonCont.spinBtn')).exists) {
    await page.waitForTimeout(1000);
    await cdp.send('Emulation.setCPUThrottlingRate', { rate });
    spinning = await measure(page, SECONDS, () => command(page, 'tap gameEight.buttonCont.spinBtn'));
  }
  await context.close();
  return { lobby, spinning, problems };
}

// The main thread's busy share (Chromium's task time over the wall time) on the idle lobby and
// then on gameEight left alone, throttled `rate`x, with the frames run and the rests begun.
async function idleBusy(browser, server, rate, reduced) {
  const { context, page, problems } = await openPage(browser, { reducedMotion: reduced ? 'reduce' : 'no-preference' });
  const cdp = await context.newCDPSession(page);
  await cdp.send('Performance.enable');
  const taskSec = async () => (await cdp.send('Performance.getMetrics')).metrics.find((m) => m.name === 'TaskDuration').value;
  const sample = async (settleMs) => {
    await page.waitForTimeout(settleMs); // the start-up's decoding of the other pictures and sounds is done
    await cdp.send('Emulation.setCPUThrottlingRate', { rate });
    const r0 = await page.evaluate(() => window.slots.rest());
    const b0 = await taskSec(), t0 = Date.now();
    await page.waitForTimeout(SECONDS * 1000);
    const b1 = await taskSec(), wall = (Date.now() - t0) / 1000;
    const r1 = await page.evaluate(() => window.slots.rest());
    await cdp.send('Emulation.setCPUThrottlingRate', { rate: 1 });
    return { busy: (100 * (b1 - b0)) / wall, fps: (r1.frames - r0.frames) / wall, rests: r1.rests - r0.rests };
  };
  await page.goto(server.url);
  await page.evaluate(() => window.slots.ready);
  await waitForScreen(page, 'lobby');
  const lobby = await sample(20000);
  await command(page, 'tap lobby.iconHolder.game9');
  await waitForScreen(page, 'machine');
  if (await page.evaluate(() => window.slots.ad()) === 'interstitial') {
    const close = page.locator('.ad-interstitial .ad-close');
    await close.waitFor({ state: 'visible', timeout: 10000 });
    await close.click();
  }
  const machine = await sample(8000);
  await context.close();
  return { lobby, machine, problems };
}

async function main() {
  // The download and the first frame are the page players load; the frame times need the
  // driver's commands, which only the test build has (the same game besides).
  const production = await startServer(productionDist);
  const server = await startServer();
  const browser = await launch();
  try {
    console.log('First download of the production page (served gzip; raw and gzip -9 by kind):');
    const kinds = await firstDownload(browser, production.url);
    let raw = 0, gz = 0, codeGz = 0;
    for (const [k, e] of Object.entries(kinds).sort()) {
      console.log(`  ${k.padEnd(36)} ${String(e.files).padStart(2)} files  raw ${kb(e.raw)}  gzip ${kb(e.gzip)}`);
      raw += e.raw;
      gz += e.gzip;
      if (k.startsWith('code')) codeGz += e.gzip;
    }
    console.log(`  ${'sounds'.padEnd(36)}  0 files  (synthesised at start-up)`);
    console.log(`  ${'total'.padEnd(36)}           raw ${kb(raw)}  gzip ${kb(gz)}   (code ${kb(codeGz)} gzip)`);

    const times = [];
    for (let i = 0; i < RUNS; i++) times.push(await firstFrame(browser, production.url));
    console.log(`Navigation to first frame (splash), ${RUNS} cold loads: median ${ms(quantile(times, 0.5))}, ` +
      `max ${ms(Math.max(...times))}  [${times.map((t) => t.toFixed(0)).join(', ')}]`);

    for (const rate of [1, 4]) {
      // The throttled figures move with the load of a shared machine: they are taken REPEAT times
      // on fresh pages, each run shown, and summed up by the median of the runs.
      const runs = rate === 1 ? 1 : REPEAT;
      console.log(`CPU ${rate === 1 ? 'normal' : 'throttled ' + rate + 'x'} (${SECONDS} s each` +
        (runs > 1 ? `, ${runs} runs` : '') + '):');
      const all = { lobby: [], spinning: [] };
      for (let run = 0; run < runs; run++) {
        const r = await measureRate(browser, server, rate);
        const tag = runs > 1 ? ` #${run + 1}` : '';
        report('lobby' + tag, r.lobby);
        all.lobby.push(r.lobby);
        if (r.spinning) {
          report('spinning gameEight' + tag, r.spinning);
          all.spinning.push(r.spinning);
        } else console.log('  spinning: gameEight has no spin button yet');
        if (r.problems.length) console.log('  page problems: ' + r.problems.join('; '));
      }
      if (runs > 1) {
        for (const [name, rs] of Object.entries(all)) {
          if (!rs.length) continue;
          const med = (k) => quantile(rs.map((x) => x[k]), 0.5);
          report(name + ', median of runs', { frames: rs.reduce((n, x) => n + x.frames, 0),
            gapMedian: med('gapMedian'), gapP95: med('gapP95'), workMedian: med('workMedian'), workP95: med('workP95') });
        }
      }
    }
    console.log(`Idle main thread, CPU throttled 4x (${SECONDS} s each; goal: busy <= 5 % normal, <= 1 % reduced motion):`);
    for (const reduced of [false, true]) {
      const r = await idleBusy(browser, server, 4, reduced);
      for (const where of ['lobby', 'machine']) {
        const x = r[where];
        console.log(`  ${(where + (reduced ? ', reduced motion' : ', normal motion')).padEnd(26)} busy ${x.busy.toFixed(1).padStart(5)} %` +
          `   frames ${x.fps.toFixed(1).padStart(5)} /s   rests ${x.rests}`);
      }
      if (r.problems.length) console.log('  page problems: ' + r.problems.join('; '));
    }
  } finally {
    await browser.close();
    server.stop();
    production.stop();
  }
}

main().catch((e) => {
  console.error(e);
  process.exit(1);
});
