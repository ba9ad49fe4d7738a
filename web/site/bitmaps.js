// The bitmaps the renderer draws from: each picture decoded once from its SVG and drawn into a
// bitmap at the scale it is shown at, its tinted bitmaps, and the work of making them while
// the page is idle.
import { css } from './canvas.js';
import { frameNo, library } from './game.js';
import { drawingOf, loadParts } from './parts.js';
import { PERF, idleStats, inFrame, now, pf } from './perf.js';

const canvasPool = [];

function newCanvas(w, h) {
  const c = canvasPool.pop() || document.createElement('canvas');
  c.width = w;
  c.height = h;
  return c;
}

// A bitmap of w x h pixels painted by paint(g). Where the browser can, it is painted on an
// offscreen canvas and taken as an ImageBitmap: that is rendered at once, and drawing it costs
// less than drawing a canvas. Elsewhere it is a canvas of the pool.
const OFFSCREEN = typeof OffscreenCanvas === 'function' && 'transferToImageBitmap' in OffscreenCanvas.prototype;
let bench = null; // the offscreen canvas that bitmaps are painted on
// Moves on with every bitmap made: the same records may draw differently from then on.
export let bitmapEpoch = 0;
export function bake(w, h, paint) {
  bitmapEpoch++;
  if (OFFSCREEN) {
    if (!bench) bench = new OffscreenCanvas(w, h);
    bench.width = w; // also clears it and resets its state
    bench.height = h;
    const g = bench.getContext('2d');
    paint(g);
    return bench.transferToImageBitmap();
  }
  const c = newCanvas(w, h);
  const g = c.getContext('2d');
  g.clearRect(0, 0, w, h);
  paint(g);
  return c;
}
export function release(b) {
  if (b.close) b.close();
  else canvasPool.push(b);
}

// Resolutions are kept in steps of a quarter octave, so a scale tween re-rasterises seldom.
export const bucket = (s) => Math.pow(2, Math.ceil(Math.log2(s) * 4) / 4);
export const MAX_SIDE = 4096;

// ---------------------------------------------------------------- idle work

// Work for when the page is idle (where the browser cannot tell, a short slot after a pause).
export function idleSoon(fn) {
  if (PERF) {
    const inner = fn;
    fn = (d) => {
      const t0 = now();
      inner(d);
      const st = idleStats[inner.name] = idleStats[inner.name] || { calls: 0, ms: 0, max: 0 };
      st.calls++;
      st.ms += now() - t0;
      st.max = Math.max(st.max, now() - t0);
    };
  }
  if (window.requestIdleCallback) return requestIdleCallback(fn, { timeout: 200 });
  return setTimeout(() => {
    const end = performance.now() + 6;
    fn({ didTimeout: false, timeRemaining: () => Math.max(0, end - performance.now()) });
  }, 50);
}

// Whether idle work may go on: while the browser says there is room, and for one piece when it
// ran out of patience (a busy page, a slow phone: without it the work would never be done).
export const idleRoom = (deadline, done, ms) => deadline.timeRemaining() > ms || (deadline.didTimeout && !done);

// A canvas drawn into is only rendered when it is first read; reading one pixel renders it
// now (while the page is idle) rather than on the frame that first shows it.
export const render = (c) => { if (!c.close) c.getContext('2d').getImageData(0, 0, 1, 1); };

// ---------------------------------------------------------------- pictures

const pictures = new Map(); // picture id -> entry
export const decoding = new Set(); // promises of pictures being decoded
let wantedArrived = false; // a picture that a frame asked for has been decoded since

export function pictureEntry(name) {
  let e = pictures.get(name);
  if (e) return e;
  const info = library.pictures && library.pictures[name];
  if (!info) return null;
  e = { name, w: info.w, h: info.h, svg: info.svg, img: null, ready: false, failed: false,
        raster: null, sx: 0, sy: 0, used: 0, draws: 0, animated: false, tints: null,
        queued: false, wantX: 0, wantY: 0, shapesQueued: null };
  pictures.set(name, e);
  return e;
}

