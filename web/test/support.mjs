// What the browser tests and the benchmark share: our static server on a free port, the system's
// Chromium (never a downloaded one), a phone profile, and a watch on console errors and failed
// requests.
import { spawn, execFileSync } from 'node:child_process';
import { mkdirSync, mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { before, after } from 'node:test';
import { chromium } from 'playwright-core';

export const repo = join(dirname(fileURLToPath(import.meta.url)), '..', '..');
// The test build (scripts/web-build.sh --test), whose page offers window.slots and the driver's
// commands; and the build that players load, which has neither.
export const dist = join(repo, 'build-web-test', 'dist');
export const productionDist = join(repo, 'build-web', 'dist');
export const artifacts = join(repo, 'artifacts', 'web');

// Portrait phone: 412 x 915 CSS pixels at a device pixel ratio of 2.75, touch.
export const phone = {
  viewport: { width: 412, height: 915 },
  screen: { width: 412, height: 915 },
  deviceScaleFactor: 2.75,
  isMobile: true,
  hasTouch: true,
  userAgent: 'Mozilla/5.0 (Linux; Android 14; Pixel 8) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/131.0.0.0 Mobile Safari/537.36',
};

export function findChromium() {
  for (const name of ['chromium', 'chromium-browser', 'google-chrome']) {
    try {
      return execFileSync('sh', ['-c', `command -v ${name}`], { encoding: 'utf8' }).trim();
    } catch (e) { /* next */ }
  }
  throw new Error('no chromium on PATH (apt-get install -y chromium)');
}

export function launch() {
  return chromium.launch({
    executablePath: findChromium(),
    headless: true,
    args: ['--no-sandbox', '--disable-dev-shm-usage', '--mute-audio'],
  });
}

// Starts tools/serve on a free port, serving dir (the test build unless told); resolves to
// {url, stop}.
export function startServer(dir = dist) {
  return new Promise((resolve, reject) => {
    const p = spawn(process.execPath, [join(repo, 'tools', 'serve', 'serve.mjs'), '--dir', dir, '--port', '0'],
      { stdio: ['ignore', 'pipe', 'inherit'] });
    let out = '';
    p.stdout.on('data', (d) => {
      out += d;
      const m = out.match(/at (http:\/\/[^/\s]+\/)/);
      if (m) resolve({ url: m[1], stop: () => p.kill('SIGTERM') });
    });
    p.on('exit', (code) => reject(new Error('server exited with ' + code)));
  });
}

// Starts our server and Chromium before a test file's tests and stops both after them; the object
// returned holds them ({server, browser}) while the tests run.
export function serveAndLaunch(dir) {
  const env = {};
  before(async () => {
    env.server = await startServer(dir);
    env.browser = await launch();
  });
  after(async () => {
    if (env.browser) await env.browser.close();
    if (env.server) env.server.stop();
  });
  return env;
}

// A new phone context and page whose console errors, page errors and failed requests are kept.
export async function openPage(browser, options = {}) {
  const context = await browser.newContext({ ...phone, ...options });
  const page = await context.newPage();
  const problems = [];
  page.on('console', (m) => { if (m.type() === 'error') problems.push('console error: ' + m.text()); });
  page.on('pageerror', (e) => problems.push('page error: ' + e.message));
  // Pictures are decoded from object URLs inside the page, and most of the artwork comes after
  // the first frame; a reload cancels those under way, which is no failed request.
  page.on('requestfailed', (r) => (/^blob:|\/art-[^/]*$/.test(r.url()) && /ERR_ABORTED/.test((r.failure() || {}).errorText))
    || problems.push('request failed: ' + r.url() + ' (' + (r.failure() || {}).errorText + ')'));
  page.on('response', (r) => { if (r.status() >= 400) problems.push('HTTP ' + r.status() + ': ' + r.url()); });
  return { context, page, problems };
}

// Resolves once the page has drawn its first whole frame (the mark the frame loop sets; the
// production page has no window.slots.ready).
export function firstFrame(page, timeout = 15000) {
  return page.waitForFunction(() => performance.getEntriesByName('slots-first-frame').length > 0, null, { timeout });
}

// One driver command in the page; the parsed JSON answer.
export async function command(page, line) {
  return JSON.parse(await page.evaluate((l) => window.slots.command(l), line));
}

// The centre of a shown element on the screen, in CSS pixels (where a finger touches it).
export async function screenPoint(page, path) {
  const b = await command(page, 'bounds ' + path);
  if (!b.ok || !b.visible) throw new Error(`${path} is not shown: ${JSON.stringify(b)}`);
  const [cw] = await page.evaluate(() => window.slots.canvasSize());
  const box = await page.locator('#stage').boundingBox();
  const k = box.width / cw;
  return { x: box.x + (b.device.x + b.device.w / 2) * k, y: box.y + (b.device.y + b.device.h / 2) * k };
}

// What axe-core (the checker Lighthouse's accessibility audits run, installed with it) finds
// wrong on the page as it is now: one line per rule broken, with the elements that break it.
const axeScript = join(repo, 'web', 'test', 'node_modules', 'axe-core', 'axe.min.js');
export async function axeViolations(page) {
  // Evaluated rather than added as a script: the page's policy allows no script but its own.
  if (!(await page.evaluate(() => !!window.axe))) await page.evaluate(readFileSync(axeScript, 'utf8'));
  const found = await page.evaluate(async () => (await window.axe.run(document, { resultTypes: ['violations'] })).violations
    .map((v) => `${v.id} (${v.impact}): ${v.help} - ${v.nodes.map((n) => n.target.join(' ')).join(', ')}`));
  return found;
}

export async function screenshot(page, name) {
  mkdirSync(artifacts, { recursive: true });
  await page.screenshot({ path: join(artifacts, name + '.png') });
}

// Waits until the game's shell reports `whatsOpen` (real time: the game runs on its own).
export async function waitForScreen(page, whatsOpen, timeout = 15000) {
  await page.waitForFunction((w) => {
    const a = JSON.parse(window.slots.command('state'));
    return a.ok && a.shell.whatsOpen === w;
  }, whatsOpen, { timeout, polling: 100 });
}

// Starts the leaderboard server that scripts/play.sh runs (slots-server, built in build-server/
// unless told) on a free port with the web build as its web root and scores in a fresh folder;
// resolves to {url, stop}.
export const slotsServer = join(repo, 'build-server', 'slots-server');
export function startSlotsServer(binary = slotsServer, dir = dist, extra = []) {
  const work = mkdtempSync(join(tmpdir(), 'slots-server-'));
  return new Promise((resolve, reject) => {
    const p = spawn(binary, ['--port', '0', '--web-root', dir, '--db', join(work, 'scores.sqlite3'), ...extra],
      { stdio: ['ignore', 'pipe', 'inherit'] });
    let out = '';
    p.stdout.on('data', (d) => {
      out += d;
      const m = out.match(/(http:\/\/[^/\s]+\/)/);
      if (m) resolve({ url: m[1], stop: () => { p.kill('SIGTERM'); rmSync(work, { recursive: true, force: true }); } });
    });
    p.on('error', reject);
    p.on('exit', (code) => reject(new Error('slots-server exited with ' + code)));
  });
}
