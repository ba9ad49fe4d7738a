// The web build's assembly tools, run as the build runs them: the artwork split into the library
// the page starts from and the part that comes after the first frame, and the content-hashed
// names of the served files.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdirSync, mkdtempSync, readFileSync, readdirSync, rmSync, statSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { repo } from './support.mjs';

const tool = (name, ...args) => execFileSync(process.execPath, [join(repo, 'tools', 'web', name), ...args]);

function scratch(fn) {
  const dir = mkdtempSync(join(tmpdir(), 'slots-assemble-'));
  try {
    return fn(dir);
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
}

test('the split library loses no drawing, and the splash and the lobby need no part', () => scratch((dir) => {
  const whole = JSON.parse(readFileSync(join(repo, 'assets', 'library.json'), 'utf8'));
  tool('split_library.mjs', join(repo, 'assets', 'library.json'), dir);
  const start = JSON.parse(readFileSync(join(dir, 'library.json'), 'utf8'));
  assert.deepEqual(start.parts, { rest: 'art-rest.json' });
  const part = JSON.parse(readFileSync(join(dir, start.parts.rest), 'utf8'));
  assert.ok(part.sym_gameEight_0 && part.bg_gameEight, 'a machine\'s drawings come later');
  assert.deepEqual(Object.keys(start.pictures).sort(), Object.keys(whole.pictures).sort());
  for (const [id, p] of Object.entries(whole.pictures)) {
    const s = start.pictures[id];
    assert.equal(s.w, p.w, id);
    assert.equal(s.h, p.h, id);
    if ('svg' in s) assert.equal(s.svg, p.svg, id);
    else assert.ok(s.in === 'rest' && part[id] === p.svg, id + ' is in the part');
  }
  for (const k of ['frameRate', 'stage', 'sounds', 'classes']) assert.deepEqual(start[k], whole[k], k);

  // Every picture that the first screens draw, through the classes they place.
  const drawn = new Set();
  const walk = (e, seen) => {
    if (e.picture) drawn.add(e.picture);
    if (e.class && !seen.has(e.class)) {
      seen.add(e.class);
      walk(whole.classes[e.class], seen);
    }
    (e.children || []).forEach((c) => walk(c, seen));
  };
  for (const name of ['splashScreen', 'loading', 'lobby', 'turnPhone']) walk(whole.classes[name], new Set([name]));
  for (const id of ['lobbyTitle', 'splashLogo', 'icon_gameEight', ...drawn]) assert.equal(typeof start.pictures[id].svg, 'string', id);
}));

// A small site: the page names a script, which names a data file and the worker.
function site(dir, data) {
  const from = join(dir, 'site');
  mkdirSync(join(from, 'icons'), { recursive: true });
  writeFileSync(join(from, 'index.html'), '<script src="app.js"></script><link rel="icon" href="icons/a.svg">');
  writeFileSync(join(from, 'app.js'), 'fetch("data.json"); navigator.serviceWorker.register(\'sw.js\'); "data.json: HTTP"');
  writeFileSync(join(from, 'data.json'), data);
  writeFileSync(join(from, 'icons', 'a.svg'), '<svg/>');
  writeFileSync(join(from, 'sw.js'), 'self');
  writeFileSync(join(from, 'robots.txt'), 'User-agent: *');
  return from;
}
const listing = (dir) => readdirSync(dir, { recursive: true }).filter((f) => statSync(join(dir, f)).isFile()).sort();

test('served names carry their content\'s hash, names inside are rewritten, and an earlier build\'s go', () => scratch((dir) => {
  const to = join(dir, 'dist');
  tool('fingerprint.mjs', site(dir, '{"v":1}'), to);
  const first = listing(to);
  const data = first.find((f) => /^data\.[0-9a-f]{12}\.json$/.test(f));
  const app = first.find((f) => /^app\.[0-9a-f]{12}\.js$/.test(f));
  assert.ok(data && app, first.join(' '));
  assert.ok(['index.html', 'sw.js', 'robots.txt'].every((f) => first.includes(f)), 'the page, the worker and robots.txt keep their names');
  assert.ok(first.some((f) => /^icons\/a\.[0-9a-f]{12}\.svg$/.test(f)), 'in folders too');
  const page = readFileSync(join(to, 'index.html'), 'utf8');
  assert.ok(page.includes(`src="${app}"`) && /href="icons\/a\.[0-9a-f]{12}\.svg"/.test(page), page);
  const script = readFileSync(join(to, app), 'utf8');
  assert.ok(script.includes(`fetch("${data}")`), script);
  assert.ok(script.includes("register('sw.js')") && script.includes('"data.json: HTTP"'), 'only whole quoted names change');

  // A new data file is a new name, and so is the script that names it; the old ones go, with
  // their compressed siblings.
  writeFileSync(join(to, data + '.br'), 'x');
  tool('fingerprint.mjs', site(dir, '{"v":2}'), to);
  const second = listing(to);
  assert.ok(!second.includes(data) && !second.includes(app) && !second.includes(data + '.br'), second.join(' '));
  assert.equal(second.length, first.length);
}));
