// Only what changed since the last frame is drawn again. The frame's records are cut into
// items (a leaf with its transform, or a whole reel window) with their bounds on the canvas.
// The items of this frame are matched in order with those of the last one (same records);
// those left unmatched, old or new, mark their bounds as damaged. Where no unmatched item
// lies, the same items cover every pixel in the same order, so the pixels are the same. The
// damaged rectangles alone are cleared and redrawn, everything in order, clipped to them.
// Nothing here touches the page: the renderer hands in the records and a text's box.
import { CLIP_BEGIN, CLIP_END, PICTURE, RECT, TEXT, opLength } from './ops.js';

export const IS = 7; // per item: first record, end, x0, y0, x1, y1, hash of its records

function grow(a, n) {
  if (a.length >= n) return a;
  const b = new a.constructor(Math.max(n, a.length * 2));
  b.set(a);
  return b;
}

// Canvas bounds of the item's local rectangle under the transform at f[t], with a margin of
// two pixels for antialiasing. A turned item gets the square around the circle it turns in, the
// same at every angle: a decoration turning in place damages the same rectangle each time.
function boundsOf(f, t, x, y, w, h, out, o) {
  const a = f[t + 1], b = f[t + 2], c = f[t + 3], d = f[t + 4], e = f[t + 5], g = f[t + 6];
  if (b !== 0 || c !== 0) {
    const cx = a * (x + w / 2) + c * (y + h / 2) + e, cy = b * (x + w / 2) + d * (y + h / 2) + g;
    const r = Math.hypot(Math.hypot(a, b) * w, Math.hypot(c, d) * h) / 2;
    out[o + 2] = cx - r - 2;
    out[o + 3] = cy - r - 2;
    out[o + 4] = cx + r + 2;
    out[o + 5] = cy + r + 2;
    return;
  }
  let x0 = Infinity, y0 = Infinity, x1 = -Infinity, y1 = -Infinity;
  for (let k = 0; k < 4; k++) {
    const px = k & 1 ? x + w : x, py = k & 2 ? y + h : y;
    const X = a * px + c * py + e, Y = b * px + d * py + g;
    if (X < x0) x0 = X;
    if (X > x1) x1 = X;
    if (Y < y0) y0 = Y;
    if (Y > y1) y1 = Y;
  }
  out[o + 2] = x0 - 2;
  out[o + 3] = y0 - 2;
  out[o + 4] = x1 + 2;
  out[o + 5] = y1 + 2;
}

// Cuts the n records of f (bits: the same memory as integers) into items; returns the number of
// items (-1: the item array is too short). textBox(textId, styleId, w, h, rasterScale) gives a
// text's drawn box {x, y, w, h} in its item's units, or null when it draws nothing.
export function cutItems(f, bits, n, items, textBox) {
  let i = 0, k = 0;
  while (i < n) {
    const t = i;                 // the transform record
    i += opLength(f[i]);
    const op = f[i], o = IS * k;
    if (o + IS > items.length) return -1;
    items[o] = t;
    if (op === CLIP_BEGIN) {
      boundsOf(f, t, f[i + 1], f[i + 2], f[i + 3], f[i + 4], items, o);
      let depth = 0;
      do {
        if (f[i] === CLIP_BEGIN) depth++;
        else if (f[i] === CLIP_END) depth--;
        i += opLength(f[i]);
      } while (depth > 0 && i < n);
    } else {
      if (op === PICTURE) boundsOf(f, t, -f[i + 4], -f[i + 5], f[i + 2], f[i + 3], items, o);
      else if (op === RECT) {
        const sw = f[i + 6] >= 0 ? f[i + 7] / 2 : 0;
        boundsOf(f, t, -f[i + 3] - sw, -f[i + 4] - sw, f[i + 1] + 2 * sw, f[i + 2] + 2 * sw, items, o);
      } else if (op === TEXT) {
        const te = textBox(f[i + 1], f[i + 2], f[i + 3], f[i + 4], f[i + 5]);
        if (te) boundsOf(f, t, te.x, te.y, te.w, te.h, items, o);
        else boundsOf(f, t, 0, 0, 0, 0, items, o);
      } else boundsOf(f, t, 0, 0, 0, 0, items, o);
      i += opLength(op);
    }
    items[o + 1] = i;
    let h = 0x811c9dc5;
    for (let j = t; j < i; j++) h = Math.imul(h ^ bits[j], 0x01000193);
    items[o + 6] = h & 0x3fffffff; // a small integer: a cheap key for the Map
    k++;
  }
  return k;
}

