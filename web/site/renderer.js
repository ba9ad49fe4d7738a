// Draws the operations that the game's renderer lists each frame (records of ops.js) on the
// canvas: only the damaged parts of it, each clipped to its own rectangle, from bitmaps kept
// between frames, and what lies under a change that repeats in place from its underlay.
import {
  decode, fullTint, pictureEntry, queuePicture, rasterise, sweepPictures, takeArrivals, tinted, trimPool,
} from './bitmaps.js';
import {
  canvas, css, ctx, curAlpha, forgetState, identity, itemTransform, setAlpha, setFill, setItem, ta, tb, tc, td, te, tf,
  unrotated,
} from './canvas.js';
import {
  clampDamage, clearDamage, cur, curBits, curFresh, curItems, diffFrames, IS, lastFrame, loadFrame, nRects, prevCount,
  rectLive, rx0, rx1, ry0, ry1, swapFrames,
} from './damage.js';
import { frameNo } from './game.js';
import { CLIP_BEGIN, CLIP_END, PICTURE, RECT, TEXT, TRANSFORM } from './ops.js';
import { PERF, now, pf } from './perf.js';
import { drawText, resetTexts, strings, styleFont, sweepTexts, textEntry } from './texts.js';
import { dropUnderlays, findUnderlay, keepUnderlay, underlaysDrawn, worthKeeping } from './underlays.js';

export { defineString, defineStyle } from './texts.js';

let picById = [];   // string id -> picture entry
// Pictures of the last frame that were not in yet (it waits for them to be drawn whole).
export let missing = 0;
let fullRedraw = true;

export function resetStrings() {
  resetTexts();
  picById = [];
}

// The next frame is drawn whole (the canvas was resized and lost its pixels).
export function redrawAll() {
  forgetState(); // a resized canvas starts from the default state
  fullRedraw = true;
}

function pictureById(id) {
  let e = picById[id];
  if (e === undefined) e = picById[id] = pictureEntry(strings[id]);
  return e;
}

function drawPicture(id, w, h, ox, oy, scale, tint, amount) {
  const e = pictureById(id);
  if (!e) return;
  e.used = frameNo;
  if (!e.ready) {
    if (!e.failed) {
      e.wanted = true;
      decode(e);
      missing++;
    }
    return;
  }
  const axis = unrotated();
  const sx = (axis ? ta : Math.hypot(ta, tb)) * (w / e.w), sy = (axis ? td : Math.hypot(tc, td)) * (h / e.h);
  if (!(sx > 1e-4 && sy > 1e-4)) return;
  if (!e.raster) rasterise(e, sx, sy);
  else if (Math.abs(sx - e.sx) > 1e-3 * sx || Math.abs(sy - e.sy) > 1e-3 * sy) {
    if (!e.animated && e.draws > 1) e.animated = true;
    if (!e.animated) rasterise(e, sx, sy);
    // A picture growing on screen gets its larger bitmap while the page is idle; until then
    // the one it has is drawn larger.
    else if (sx > e.sx * 1.001 || sy > e.sy * 1.001) queuePicture(e, sx, sy);
  }
  e.draws = (e.draws || 0) + 1;
  if (!(amount > 0)) {
    place(e, e.raster, w, h, ox, oy, axis);
  } else if (curAlpha < 1) {
    place(e, tinted(e, tint, amount), w, h, ox, oy, axis);
  } else {
    const shape = fullTint(e, tint);
    if (amount < 1 || !shape) place(e, e.raster, w, h, ox, oy, axis);
    if (shape) {
      setAlpha(Math.min(1, amount));
      place(e, shape, w, h, ox, oy, axis);
    }
  }
}

// Draws a bitmap of the picture where the item's transform puts it.
function place(e, src, w, h, ox, oy, axis) {
  if (axis && !e.animated) {
    // Pixel for pixel at whole canvas pixels: a plain copy, the cheapest draw there is.
    identity();
    ctx.drawImage(src, Math.round(te - ox * ta), Math.round(tf - oy * td));
    return;
  }
  if (axis) {
    identity();
    ctx.drawImage(src, te - ox * ta, tf - oy * td, w * ta, h * td);
    return;
  }
  itemTransform();
  ctx.drawImage(src, -ox, -oy, w, h);
}

