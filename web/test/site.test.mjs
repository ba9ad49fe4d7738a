// The page's wiring, read from the sources: every method the game's module calls on SlotsHost
// is one that host.js puts there, every module of the page is in host.js's bundle, and the
// maskable icon fits its safe zone.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readdirSync, readFileSync } from 'node:fs';
import { fileURLToPath } from 'node:url';
import { inflateSync } from 'node:zlib';

const repo = fileURLToPath(new URL('../..', import.meta.url));
const read = (path) => readFileSync(repo + path, 'utf8');

test('SlotsHost has every method that the C++ bridge calls', () => {
  const bridge = read('src/platform/web/js_bridge.cpp');
  const called = new Set();
  for (const m of bridge.matchAll(/SlotsHost\['(\w+)'\]/g)) called.add(m[1]);
  for (const m of bridge.matchAll(/slots_js_\w+\("(\w+)"/g)) called.add(m[1]);
  assert.ok(called.size > 20, 'the bridge was read');
  const host = read('web/site/host.js').match(/window\.SlotsHost = \{([\s\S]*?)\n\};/);
  assert.ok(host, 'host.js sets window.SlotsHost');
  const given = new Set([...host[1].matchAll(/^ {2}(\w+):/gm)].map((m) => m[1]));
  assert.deepEqual([...called].filter((m) => !given.has(m)), [], 'called by the game but not in SlotsHost');
});

// The build ships the page's ES modules only as host.js bundles them: a module that host.js
// does not reach would be left out of the page.
test('host.js reaches every module of the page', () => {
  const reached = new Set(['host.js']);
  const visit = (name) => {
    for (const m of read('web/site/' + name).matchAll(/^(?:import|export)\b[^;]*?from '\.\/([\w-]+\.js)'/gm)) {
      if (!reached.has(m[1])) {
        reached.add(m[1]);
        visit(m[1]);
      }
    }
  };
  visit('host.js');
  const modules = readdirSync(repo + 'web/site').filter((f) => f.endsWith('.js') && /^(import|export) /m.test(read('web/site/' + f)));
  assert.ok(modules.length > 5, 'the modules were found');
  assert.deepEqual(modules.filter((m) => !reached.has(m)), []);
  assert.match(read('web/site/index.html'), /<script src="host.js" defer><\/script>/, 'the bundle is a plain script');
});

test('the maskable icon keeps its picture inside the safe zone', () => {
  const png = readFileSync(repo + 'web/site/icons/icon-maskable-512.png');
  const n = png.readUInt32BE(16);
  // One IDAT chunk of unfiltered 8-bit RGB rows, as tools/web/make_icons.mjs writes it.
  let at = 8, raw = null;
  while (at < png.length) {
    const len = png.readUInt32BE(at), type = png.toString('latin1', at + 4, at + 8);
    if (type === 'IDAT') raw = inflateSync(png.subarray(at + 8, at + 8 + len));
    at += 12 + len;
  }
  const bg = [18, 2, 28];
  let outside = 0;
  for (let y = 0; y < n; y++)
    for (let x = 0; x < n; x++) {
      if (Math.hypot(x + 0.5 - n / 2, y + 0.5 - n / 2) <= 0.4 * n) continue;
      const o = y * (n * 3 + 1) + 1 + x * 3;
      if (raw[o] !== bg[0] || raw[o + 1] !== bg[1] || raw[o + 2] !== bg[2]) outside++;
    }
  assert.equal(outside, 0, 'pixels of the picture outside the safe zone');
  const manifest = JSON.parse(read('web/site/manifest.webmanifest'));
  assert.ok(manifest.icons.some((i) => i.purpose === 'maskable' && i.src === 'icons/icon-maskable-512.png'));
});
