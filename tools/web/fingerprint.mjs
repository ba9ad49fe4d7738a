// Copies the assembled site into the folder that is served, each file under a name that carries
// a hash of its content (host.js -> host.3f9ac1d2e4b5.js), so that a server may let browsers keep
// it a year: a changed file is a new name. The page (index.html), the service worker and
// robots.txt keep their names, since they are asked for by them. A quoted file name inside a
// text file ("slots.wasm" in the module's loader, href="host.js" in the page) is rewritten to
// the hashed name; a file is hashed after the files it names, so the hash covers them too.
// Whatever else lies in the served folder (an earlier build's names) is removed.
//   node tools/web/fingerprint.mjs FROM_DIR TO_DIR
import { createHash } from 'node:crypto';
import { mkdirSync, readdirSync, readFileSync, rmSync, statSync, writeFileSync } from 'node:fs';
import { dirname, join, posix } from 'node:path';

const [from, to] = process.argv.slice(2);
if (!from || !to) {
  console.error('usage: node tools/web/fingerprint.mjs FROM_DIR TO_DIR');
  process.exit(2);
}

// Served under their own names: the addresses a visit starts from, and robots.txt, which
// crawlers ask for by its name.
const KEEP = new Set(['index.html', 'sw.js', 'robots.txt']);
const TEXT = /\.(html|js|mjs|css|json|webmanifest|svg|txt)$/;

// The files under dir by their paths from it; the compressed siblings only when asked.
function walk(dir, rel = '', siblings = false) {
  const out = [];
  for (const e of readdirSync(join(dir, rel), { withFileTypes: true })) {
    const r = rel ? rel + '/' + e.name : e.name;
    if (e.isDirectory()) out.push(...walk(dir, r, siblings));
    else if (siblings || !/\.(br|gz)$/.test(r)) out.push(r);
  }
  return out;
}

// icons/icon-192.png -> icons/icon-192.<hash>.png
function hashedName(name, content) {
  const hash = createHash('sha256').update(content).digest('hex').slice(0, 12);
  const ext = posix.extname(name);
  return name.slice(0, name.length - ext.length) + '.' + hash + ext;
}

const names = walk(from).sort();
const quoted = (n) => [`"${n}"`, `'${n}'`];
const content = new Map(names.map((n) => [n, readFileSync(join(from, n))]));
const mentions = new Map(); // file -> the other files its text names
for (const n of names) {
  const text = TEXT.test(n) ? content.get(n).toString('utf8') : null;
  mentions.set(n, text === null ? [] : names.filter((m) => m !== n && quoted(m).some((q) => text.includes(q))));
}

const renamed = new Map(); // original name -> served name
const visiting = new Set();
function place(n) {
  if (renamed.has(n)) return;
  if (visiting.has(n)) throw new Error('fingerprint: ' + n + ' names itself through the files it names');
  visiting.add(n);
  let body = content.get(n);
  const deps = mentions.get(n);
  for (const m of deps) place(m);
  if (deps.length) {
    let text = body.toString('utf8');
    for (const m of deps) for (const q of quoted(m)) text = text.split(q).join(q[0] + renamed.get(m) + q[0]);
    body = Buffer.from(text, 'utf8');
  }
  const served = KEEP.has(n) ? n : hashedName(n, body);
  renamed.set(n, served);
  content.set(n, body);
  visiting.delete(n);
}
names.forEach(place);

const served = new Set(renamed.values());
for (const [n, s] of renamed) {
  const path = join(to, s);
  mkdirSync(dirname(path), { recursive: true });
  const body = content.get(n);
  let same = false;
  try { same = statSync(path).size === body.length && readFileSync(path).equals(body); } catch { /* new */ }
  if (!same) writeFileSync(path, body);
}
// An earlier build's files go, with their compressed siblings (sw.js is stamped after this).
for (const f of walk(to, '', true)) {
  const base = f.replace(/\.(br|gz)$/, '');
  if (!served.has(base) && base !== 'sw.js') rmSync(join(to, f));
}
