// The bytes a first visit transfers from the leaderboard server that scripts/play.sh runs
// (slots-server with the web build as its web root), service worker included, in headless
// Chromium with a phone profile, file by file, and what a repeat visit still asks the server for.
// Prints figures, asserts nothing.
//   node web/test/first_visit.mjs SLOTS_SERVER_BINARY
import { launch, firstFrame as drawn, phone, productionDist, startSlotsServer } from './support.mjs';

// The build that players load, as scripts/web-build.sh leaves it.
const server = await startSlotsServer(process.argv[2], productionDist);
const url = server.url;

const browser = await launch();
try {
  const context = await browser.newContext(phone);
  const responses = [];
  // The context sees the page's requests and the service worker's.
  let firstFrame = false; // whether the game has drawn its first whole frame (the splash screen)
  context.on('response', (r) => responses.push([r, firstFrame]));
  const page = await context.newPage();
  await page.goto(url);
  await drawn(page);
  firstFrame = true;
  await page.evaluate(() => navigator.serviceWorker && navigator.serviceWorker.ready);
  await page.waitForLoadState('networkidle');
  await page.waitForTimeout(500);
  let wire = 0;
  let decoded = 0;
  const rows = [];
  let beforeFrame = 0;
  for (const [r, after] of responses) {
    if (!r.url().startsWith('http')) continue;
    const sizes = await r.request().sizes().catch(() => null);
    const body = await r.body().catch(() => Buffer.alloc(0));
    const sent = sizes ? sizes.responseHeadersSize + sizes.responseBodySize : 0;
    wire += sent;
    if (!after) beforeFrame += sent;
    decoded += body.length;
    rows.push([new URL(r.url()).pathname, r.status(), r.headers()['content-encoding'] || '-', sent, body.length,
      after ? 'after the first frame' : '']);
  }
  const kb = (x) => (x / 1024).toFixed(1).padStart(7) + ' KB';
  console.log('First visit through slots-server (' + url + '):');
  for (const [path, status, enc, sent, size, how] of rows)
    console.log(`  ${path.padEnd(40)} ${status} ${enc.padEnd(5)} ${kb(sent)} on the wire ${kb(size)} decoded ${how}`);
  console.log(`  in all: ${kb(wire)} transferred for ${kb(decoded)} of files (${rows.length} responses);` +
    ` ${kb(beforeFrame)} of it before the first frame`);

  // A repeat visit: what still goes to the server once the service worker holds the build.
  const again = [];
  const seen = (r) => { if (r.url().startsWith('http') && !r.fromServiceWorker()) again.push(r); };
  context.on('response', seen);
  await page.reload();
  await drawn(page);
  await page.waitForLoadState('networkidle');
  await page.waitForTimeout(500);
  context.off('response', seen);
  let repeat = 0;
  console.log('Repeat visit (reload):');
  for (const r of again) {
    const sizes = await r.request().sizes().catch(() => null);
    const sent = sizes ? sizes.responseHeadersSize + sizes.responseBodySize : 0;
    repeat += sent;
    console.log(`  ${new URL(r.url()).pathname.padEnd(40)} ${r.status()} ${kb(sent)} on the wire`);
  }
  console.log(`  in all: ${kb(repeat)} transferred (${again.length} responses from the server)`);
  await context.close();
} finally {
  await browser.close();
  server.stop();
}