// The damage is kept as a few rectangles (rx0, ry0, rx1, ry1 by index, nRects of them): a new
// one is merged into one it overlaps or lies close to, and past MAX_RECTS the two whose union
// grows least are merged.
export const MAX_RECTS = 12;
export const rx0 = new Float64Array(MAX_RECTS + 1), ry0 = new Float64Array(MAX_RECTS + 1);
export const rx1 = new Float64Array(MAX_RECTS + 1), ry1 = new Float64Array(MAX_RECTS + 1);
export let nRects = 0;
const rArea = (k) => (rx1[k] - rx0[k]) * (ry1[k] - ry0[k]);

export function clearDamage() { nRects = 0; }

function removeRect(k) {
  nRects--;
  rx0[k] = rx0[nRects]; ry0[k] = ry0[nRects]; rx1[k] = rx1[nRects]; ry1[k] = ry1[nRects];
}

// Adds the bounds of the item at items[o].
export function addDamage(items, o) {
  let x0 = items[o + 2], y0 = items[o + 3], x1 = items[o + 4], y1 = items[o + 5];
  if (!(x1 > x0 && y1 > y0)) return;
  for (let k = 0; k < nRects; k++) {
    const ux0 = Math.min(rx0[k], x0), uy0 = Math.min(ry0[k], y0), ux1 = Math.max(rx1[k], x1), uy1 = Math.max(ry1[k], y1);
    if ((ux1 - ux0) * (uy1 - uy0) <= 1.2 * (rArea(k) + (x1 - x0) * (y1 - y0))) {
      removeRect(k);
      x0 = ux0; y0 = uy0; x1 = ux1; y1 = uy1;
      k = -1; // the grown rectangle may now reach others
    }
  }
  rx0[nRects] = x0; ry0[nRects] = y0; rx1[nRects] = x1; ry1[nRects] = y1;
  nRects++;
  while (nRects > MAX_RECTS) {
    let best = Infinity, bi = 0, bj = 1;
    for (let i = 0; i < nRects; i++) for (let j = i + 1; j < nRects; j++) {
      const g = (Math.max(rx1[i], rx1[j]) - Math.min(rx0[i], rx0[j])) * (Math.max(ry1[i], ry1[j]) - Math.min(ry0[i], ry0[j]))
        - rArea(i) - rArea(j);
      if (g < best) { best = g; bi = i; bj = j; }
    }
    rx0[bi] = Math.min(rx0[bi], rx0[bj]); ry0[bi] = Math.min(ry0[bi], ry0[bj]);
    rx1[bi] = Math.max(rx1[bi], rx1[bj]); ry1[bi] = Math.max(ry1[bi], ry1[bj]);
    removeRect(bj);
  }
}

// Whether rectangle k holds any pixels (after clampDamage, some may not).
export const rectLive = (k) => rx1[k] > rx0[k] && ry1[k] > ry0[k];

// Rounds the rectangles out to whole pixels inside a W x H canvas; returns the area they cover
// (overlaps counted twice).
export function clampDamage(W, H) {
  let damaged = 0;
  for (let k = 0; k < nRects; k++) {
    rx0[k] = Math.max(0, Math.floor(rx0[k]));
    ry0[k] = Math.max(0, Math.floor(ry0[k]));
    rx1[k] = Math.min(W, Math.ceil(rx1[k]));
    ry1[k] = Math.min(H, Math.ceil(ry1[k]));
    if (rectLive(k)) damaged += rArea(k);
  }
  return damaged;
}

