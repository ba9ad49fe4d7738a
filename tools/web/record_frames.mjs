// Records a few real frames of the web build into web/test/frames.json, the fixture of the
// renderer's unit tests: the drawing records of consecutive frames in the lobby and while the
// reels of gameEight spin, with the drawn box of each text they show (text layout needs the
// browser's font metrics). Needs the web test build (sh scripts/web-build.sh --test) and
// web/test's packages.
// The page runs from the modules of web/site as they are, not the build's bundle, so that the
// recorder can ask the page's own text module for the boxes.
//   node tools/web/record_frames.mjs [--frames 3]
import { cpSync, mkdtempSync, readdirSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { launch, startServer, openPage, command, waitForScreen, repo, dist } from '../../web/test/support.mjs';

const i = process.argv.indexOf('--frames');
const FRAMES = i >= 0 ? Number(process.argv[i + 1]) : 3;

// Keeps every frame's records from now on, as the game hands them to the page.
function hookFrames() {
  window.recorded = [];
  let host;
  Object.defineProperty(window, 'SlotsHost', {
    configurable: true,
    get: () => host,
    set: (h) => {
      const draw = h.drawFrame;
      h.drawFrame = (heap, start, count) => {
        if (window.recording) window.recorded.push(Array.from(heap.subarray(start, start + count)));
        draw(heap, start, count);
      };
      host = h;
    },
  });
}

// The next n frames' records, with the boxes of their texts from the page's own layout.
async function record(page, n) {
  return page.evaluate(async (count) => {
    const { TEXT, opLength } = await import('./ops.js');
    const { textEntry } = await import('./texts.js');
    window.recorded = [];
    window.recording = true;
    while (window.recorded.length < count) await new Promise((r) => requestAnimationFrame(r));
    window.recording = false;
    return window.recorded.slice(0, count).map((f) => {
      const texts = {};
      for (let k = 0; k < f.length; k += opLength(f[k])) {
        if (f[k] !== TEXT) continue;
        const t = textEntry(f[k + 1], f[k + 2], f[k + 3], f[k + 4], f[k + 5]);
        texts[[f[k + 1], f[k + 2], f[k + 3], f[k + 4]].join(',')] = t ? [t.x, t.y, t.w, t.h] : null;
      }
      return { records: f, texts };
    });
  }, n);
}

// The shortest decimal that reads back as the same float32.
function short(v) {
  for (let p = 1; p < 10; p++) {
    const s = Number(v.toPrecision(p));
    if (Math.fround(s) === v) return s;
  }
  return v;
}

// The web test build with the page's modules in place of the bundle.
function unbundledSite() {
  const dir = mkdtempSync(join(tmpdir(), 'slots-site-'));
  cpSync(dist, dir, { recursive: true });
  const site = join(repo, 'web', 'site');
  for (const f of readdirSync(site)) {
    if (f.endsWith('.js') && /^(import|export) /m.test(readFileSync(join(site, f), 'utf8'))) cpSync(join(site, f), join(dir, f));
  }
  const page = readFileSync(join(dir, 'index.html'), 'utf8');
  writeFileSync(join(dir, 'index.html'), page.replace('<script src="host.js" defer>', '<script type="module" src="host.js">'));
  return dir;
}

const site = unbundledSite();
const server = await startServer(site);
const browser = await launch();
try {
  const { context, page, problems } = await openPage(browser);
  await page.addInitScript(hookFrames);
  // What the bundler defines for the test build, whose window.slots the recorder drives.
  await page.addInitScript(() => { window.SLOTS_TEST_API = true; });
  await page.goto(server.url);
  await page.evaluate(() => window.slots.ready);
  await waitForScreen(page, 'lobby');
  await page.waitForTimeout(1500);
  const lobby = await record(page, FRAMES);

  await command(page, 'tap lobby.iconHolder.game9');
  await waitForScreen(page, 'machine');
  const close = page.locator('.ad-interstitial .ad-close');
  if (await page.evaluate(() => window.slots.ad()) === 'interstitial') {
    await close.waitFor({ state: 'visible', timeout: 10000 });
    await close.click();
  }
  await page.waitForTimeout(1000);
  await command(page, 'tap gameEight.buttonCont.spinBtn');
  await page.waitForTimeout(400);
  const spinning = await record(page, FRAMES);
  const canvas = await page.evaluate(() => window.slots.canvasSize());
  await context.close();
  if (problems.length) throw new Error(problems.join('\n'));

  const scenes = { lobby, spinning };
  for (const frames of Object.values(scenes)) for (const f of frames) f.records = f.records.map(short);
  const out = join(repo, 'web', 'test', 'frames.json');
  // One frame's records to a line, so that the file reads and diffs by frame.
  const body = Object.entries(scenes).map(([name, frames]) => '  ' + JSON.stringify(name) + ': [\n' + frames.map((f) =>
    '    {"texts": ' + JSON.stringify(f.texts) + ',\n     "records": ' + JSON.stringify(f.records) + '}').join(',\n') + '\n  ]');
  writeFileSync(out, '{\n  "canvas": ' + JSON.stringify(canvas) + ',\n' + body.join(',\n') + '\n}\n');
  console.log('wrote ' + out);
} finally {
  await browser.close();
  server.stop();
  rmSync(site, { recursive: true, force: true });
}
