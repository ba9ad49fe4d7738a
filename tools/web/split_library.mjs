// Splits the artwork library for the web build: the library the page starts with keeps every
// class, sound and picture size, and the drawings of the pictures the lobby and the shared
// screens show; the drawings that only the machines show (their screens and pay charts) go into
// a part of their own that the page fetches once the first frame is up. Each picture left
// without its drawing names the part that holds it ("in"), and the library names the part's file
// ("parts"); the game itself needs only the sizes, so it starts from the smaller file.
// The native build reads assets/library.json whole.
//   node tools/web/split_library.mjs assets/library.json OUT_DIR
import { readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';

const [input, outDir] = process.argv.slice(2);
if (!input || !outDir) {
  console.error('usage: node tools/web/split_library.mjs LIBRARY_JSON OUT_DIR');
  process.exit(2);
}
const library = JSON.parse(readFileSync(input, 'utf8'));
const classes = library.classes || {};
const pictures = library.pictures || {};

// A machine's own classes: its screen (gameOne … gameTwelve) and its pay chart (gameOnePaychart).
const MACHINE_CLASS = /^game[A-Z][a-z]+(Paychart)?$/;
const PART = 'machines';

// The pictures each class draws, through the classes its elements are instances of.
const direct = new Map();
for (const [name, element] of Object.entries(classes)) {
  const own = { pictures: new Set(), classes: new Set() };
  const walk = (e) => {
    if (typeof e.picture === 'string') own.pictures.add(e.picture);
    if (typeof e.class === 'string') own.classes.add(e.class);
    for (const c of e.children || []) walk(c);
  };
  walk(element);
  direct.set(name, own);
}
function drawn(name, seen = new Set()) {
  const out = new Set();
  if (seen.has(name) || !direct.has(name)) return out;
  seen.add(name);
  const own = direct.get(name);
  own.pictures.forEach((p) => out.add(p));
  for (const c of own.classes) drawn(c, seen).forEach((p) => out.add(p));
  return out;
}
const shared = new Set(); // drawn by a class that is not a machine's
const byMachines = new Set();
for (const name of Object.keys(classes)) {
  const into = MACHINE_CLASS.test(name) ? byMachines : shared;
  drawn(name).forEach((p) => into.add(p));
}

// A picture that no class draws stays in the library: the code may name it.
const part = {};
const start = { ...library, pictures: {}, parts: { [PART]: 'art-' + PART + '.json' } };
for (const [id, p] of Object.entries(pictures)) {
  if (byMachines.has(id) && !shared.has(id)) {
    const { svg, ...size } = p;
    part[id] = svg;
    start.pictures[id] = { ...size, in: PART };
  } else {
    start.pictures[id] = p;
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
