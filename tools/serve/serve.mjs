// A small static server for the web build: serves a folder with the right MIME types (wasm
// included), gzip for text, no caching of the page and its service worker. Until the leaderboard
// server exists it also takes the game's score posts (204, not kept) and answers its leaderboard
// page with a placeholder. No dependencies.
//   node tools/serve/serve.mjs [--dir build-web/dist] [--port 8080] [--host 127.0.0.1]
import { createServer } from 'node:http';
import { readFile, stat } from 'node:fs/promises';
import { extname, join, normalize, resolve, sep } from 'node:path';
import { gzipSync } from 'node:zlib';

const args = process.argv.slice(2);
const opt = (name, fallback) => {
  const i = args.indexOf('--' + name);
  return i >= 0 && i + 1 < args.length ? args[i + 1] : fallback;
};
const root = resolve(opt('dir', 'build-web/dist'));
const port = Number(opt('port', '8080'));
const host = opt('host', '127.0.0.1');
if (!Number.isInteger(port) || port < 0 || port > 65535) {
  console.error('serve: --port needs a number from 0 (any free port) to 65535');
  process.exit(2);
}

const TYPES = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.mjs': 'text/javascript; charset=utf-8',
  '.css': 'text/css; charset=utf-8',
  '.json': 'application/json; charset=utf-8',
  '.webmanifest': 'application/manifest+json; charset=utf-8',
  '.wasm': 'application/wasm',
  '.svg': 'image/svg+xml',
  '.png': 'image/png',
  '.ico': 'image/x-icon',
  '.txt': 'text/plain; charset=utf-8',
};
const COMPRESS = new Set(['.html', '.js', '.mjs', '.css', '.json', '.webmanifest', '.wasm', '.svg', '.txt']);

const cache = new Map(); // path -> {mtime, body, gz}

async function load(path) {
  const st = await stat(path);
  if (!st.isFile()) return null;
  const hit = cache.get(path);
  if (hit && hit.mtime === st.mtimeMs) return hit;
  const body = await readFile(path);
  const entry = { mtime: st.mtimeMs, body, gz: COMPRESS.has(extname(path)) ? gzipSync(body, { level: 9 }) : null };
  cache.set(path, entry);
  return entry;
}

function send(res, status, type, body, extra = {}) {
  res.writeHead(status, { 'Content-Type': type, 'Content-Length': body.length, 'X-Content-Type-Options': 'nosniff', ...extra });
  res.end(body);
}

const placeholder = Buffer.from('<!doctype html><meta charset="utf-8"><meta name="viewport" content="width=device-width">' +
  '<title>Leaderboard</title><body style="font-family:sans-serif;text-align:center;background:#fff;color:#222">' +
  '<h1>Leaderboard</h1><p>The leaderboard opens soon.</p></body>');

const server = createServer(async (req, res) => {
  try {
    const url = new URL(req.url, 'http://localhost');
    if (req.method === 'POST') {
      req.resume();
      if (url.pathname.startsWith('/post/')) return send(res, 204, 'text/plain', Buffer.alloc(0));
      return send(res, 405, 'text/plain', Buffer.from('method not allowed'));
    }
    if (req.method !== 'GET' && req.method !== 'HEAD') return send(res, 405, 'text/plain', Buffer.from('method not allowed'));
    if (url.pathname.startsWith('/get/')) return send(res, 200, 'text/html; charset=utf-8', placeholder);
    let rel = decodeURIComponent(url.pathname);
    if (rel.endsWith('/')) rel += 'index.html';
    const path = normalize(join(root, rel));
    if (path !== root && !path.startsWith(root + sep)) return send(res, 403, 'text/plain', Buffer.from('forbidden'));
    const file = await load(path).catch(() => null);
    if (!file) return send(res, 404, 'text/plain', Buffer.from('not found'));
    const ext = extname(path);
    const headers = {
      // The page and the worker are looked at on every visit; the rest is revalidated.
      'Cache-Control': ext === '.html' || path.endsWith('sw.js') ? 'no-cache' : 'public, max-age=0, must-revalidate',
      'Vary': 'Accept-Encoding',
    };
    const gzip = file.gz && /\bgzip\b/.test(req.headers['accept-encoding'] || '');
    if (gzip) headers['Content-Encoding'] = 'gzip';
    const body = gzip ? file.gz : file.body;
    if (req.method === 'HEAD') {
      res.writeHead(200, { 'Content-Type': TYPES[ext] || 'application/octet-stream', 'Content-Length': body.length, ...headers });
      return res.end();
    }
    send(res, 200, TYPES[ext] || 'application/octet-stream', body, headers);
  } catch (e) {
    send(res, 500, 'text/plain', Buffer.from('server error'));
  }
});

server.on('error', (e) => {
  console.error('serve: ' + e.message);
  process.exit(1);
});
server.listen(port, host, () => {
  console.log(`Serving ${root} at http://${host}:${server.address().port}/`);
});
for (const sig of ['SIGINT', 'SIGTERM']) process.on(sig, () => server.close(() => process.exit(0)));
