// The page's wiring, read from the sources: every method the game's module calls on SlotsHost
// is one that host.js puts there, and index.html preloads every module that host.js reaches
// (a module found only when its importer is read costs the first frame a round trip).
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { fileURLToPath } from 'node:url';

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

test('index.html preloads every module that host.js reaches, and no other', () => {
  const reached = new Set();
  const visit = (name) => {
    for (const m of read('web/site/' + name).matchAll(/^(?:import|export)\b[^;]*?from '\.\/([\w-]+\.js)'/gm)) {
      if (!reached.has(m[1])) {
        reached.add(m[1]);
        visit(m[1]);
      }
    }
  };
  visit('host.js');
  const page = read('web/site/index.html');
  assert.match(page, /<script type="module" src="host.js"><\/script>/);
  const preloaded = [...page.matchAll(/<link rel="modulepreload" href="([\w-]+\.js)">/g)].map((m) => m[1]);
  assert.deepEqual([...preloaded].sort(), [...reached].sort());
});
