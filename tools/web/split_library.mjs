// Splits the artwork library for the web build: the library the page starts with keeps every
// class, sound and picture size, and the drawings of the screens the game shows before anyone
// can tap (the splash, the loading screen, the lobby, the turn-your-phone page); every other
// drawing (the machines, their pay charts, the bonus games and overlays) goes into a part that
// the page fetches once the first frame is up. Each picture left without its drawing names the
// part that holds it ("in"), and the library names the part's file ("parts"); the game itself
// needs only the sizes. The native build reads assets/library.json whole. Both files carry the
// drawings written denser (dense_svg.mjs), drawing the same.
//   node tools/web/split_library.mjs assets/library.json OUT_DIR
import { readFileSync, readdirSync, rmSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { denseSvg } from './dense_svg.mjs';

const [input, outDir] = process.argv.slice(2);
if (!input || !outDir) {
  console.error('usage: node tools/web/split_library.mjs LIBRARY_JSON OUT_DIR');
  process.exit(2);
}
const library = JSON.parse(readFileSync(input, 'utf8'));
const classes = library.classes || {};
const pictures = library.pictures || {};

// The screens of the first frames, and the part that holds the rest.
const START = ['splashScreen', 'loading', 'lobby', 'turnPhone'];
const PART = 'rest';
for (const name of START) {
  if (!classes[name]) {
    console.error('split_library: the library has no class "' + name + '"');
    process.exit(1);
  }
}

// The pictures a class draws, through the classes its elements are instances of.
function drawn(name, out = new Set(), seen = new Set()) {
  if (seen.has(name) || !classes[name]) return out;
  seen.add(name);
  const walk = (e) => {
    if (typeof e.picture === 'string') out.add(e.picture);
    if (typeof e.class === 'string') drawn(e.class, out, seen);
    for (const c of e.children || []) walk(c);
  };
  walk(classes[name]);
  return out;
}
const first = new Set();
START.forEach((name) => drawn(name, first));
const byAny = new Set();
Object.keys(classes).forEach((name) => drawn(name, byAny));

// A picture that no class draws stays in the library: the code may name it.
const part = {};
const start = { ...library, pictures: {}, parts: { [PART]: 'art-' + PART + '.json' } };
for (const [id, p] of Object.entries(pictures)) {
  const { svg, ...size } = p;
  const drawing = typeof svg === 'string' ? denseSvg(svg) : svg;
  if (byAny.has(id) && !first.has(id)) {
    part[id] = drawing;
    start.pictures[id] = { ...size, in: PART };
  } else {
    start.pictures[id] = { ...p, svg: drawing };
  }
}

function write(path, value) {
  const text = JSON.stringify(value);
  let old = null;
  try { old = readFileSync(path, 'utf8'); } catch { /* new */ }
  if (old !== text) writeFileSync(path, text);
}
write(join(outDir, 'library.json'), start);
write(join(outDir, 'art-' + PART + '.json'), part);
// A part an earlier split wrote and this one did not.
for (const f of readdirSync(outDir)) if (/^art-.*\.json$/.test(f) && f !== 'art-' + PART + '.json') rmSync(join(outDir, f));
