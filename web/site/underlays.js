// What lies under the moving part of a damaged rectangle, kept between frames: where a few items
// change in the same place frame after frame (a turning light over the artwork, a count over its
// panel), the items under the first changed one are the same each time, and so are their pixels.
// The first time a rectangle is drawn with the same items under its change as in the frame
// before, those pixels are copied off the canvas; from then on they are put back in one copy
// instead of drawing every item again. An underlay is found by its rectangle and the exact
// records of the items it holds, so it can only stand in for the same drawing; any new bitmap
// of a picture or text (which may change how the same records look) drops them all.
import { bitmapEpoch } from './bitmaps.js';
import { IS } from './damage.js';

const MAX_SHARE = 1 / 3; // of the canvas: a larger rectangle is no decoration's, and not kept
const BUDGET = 1; // canvases' worth of pixels kept, the least recently used going first

const kept = []; // {x0, y0, x1, y1, records, bitmap, used}
let pixels = 0;
let epoch = -1;
// The underlays looked for and not found, on this frame and the one before (by rectangle and
// hash).
let seenNow = new Set(), seenBefore = new Set();
let use = 0;

function drop(k) {
  const u = kept[k];
  pixels -= (u.x1 - u.x0) * (u.y1 - u.y0);
  if (u.bitmap.close) u.bitmap.close();
  kept.splice(k, 1);
}

export function dropUnderlays() {
  while (kept.length) drop(kept.length - 1);
  seenNow.clear();
  seenBefore.clear();
}

// The frame is drawn: what it looked for is the frame before's for the next one.
export function underlaysDrawn() {
  const s = seenBefore;
  seenBefore = seenNow;
  seenNow = s;
  seenNow.clear();
}

function same(records, bits, items, list, count) {
  let p = 0;
  for (let q = 0; q < count; q++) {
    const s = items[IS * list[q]], e = items[IS * list[q] + 1];
    if (p + e - s > records.length) return false;
    for (let j = s; j < e; j++) if (records[p++] !== bits[j]) return false;
  }
  return p === records.length;
}

// The kept underlay of the rectangle holding exactly the first `count` items of `list` (indices
// into items, whose records are in bits), or null.
export function findUnderlay(x0, y0, x1, y1, bits, items, list, count) {
  if (epoch !== bitmapEpoch) {
    dropUnderlays();
    epoch = bitmapEpoch;
  }
  for (const u of kept) {
    if (u.x0 === x0 && u.y0 === y0 && u.x1 === x1 && u.y1 === y1 && same(u.records, bits, items, list, count)) {
      u.used = ++use;
      return u.bitmap;
    }
  }
  return null;
}

// Whether the underlay just looked for is worth keeping: the same rectangle with the same items
// under its change was looked for on the frame before (hash: of those items' hashes).
export function worthKeeping(x0, y0, x1, y1, hash, W, H) {
  if ((x1 - x0) * (y1 - y0) > MAX_SHARE * W * H) return false;
  const key = x0 + ',' + y0 + ',' + x1 + ',' + y1 + ',' + hash;
  seenNow.add(key);
  return seenBefore.has(key);
}

// Keeps the canvas's pixels in the rectangle as the underlay of the first `count` items of
// `list`.
export function keepUnderlay(canvas, x0, y0, x1, y1, bits, items, list, count, W, H) {
  const w = x1 - x0, h = y1 - y0;
  let n = 0;
  for (let q = 0; q < count; q++) n += items[IS * list[q] + 1] - items[IS * list[q]];
  const records = new Int32Array(n);
  let p = 0;
  for (let q = 0; q < count; q++) {
    const s = items[IS * list[q]], e = items[IS * list[q] + 1];
    records.set(bits.subarray(s, e), p);
    p += e - s;
  }
  while (kept.length && pixels + w * h > BUDGET * W * H) {
    let oldest = 0;
    for (let k = 1; k < kept.length; k++) if (kept[k].used < kept[oldest].used) oldest = k;
    drop(oldest);
  }
  kept.push({ x0, y0, x1, y1, records, bitmap: copyOf(canvas, x0, y0, w, h), used: ++use });
  pixels += w * h;
}

// A copy of a part of the canvas, as an image bitmap where the browser can make one at once.
const OFFSCREEN = typeof OffscreenCanvas === 'function' && 'transferToImageBitmap' in OffscreenCanvas.prototype;
let bench = null;
function copyOf(canvas, x, y, w, h) {
  let c;
  if (OFFSCREEN) {
    if (!bench) bench = new OffscreenCanvas(w, h);
    bench.width = w;
    bench.height = h;
    c = bench;
  } else {
    c = document.createElement('canvas');
    c.width = w;
    c.height = h;
  }
  const g = c.getContext('2d', { alpha: false });
  g.drawImage(canvas, x, y, w, h, 0, 0, w, h);
  return OFFSCREEN ? c.transferToImageBitmap() : c;
}
