// Draws the app icons (web/site/icons/icon-192.png, icon-512.png, icon-maskable-512.png): a gold slot cabinet with three
// reels showing sevens, on the game's purple. No dependencies: shapes are tested per pixel with
// 4x4 supersampling and written as a PNG with zlib.
//   node tools/web/make_icons.mjs
import { writeFileSync } from 'node:fs';
import { deflateSync } from 'node:zlib';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';

const out = join(dirname(fileURLToPath(import.meta.url)), '..', '..', 'web', 'site', 'icons');

const roundRect = (x, y, w, h, r) => (px, py) => {
  const qx = Math.max(Math.abs(px - (x + w / 2)) - (w / 2 - r), 0);
  const qy = Math.max(Math.abs(py - (y + h / 2)) - (h / 2 - r), 0);
  return qx * qx + qy * qy <= r * r;
};
// A seven in a unit box (0..1): the top bar and the slanted stem.
const seven = (x, y, s) => (px, py) => {
  const u = (px - x) / s, v = (py - y) / s;
  if (u < 0 || u > 1 || v < 0 || v > 1) return false;
  if (v < 0.22 && u > 0.08 && u < 0.92) return true;
  const cx = 0.92 - (v - 0.22) * 0.55; // the stem runs down to the left
  return v >= 0.22 && u > cx - 0.24 && u < cx;
};

// Layers from the back: [test, [r, g, b]].
function layers(n) {
  const k = n / 100;
  const reel = (i) => [roundRect((16 + i * 23) * k, 34 * k, 20 * k, 32 * k, 3 * k), [255, 255, 255]];
  const seven7 = (i) => [seven((18.5 + i * 23) * k, 40 * k, 15 * k), [226, 28, 52]];
  return [
    [() => true, [18, 2, 28]],
    [(x, y) => Math.hypot(x - 50 * k, y - 42 * k) < 48 * k, [74, 18, 110]],
    [roundRect(9 * k, 20 * k, 82 * k, 60 * k, 10 * k), [255, 201, 40]],
    [roundRect(13 * k, 30 * k, 74 * k, 40 * k, 6 * k), [120, 60, 8]],
    reel(0), reel(1), reel(2), seven7(0), seven7(1), seven7(2),
    [roundRect(20 * k, 84 * k, 60 * k, 6 * k, 3 * k), [255, 224, 102]],
  ];
}

// `scale` below 1 draws the picture smaller about the middle, on the same background: the
// maskable icon keeps it inside the safe zone (the circle of 40 % of the size about the middle).
function render(n, scale = 1) {
  const ls = layers(n);
  const mid = n / 2;
  const px = Buffer.alloc(n * (n * 3 + 1));
  for (let y = 0; y < n; y++) {
    px[y * (n * 3 + 1)] = 0; // filter: none
    for (let x = 0; x < n; x++) {
      const acc = [0, 0, 0];
      for (let sy = 0; sy < 4; sy++) for (let sx = 0; sx < 4; sx++) {
        const fx = mid + (x + (sx + 0.5) / 4 - mid) / scale, fy = mid + (y + (sy + 0.5) / 4 - mid) / scale;
        let c = ls[0][1];
        for (const [test, col] of ls) if (test(fx, fy)) c = col;
        acc[0] += c[0]; acc[1] += c[1]; acc[2] += c[2];
      }
      const o = y * (n * 3 + 1) + 1 + x * 3;
      px[o] = acc[0] / 16; px[o + 1] = acc[1] / 16; px[o + 2] = acc[2] / 16;
    }
  }
  return png(n, n, px);
}

function crc32(buf) {
  let c, crc = 0xffffffff;
  for (let i = 0; i < buf.length; i++) {
    c = (crc ^ buf[i]) & 0xff;
    for (let k = 0; k < 8; k++) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
    crc = (crc >>> 8) ^ c;
  }
  return (crc ^ 0xffffffff) >>> 0;
}

function chunk(type, data) {
  const len = Buffer.alloc(4);
  len.writeUInt32BE(data.length);
  const td = Buffer.concat([Buffer.from(type), data]);
  const crc = Buffer.alloc(4);
  crc.writeUInt32BE(crc32(td));
  return Buffer.concat([len, td, crc]);
}

function png(w, h, raw) {
  const ihdr = Buffer.alloc(13);
  ihdr.writeUInt32BE(w, 0);
  ihdr.writeUInt32BE(h, 4);
  ihdr[8] = 8; ihdr[9] = 2; ihdr[10] = 0; ihdr[11] = 0; ihdr[12] = 0; // 8-bit RGB
  return Buffer.concat([Buffer.from([137, 80, 78, 71, 13, 10, 26, 10]), chunk('IHDR', ihdr),
    chunk('IDAT', deflateSync(raw, { level: 9 })), chunk('IEND', Buffer.alloc(0))]);
}

for (const n of [192, 512]) writeFileSync(join(out, `icon-${n}.png`), render(n));
// The glow's far edge lies 56 % of the size from the middle, the cabinet's corner 51 %; at 0.7
// they lie at 39 % and 36 %.
writeFileSync(join(out, 'icon-maskable-512.png'), render(512, 0.7));
console.log('icons written to ' + out);
