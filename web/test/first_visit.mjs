// The bytes a first visit transfers from the leaderboard server that scripts/play.sh runs
// (slots-server with the web build as its web root), service worker included, in headless
// Chromium with a phone profile. Prints figures, asserts nothing.
//   node web/test/first_visit.mjs SLOTS_SERVER_BINARY
import { spawn } from 'node:child_process';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { launch, firstFrame, productionDist, phone } from './support.mjs';

const binary = process.argv[2];
const work = mkdtempSync(join(tmpdir(), 'slots-first-visit-'));
const server = spawn(binary, ['--port', '0', '--web-root', productionDist, '--db', join(work, 'scores.sqlite3')],
  { stdio: ['ignore', 'pipe', 'inherit'] });
const url = await new Promise((resolve, reject) => {
  let out = '';
  server.stdout.on('data', (d) => {
    out += d;
    const m = out.match(/(http:\/\/[^/\s]+\/)/);
    if (m) resolve(m[1]);
  });
  server.on('exit', (code) => reject(new Error('slots-server exited with ' + code)));
});

const browser = await launch();
try {
  const context = await browser.newContext(phone);
  const responses = [];
  // The context sees the page's requests and the service worker's.
  context.on('response', (r) => responses.push(r));
  const page = await context.newPage();
  await page.goto(url);
  await firstFrame(page);
  await page.evaluate(() => navigator.serviceWorker && navigator.serviceWorker.ready);
  await page.waitForLoadState('networkidle');
  await page.waitForTimeout(500);
  let wire = 0;
  let decoded = 0;
  const rows = [];
  for (const r of responses) {
    if (!r.url().startsWith('http')) continue;
    const sizes = await r.request().sizes().catch(() => null);
    const body = await r.body().catch(() => Buffer.alloc(0));
    const sent = sizes ? sizes.responseHeadersSize + sizes.responseBodySize : 0;
    wire += sent;
    decoded += body.length;
    rows.push([new URL(r.url()).pathname, r.status(), r.headers()['content-encoding'] || '-', sent, body.length,
      r.fromServiceWorker() ? 'from the service worker' : '']);
  }
  const kb = (x) => (x / 1024).toFixed(1).padStart(7) + ' KB';
  console.log('First visit through slots-server (' + url + '):');
  for (const [path, status, enc, sent, size] of rows)
    console.log(`  ${path.padEnd(24)} ${status} ${enc.padEnd(5)} ${kb(sent)} on the wire ${kb(size)} decoded`);
  console.log(`  in all: ${kb(wire)} transferred for ${kb(decoded)} of files (${responses.length} responses)`);
  await context.close();
} finally {
  await browser.close();
  server.kill('SIGTERM');
  rmSync(work, { recursive: true, force: true });
}