// Pictures in the tree, shown or not, get their bitmaps while the page is idle, at the scale
// they have there (records of pictureId w h a b c d).
export function preparePictures(heap, start, count) {
  const f = heap.subarray(start, start + count);
  for (let i = 0; i + 7 <= count; i += 7) {
    const e = pictureById(f[i]);
    if (!e || e.failed) continue;
    e.used = frameNo; // kept while it is in the tree
    if (e.raster || e.queued) continue;
    const a = f[i + 3], b = f[i + 4], c = f[i + 5], d = f[i + 6];
    const axis = b === 0 && c === 0 && a > 0 && d > 0;
    const sx = (axis ? a : Math.hypot(a, b)) * (f[i + 1] / e.w), sy = (axis ? d : Math.hypot(c, d)) * (f[i + 2] / e.h);
    if (!(sx > 1e-4 && sy > 1e-4)) continue;
    queuePicture(e, sx, sy);
  }
}

function drawRect(w, h, ox, oy, fill, stroke, strokeWidth, radius) {
  const x = -ox, y = -oy;
  if (radius <= 0 && stroke < 0 && unrotated()) {
    identity();
    setFill(css(fill));
    ctx.fillRect(te + x * ta, tf + y * td, w * ta, h * td);
    return;
  }
  itemTransform();
  if (radius > 0) {
    const r = Math.min(radius, w / 2, h / 2);
    ctx.beginPath();
    ctx.moveTo(x + r, y);
    ctx.arcTo(x + w, y, x + w, y + h, r);
    ctx.arcTo(x + w, y + h, x, y + h, r);
    ctx.arcTo(x, y + h, x, y, r);
    ctx.arcTo(x, y, x + w, y, r);
    ctx.closePath();
    if (fill >= 0) { setFill(css(fill)); ctx.fill(); }
    if (stroke >= 0) { ctx.strokeStyle = css(stroke); ctx.lineWidth = strokeWidth; ctx.stroke(); }
    return;
  }
  if (fill >= 0) { setFill(css(fill)); ctx.fillRect(x, y, w, h); }
  if (stroke >= 0) { ctx.strokeStyle = css(stroke); ctx.lineWidth = strokeWidth; ctx.strokeRect(x, y, w, h); }
}

// A reel window: filled white and clipped to (in the current transform) until its end.
function clipBegin(x, y, w, h) {
  if (unrotated()) {
    identity();
    x = te + x * ta; y = tf + y * td; w *= ta; h *= td;
  } else itemTransform();
  ctx.save();
  setFill('#fff');
  ctx.fillRect(x, y, w, h);
  ctx.beginPath();
  ctx.rect(x, y, w, h);
  ctx.clip();
}

// Replays the operations in [i, end).
function replay(f, i, end) {
  while (i < end) {
    switch (f[i]) {
      case TRANSFORM:
        setItem(f, i);
        i += 8;
        break;
      case PICTURE: {
        const q0 = PERF ? now() : 0;
        drawPicture(f[i + 1], f[i + 2], f[i + 3], f[i + 4], f[i + 5], f[i + 6], f[i + 7], f[i + 8]);
        if (PERF) { pf.pic += now() - q0; pf.npic++; }
        i += 9;
        break;
      }
      case RECT: {
        const q0 = PERF ? now() : 0;
        drawRect(f[i + 1], f[i + 2], f[i + 3], f[i + 4], f[i + 5], f[i + 6], f[i + 7], f[i + 8]);
        if (PERF) { pf.rect += now() - q0; pf.nrect++; }
        i += 9;
        break;
      }
      case TEXT: {
        const q0 = PERF ? now() : 0;
        drawText(f[i + 1], f[i + 2], f[i + 3], f[i + 4], f[i + 5]);
        if (PERF) {
          const q1 = now();
          pf.txt += q1 - q0;
          pf.ntxt++;
          if (q1 - q0 > 2) pf.what.push('slow text ' + strings[f[i + 1]] + ' ' + styleFont(f[i + 2]));
        }
        i += 6;
        break;
      }
      case CLIP_BEGIN:
        clipBegin(f[i + 1], f[i + 2], f[i + 3], f[i + 4]);
        i += 5;
        break;
      case CLIP_END:
        ctx.restore();
        forgetState();
        i += 1;
        break;
      default:
        console.error('unknown drawing operation ' + f[i]);
        return;
    }
  }
}