// Each picture is decoded once, from its SVG text, off the main thread where the browser can.
// A picture whose drawing is in a part still on its way is decoded when asked again after.
export function decode(e) {
  if (e.img || e.failed) return;
  if (typeof e.svg !== 'string') e.svg = drawingOf(e.name);
  if (e.svg === null) return;
  const url = URL.createObjectURL(new Blob([e.svg], { type: 'image/svg+xml' }));
  const img = new Image();
  e.img = img;
  img.src = url;
  const p = img.decode().then(
    () => { e.ready = true; if (e.wanted) wantedArrived = true; },
    () => { e.failed = true; console.warn('picture ' + e.name + ' could not be decoded'); });
  decoding.add(p);
  p.finally(() => { decoding.delete(p); URL.revokeObjectURL(url); });
}

// Whether a picture that a frame went without has come in since the last call.
export function takeArrivals() {
  const a = wantedArrived;
  wantedArrived = false;
  return a;
}

// The picture drawn once into a bitmap at the resolution it is shown at (pixels per picture
// unit across and down); the SVG is rendered at that size, so it stays crisp at the device
// pixel ratio. A picture shown at one scale gets a bitmap of exactly its size on the canvas,
// which is then copied pixel for pixel; one whose scale animates gets bitmaps in steps of a
// quarter octave, only ever larger, and is drawn scaled.
export function rasterise(e, sx, sy) {
  const p0 = PERF ? now() : 0;
  if (e.animated) sx = sy = bucket(Math.max(sx, sy));
  sx = Math.min(sx, MAX_SIDE / e.w);
  sy = Math.min(sy, MAX_SIDE / e.h);
  const w = Math.max(1, Math.round(e.w * sx)), h = Math.max(1, Math.round(e.h * sy));
  if (e.raster) release(e.raster);
  if (e.tints) for (const c of e.tints.values()) release(c);
  e.raster = bake(w, h, (g) => g.drawImage(e.img, 0, 0, w, h));
  e.sx = sx;
  e.sy = sy;
  e.tints = null;
  if (PERF) {
    pf.raster += now() - p0;
    if (inFrame) pf.what.push('picture ' + e.name + ' ' + w + 'x' + h);
  }
}

// ---------------------------------------------------------------- tints

// Full colour tint: the colour mixed over the picture's own pixels by `amount`. On an opaque
// item it is drawn as the picture and then, over it, the picture's shape in the colour at that
// amount: one bitmap per colour serves every amount. A translucent item would show its picture
// through that, so it is drawn from tinted bitmaps in steps of 1/TINT_STEPS: a tint that fades
// in and out passes the same steps each time, so each picture keeps its tinted bitmaps (the
// least recently used going first past a budget of pixels), and once a picture is seen tinted
// the other steps of that colour are made while the page is idle; until a step is made, the
// nearest one made so far stands in for it.
const TINT_STEPS = 32, TINT_PIXELS = 4e6;
const tintQueue = [];
let tintIdle = false;

function tintCanvas(e, color, q) {
  const p0 = PERF ? now() : 0;
  const c = bake(e.raster.width, e.raster.height, (g) => {
    g.globalCompositeOperation = 'copy';
    g.drawImage(e.raster, 0, 0);
    g.globalCompositeOperation = 'source-atop';
    g.globalAlpha = q / TINT_STEPS;
    g.fillStyle = css(color);
    g.fillRect(0, 0, e.raster.width, e.raster.height);
  });
  const most = Math.max(2, Math.min(TINT_STEPS + 1, Math.floor(TINT_PIXELS / (c.width * c.height))));
  while (e.tints.size >= most) {
    const [oldest, old] = e.tints.entries().next().value;
    release(old);
    e.tints.delete(oldest);
  }
  e.tints.set(color * 64 + q, c);
  if (PERF) {
    pf.tint += now() - p0;
    if (inFrame) pf.what.push('tint ' + e.name + ' ' + q);
  }
  return c;
}

function tintSteps(deadline) {
  tintIdle = false;
  let done = 0;
  while (tintQueue.length && idleRoom(deadline, done, 2)) {
    const [e, color, q, raster] = tintQueue.shift();
    if (e.shapesQueued) e.shapesQueued.delete(color * 64 + q);
    if (e.raster !== raster || !e.tints || e.tints.has(color * 64 + q)) continue;
    render(tintCanvas(e, color, q));
    done++;
  }
  if (tintQueue.length) {
    tintIdle = true;
    idleSoon(tintSteps);
  }
}

