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
import { denseSvg } from '../../tools/web/dense_svg.mjs';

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
    if ('svg' in s) assert.equal(s.svg, denseSvg(p.svg), id);
    else assert.ok(s.in === 'rest' && part[id] === denseSvg(p.svg), id + ' is in the part');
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

// A path's points as a browser reads them: 32-bit floats, each relative step added to the point
// before in that arithmetic.
function pathPoints(d) {
  const f32 = Math.fround;
  const out = [];
  let x = 0, y = 0, command = '';
  for (const [, c, nums] of d.matchAll(/([MLlz])([^MLlz]*)/g)) {
    command = c;
    const v = nums.match(/-?[\d.]+/g) || [];
    for (let i = 0; i < v.length; i += 2) {
      const a = f32(Number(v[i])), b = f32(Number(v[i + 1]));
      [x, y] = command === 'l' ? [f32(x + a), f32(y + b)] : [a, b];
      out.push(x, y);
    }
  }
  return out;
}

test('a polygon written as steps lands on its own points', () => {
  const cases = [
    // [polygon points, path data]
    // 193.7 + 5.26 in floats misses 198.96: that step takes the digits that reach it.
    ['192.28,1171.86 193.7,1177.12 198.96,1178.53', 'M192.28 1171.86l1.42 5.26 5.26001 1.41z'],
    ['0,0 10,-5.5 -3,0.25', 'M0 0l10-5.5-13 5.75z'],
    // A step from 70.76 cannot reach the finer float of 9.71: that point is given absolutely.
    ['70.76,165.5 9.71,100.66 97.21,84.1', 'M70.76 165.5L9.71 100.66l87.5-16.560005z'],
  ];
  for (const [points, d] of cases) {
    assert.equal(denseSvg(`<polygon points='${points}' fill='#fff'/>`), `<path d='${d}' fill='#fff'/>`);
  }
  assert.equal(denseSvg("<polygon points='1,2 3'/>"), "<polygon points='1,2 3'/>", 'an odd count stays');

  const whole = JSON.parse(readFileSync(join(repo, 'assets', 'library.json'), 'utf8'));
  let polygons = 0;
  for (const [id, p] of Object.entries(whole.pictures)) {
    for (const [tag, points] of p.svg.matchAll(/<polygon points='([^']*)'/g)) {
      polygons++;
      const d = denseSvg(tag).match(/^<path d='([^']*)'$/)[1];
      const own = points.trim().split(/[\s,]+/).map((n) => Math.fround(Number(n)));
      assert.deepEqual(pathPoints(d), own, `${id}: ${points}`);
    }
  }
  assert.ok(polygons > 500, 'the library\'s polygons were checked');
});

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