let meets = new Int32Array(1024); // the items that meet the rectangle being redrawn, in order

// Redraws the rectangle [x0, x1) x [y0, y1) of the canvas: every item that meets it, in order,
// clipped to it; the items under the first one that changed from a kept underlay where there is
// one.
function redrawPart(x0, y0, x1, y1, n, W, H) {
  ctx.save();
  identity();
  setAlpha(1);
  ctx.beginPath();
  ctx.rect(x0, y0, x1 - x0, y1 - y0);
  ctx.clip();
  if (meets.length < n) meets = new Int32Array(Math.max(n, 2 * meets.length));
  let m = 0;
  for (let k = 0; k < n; k++) {
    const o = IS * k;
    if (curItems[o + 2] < x1 && curItems[o + 4] > x0 && curItems[o + 3] < y1 && curItems[o + 5] > y0) meets[m++] = k;
  }
  let still = 0, hash = 0;
  while (still < m && !curFresh[meets[still]]) hash = Math.imul(hash ^ curItems[IS * meets[still++] + 6], 0x01000193);
  let from = 0;
  const under = still > 0 && still < m ? findUnderlay(x0, y0, x1, y1, curBits, curItems, meets, still) : null;
  if (under) {
    ctx.drawImage(under, x0, y0);
    from = still;
    if (PERF) pf.under++;
  } else {
    setFill('#000');
    ctx.fillRect(x0, y0, x1 - x0, y1 - y0);
    if (still > 0 && still < m && worthKeeping(x0, y0, x1, y1, hash, W, H)) {
      for (; from < still; from++) replay(cur, curItems[IS * meets[from]], curItems[IS * meets[from] + 1]);
      keepUnderlay(canvas, x0, y0, x1, y1, curBits, curItems, meets, still, W, H);
      if (PERF) pf.kept++;
    }
  }
  for (; from < m; from++) replay(cur, curItems[IS * meets[from]], curItems[IS * meets[from] + 1]);
  ctx.restore();
  forgetState();
}

export function drawFrame(heap, start, count) {
  const p0 = PERF ? now() : 0;
  missing = 0;
  if (takeArrivals()) fullRedraw = true;
  const n = loadFrame(heap, start, count, textEntry);
  const W = canvas.width, H = canvas.height;
  let full = fullRedraw || prevCount < 0;
  if (fullRedraw) dropUnderlays(); // the canvas's size or a picture's bitmap changed
  if (full) clearDamage();
  else diffFrames(n);
  const area = clampDamage(W, H);
  if (!full && area > 0.7 * W * H) full = true;
  fullRedraw = false;
  const p1 = PERF ? now() : 0;
  if (full) {
    identity();
    setAlpha(1);
    setFill('#000');
    ctx.fillRect(0, 0, W, H);
    replay(cur, 0, count);
  } else if (area > 0) {
    for (let r = 0; r < nRects; r++) if (rectLive(r)) redrawPart(rx0[r], ry0[r], rx1[r], ry1[r], n, W, H);
    underlaysDrawn();
  }
  if (PERF) {
    pf.drawStart = p0;
    pf.cut += p1 - p0;
    pf.replay += now() - p1;
    pf.damage = full ? 1 : area / (W * H);
    pf.full = full ? 1 : 0;
    pf.items = n;
  }
  if (missing) fullRedraw = true; // pictures still decoding: draw everything once they are in
  swapFrames(n);
}

// The last frame drawn again, whole: what the damaged redraws left on the canvas must be the
// same pixels (the tests compare the two).
export function redrawLastWhole() {
  const { records, count } = lastFrame();
  identity();
  setAlpha(1);
  setFill('#000');
  ctx.fillRect(0, 0, canvas.width, canvas.height);
  replay(records, 0, count);
  forgetState();
}

// Bitmaps not drawn for a while go back to the pool (pictures) or away (texts).
export function sweep() {
  sweepPictures();
  sweepTexts();
  trimPool();
}