// Whether the canvas box [x0, x1) x [y0, y1) meets a damaged rectangle.
export function damaged(x0, y0, x1, y1) {
  for (let r = 0; r < nRects; r++) {
    if (x0 < rx1[r] && x1 > rx0[r] && y0 < ry1[r] && y1 > ry0[r]) return true;
  }
  return false;
}

// This frame's records and items (cur, curBits, curItems, after loadFrame) beside the last
// frame's (prevCount items; -1 before the first).
export let cur = new Float32Array(1 << 14), curItems = new Float64Array(IS * 1024);
export let curBits = new Int32Array(cur.buffer);
let prev = new Float32Array(1 << 14), prevItems = new Float64Array(IS * 1024);
let prevBits = new Int32Array(prev.buffer);
export let prevCount = -1;

// Takes this frame's count records from heap[start...] and cuts them; returns the number of
// items.
export function loadFrame(heap, start, count, textBox) {
  if (cur.length < count) {
    cur = grow(cur, count);
    curBits = new Int32Array(cur.buffer);
  }
  cur.set(heap.subarray(start, start + count));
  let n = cutItems(cur, curBits, count, curItems, textBox);
  while (n < 0) {
    curItems = grow(curItems, curItems.length * 2);
    n = cutItems(cur, curBits, count, curItems, textBox);
  }
  return n;
}

function sameItem(co, po) {
  const s1 = curItems[co], e1 = curItems[co + 1], s2 = prevItems[po], e2 = prevItems[po + 1];
  if (curItems[co + 6] !== prevItems[po + 6] || e1 - s1 !== e2 - s2) return false;
  for (let j = 0; j < e1 - s1; j++) if (curBits[s1 + j] !== prevBits[s2 + j]) return false;
  return true;
}

// The last frame's items by the hash of their records: the first index, then a chain to the
// next index with the same hash.
const byHash = new Map();
let chain = new Int32Array(1024);

// Per item of this frame, after diffFrames: 1 where the last frame has no such item.
export let curFresh = new Uint8Array(1024);

// Marks as damaged what differs between this frame's n items and the last frame's.
export function diffFrames(n) {
  nRects = 0;
  curFresh = grow(curFresh, n);
  byHash.clear();
  chain = grow(chain, prevCount);
  for (let j = prevCount - 1; j >= 0; j--) {
    const h = prevItems[IS * j + 6];
    const first = byHash.get(h);
    chain[j] = first === undefined ? -1 : first;
    byHash.set(h, j);
  }
  let last = -1; // the last matched item of the last frame
  for (let k = 0; k < n; k++) {
    const co = IS * k;
    let j = byHash.get(curItems[co + 6]);
    if (j === undefined) j = -1;
    while (j >= 0 && (j <= last || !sameItem(co, IS * j))) j = chain[j];
    curFresh[k] = j < 0 ? 1 : 0;
    if (j < 0) {
      addDamage(curItems, co);
      continue;
    }
    for (let g = last + 1; g < j; g++) addDamage(prevItems, IS * g);
    last = j;
  }
  for (let g = last + 1; g < prevCount; g++) addDamage(prevItems, IS * g);
}

// The last frame's records and their count.
export function lastFrame() {
  return { records: prev, count: prevCount > 0 ? prevItems[IS * (prevCount - 1) + 1] : 0 };
}

// This frame (of n items) becomes the last one; swapped without making arrays.
export function swapFrames(n) {
  const f = prev, b = prevBits, it = prevItems;
  prev = cur; cur = f;
  prevBits = curBits; curBits = b;
  prevItems = curItems; curItems = it;
  prevCount = n;
}