// The picture's shape in the colour; made while the page is idle the first time it is asked
// for (null until then).
export function fullTint(e, color) {
  const key = color * 64 + TINT_STEPS;
  if (!e.tints) e.tints = new Map();
  const c = e.tints.get(key);
  if (c) {
    e.tints.delete(key);
    e.tints.set(key, c);
    return c;
  }
  if (!e.shapesQueued) e.shapesQueued = new Set();
  if (!e.shapesQueued.has(key)) {
    e.shapesQueued.add(key);
    tintQueue.unshift([e, color, TINT_STEPS, e.raster]);
    if (!tintIdle) {
      tintIdle = true;
      idleSoon(tintSteps);
    }
  }
  return null;
}

export function tinted(e, color, amount) {
  const q = Math.round(amount * TINT_STEPS);
  if (q <= 0) return e.raster;
  const key = color * 64 + q;
  if (!e.tints) e.tints = new Map();
  let c = e.tints.get(key);
  if (c) {
    e.tints.delete(key);
    e.tints.set(key, c);
    return c;
  }
  for (let d = 1; d <= 4; d++) {
    c = e.tints.get(key - d) || (q + d <= TINT_STEPS && e.tints.get(key + d));
    if (c) return c;
  }
  c = tintCanvas(e, color, q);
  if (e.tints.size === 1 && (TINT_STEPS + 1) * c.width * c.height <= TINT_PIXELS) {
    for (let d = 1; d <= TINT_STEPS; d++) {
      for (const k of [q - d, q + d]) if (k > 0 && k <= TINT_STEPS) tintQueue.push([e, color, k, e.raster]);
    }
    if (!tintIdle) {
      tintIdle = true;
      idleSoon(tintSteps);
    }
  }
  return c;
}

// ---------------------------------------------------------------- bitmaps made ahead

// Pictures in the tree, shown or not, get their bitmaps while the page is idle, at the scale
// they have there, so that the frame that first shows one (a win's glow, a popup) does not have
// to render its SVG.
const pictureQueue = [];
let pictureIdle = false;

// A picture's bitmap at (at least) this scale, to be made while the page is idle.
export function queuePicture(e, sx, sy) {
  if (e.queued) {
    e.wantX = Math.max(e.wantX, sx);
    e.wantY = Math.max(e.wantY, sy);
    return;
  }
  e.queued = true;
  e.wantX = sx;
  e.wantY = sy;
  pictureQueue.push(e);
  if (!pictureIdle) {
    pictureIdle = true;
    idleSoon(bitmapPictures);
  }
}

function bitmapPictures(deadline) {
  pictureIdle = false;
  let waiting = 0, done = 0;
  // One at a time past the deadline: a large SVG takes a while.
  for (let k = 0; k < pictureQueue.length && idleRoom(deadline, done, 4);) {
    const e = pictureQueue[k];
    if (!e.ready && !e.failed) {
      decode(e); // the queue comes back to it once it is in
      k++;
      waiting++;
      continue;
    }
    pictureQueue.splice(k, 1);
    e.queued = false;
    if (e.ready && (!e.raster || (e.animated && (e.wantX > e.sx * 1.001 || e.wantY > e.sy * 1.001)))) {
      rasterise(e, e.wantX, e.wantY);
      render(e.raster);
      done++;
    }
  }
  if (pictureQueue.length) {
    pictureIdle = true;
    if (waiting === pictureQueue.length) setTimeout(() => idleSoon(bitmapPictures), 100);
    else idleSoon(bitmapPictures);
  }
}

// Pictures not drawn for a while give their bitmaps back to the pool.
export function sweepPictures() {
  for (const e of pictures.values()) {
    if (e.raster && frameNo - e.used > 600) {
      release(e.raster);
      if (e.tints) for (const c of e.tints.values()) release(c);
      e.raster = null;
      e.tints = null;
    }
  }
}

export function trimPool() {
  if (canvasPool.length > 48) canvasPool.length = 48;
}

// Decodes every other picture in the background, a few at a time, so that screens that open
// later find theirs ready: those of the library first, then those of its parts once they are in.
// The promise settles when the parts have come in (or could not).
export function warmUp() {
  const queue = [];
  const warm = () => {
    for (const name of Object.keys(library.pictures || {})) {
      const e = pictureEntry(name);
      if (e && !e.img && typeof library.pictures[name].svg === 'string') queue.push(e);
    }
    next();
  };
  const next = () => {
    while (decoding.size < 4 && queue.length) decode(queue.shift());
    if (queue.length) setTimeout(next, 30);
  };
  warm();
  return loadParts().then(warm);
}
