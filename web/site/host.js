'use strict';
// The browser side of the game's device (SlotsHost): draws the operations the game's renderer
// lists each frame on the canvas, and maps every device call of the game to a browser API. It
// also starts the game: fetches the artwork, instantiates the module and runs the frame loop.
const SlotsHost = (() => {
  const MAX_FRAME_MS = 250; // a longer gap (a hidden page, a stall) advances the game this much
  const STORE_PREFIX = 'slots.';
  const DEVICE_ID_KEY = 'slots.deviceId';

  const canvas = document.getElementById('stage');
  const ctx = canvas.getContext('2d', { alpha: false });
  const encoder = new TextEncoder();
  const decoder = new TextDecoder();
  let M = null;          // the game's module
  let library = null;    // the artwork library (pictures and sounds are read here)
  let started = false;
  let frameNo = 0;
  // Finer timers of the drawing (page address with ?perf): per frame, where the work went.
  const PERF = /[?&]perf\b/.test(location.search);
  const now = () => performance.now();
  let inFrame = false; // bitmaps made inside a frame are named in its record
  const pf = { what: [], drawStart: 0, cut: 0, replay: 0, raster: 0, text: 0, tint: 0, damage: 0, full: 0, items: 0, pic: 0, npic: 0, rect: 0, nrect: 0, txt: 0, ntxt: 0 };
  const perfLog = [];

  // ---------------------------------------------------------------- strings into and out of wasm

  function withString(s, fn) {
    const bytes = encoder.encode(s);
    const p = M._malloc(bytes.length + 1);
    M.HEAPU8.set(bytes, p);
    M.HEAPU8[p + bytes.length] = 0;
    try {
      return fn(p);
    } finally {
      M._free(p);
    }
  }

  function readString(p) {
    const heap = M.HEAPU8;
    let end = p;
    while (heap[end]) end++;
    return decoder.decode(heap.subarray(p, end));
  }

  // ---------------------------------------------------------------- renderer

  let strings = [];   // id -> text, picture id or style key, as the game numbered them
  let styles = [];    // id -> {font, color, align, size}
  let picById = [];   // string id -> picture entry
  let textById = [];  // string id -> [text entries]
  let missing = 0;    // pictures of this frame still decoding
  const pictures = new Map(); // picture id -> entry
  const decoding = new Set(); // promises of pictures being decoded
  const colorCss = new Map();
  const canvasPool = [];

  function css(c) {
    let s = colorCss.get(c);
    if (!s) {
      s = '#' + (c | 0).toString(16).padStart(6, '0');
      colorCss.set(c, s);
    }
    return s;
  }

  function defineString(id, s) { strings[id] = s; }

  function defineStyle(id, key) {
    const [head, color, align, family] = key.split('|');
    styles[id] = {
      font: head + ' ' + family,
      color,
      align,
      size: parseFloat(head.replace('bold ', '')) || 32,
      bold: head.startsWith('bold '),
      family,
    };
  }

  function resetStrings() {
    strings = [];
    styles = [];
    picById = [];
    textById = [];
  }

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
  function bake(w, h, paint) {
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
  function release(b) {
    if (b.close) b.close();
    else canvasPool.push(b);
  }

  // Resolutions are kept in steps of a quarter octave, so a scale tween re-rasterises seldom.
  const bucket = (s) => Math.pow(2, Math.ceil(Math.log2(s) * 4) / 4);
  const MAX_SIDE = 4096;

  function pictureEntry(name) {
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
  function decode(e) {
    if (e.img || e.failed) return;
    const url = URL.createObjectURL(new Blob([e.svg], { type: 'image/svg+xml' }));
    const img = new Image();
    e.img = img;
    img.src = url;
    const p = img.decode().then(
      () => { e.ready = true; if (e.wanted) fullRedraw = true; },
      () => { e.failed = true; console.warn('picture ' + e.name + ' could not be decoded'); });
    decoding.add(p);
    p.finally(() => { decoding.delete(p); URL.revokeObjectURL(url); });
  }

  // The picture drawn once into a bitmap at the resolution it is shown at (pixels per picture
  // unit across and down); the SVG is rendered at that size, so it stays crisp at the device
  // pixel ratio. A picture shown at one scale gets a bitmap of exactly its size on the canvas,
  // which is then copied pixel for pixel; one whose scale animates gets bitmaps in steps of a
  // quarter octave, only ever larger, and is drawn scaled.
  function rasterise(e, sx, sy) {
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
  function fullTint(e, color) {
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

  function tinted(e, color, amount) {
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

  // The transform of the item being drawn (every item sets its own).
  let ta = 1, tb = 0, tc = 0, td = 1, te = 0, tf = 0;

  // What the context holds now, so that a state it already has is not set again (every call
  // into the canvas costs): whether its transform is the item's or the identity, its alpha, fill
  // and font. All forgotten on each restore.
  let hasItemT = false, hasIdentity = false, curAlpha = NaN, curFill = null, textReady = false;
  function itemTransform() {
    if (hasItemT) return;
    ctx.setTransform(ta, tb, tc, td, te, tf);
    hasItemT = true;
    hasIdentity = false;
  }
  // Whether the item's transform only scales (by positive factors) and moves, so that it can be
  // drawn in canvas pixels under the identity instead of setting its transform.
  const unrotated = () => tb === 0 && tc === 0 && ta > 0 && td > 0;
  function identity() {
    if (hasIdentity) return;
    ctx.setTransform(1, 0, 0, 1, 0, 0);
    hasIdentity = true;
    hasItemT = false;
  }
  function setAlpha(a) {
    if (a !== curAlpha) {
      ctx.globalAlpha = a;
      curAlpha = a;
    }
  }
  function setFill(c) {
    if (c !== curFill) {
      ctx.fillStyle = c;
      curFill = c;
    }
  }
  function forgetState() {
    hasItemT = hasIdentity = textReady = false;
    curAlpha = NaN;
    curFill = null;
    textFont = null;
  }

  function drawPicture(id, w, h, ox, oy, scale, tint, amount) {
    let e = picById[id];
    if (e === undefined) e = picById[id] = pictureEntry(strings[id]);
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

  // Work for when the page is idle (where the browser cannot tell, a short slot after a pause).
  const idleStats = {};
  function idleSoon(fn) {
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
  const idleRoom = (deadline, done, ms) => deadline.timeRemaining() > ms || (deadline.didTimeout && !done);

  // A canvas drawn into is only rendered when it is first read; reading one pixel renders it
  // now (while the page is idle) rather than on the frame that first shows it.
  const render = (c) => { if (!c.close) c.getContext('2d').getImageData(0, 0, 1, 1); };

  // Pictures in the tree, shown or not, get their bitmaps while the page is idle, at the scale
  // they have there (records of pictureId w h a b c d), so that the frame that first shows one
  // (a win's glow, a popup) does not have to render its SVG.
  const pictureQueue = [];
  let pictureIdle = false;

  function preparePictures(heap, start, count) {
    const f = heap.subarray(start, start + count);
    for (let i = 0; i + 7 <= count; i += 7) {
      const id = f[i];
      let e = picById[id];
      if (e === undefined) e = picById[id] = pictureEntry(strings[id]);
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

  // A picture's bitmap at (at least) this scale, to be made while the page is idle.
  function queuePicture(e, sx, sy) {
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

  const measure = document.createElement('canvas').getContext('2d');

  // A text field's layout: its lines and where each starts, and the box that holds the drawn
  // text (with room for the glyphs' overhang), in the field's units.
  function layoutText(text, st, bw, bh) {
    const lines = text.split('\n');
    measure.font = st.font;
    const lh = st.size * 1.2, total = lines.length * lh, top = (bh - total) / 2, pad = st.size * 0.3;
    const xs = [];
    let minX = 0, maxX = bw;
    for (const line of lines) {
      const lw = measure.measureText(line).width;
      const x = st.align === 'center' ? (bw - lw) / 2 : st.align === 'right' ? bw - lw : 0;
      xs.push(x);
      minX = Math.min(minX, x);
      maxX = Math.max(maxX, x + lw);
    }
    minX -= pad;
    maxX += pad;
    const minY = Math.min(0, top) - pad, maxY = Math.max(bh, top + total) + pad;
    return { lines, xs, top, lh, st, canvas: null, x: minX, y: minY, w: maxX - minX, h: maxY - minY, scale: 0,
             bw, bh, style: 0, used: 0, frames: 0, queued: false, pxScale: 0, pxFont: "" };
  }

  let textFont = null; // the font last set on the canvas (forgotten on each restore)

  function paintText(g, t) {
    const st = t.st;
    if (g !== ctx) {
      g.font = st.font;
      g.fillStyle = st.color;
      g.textAlign = 'left';
      g.textBaseline = 'middle';
    } else {
      if (textFont !== st.font) {
        g.font = st.font;
        textFont = st.font;
      }
      setFill(st.color);
      if (!textReady) {
        g.textAlign = 'left';
        g.textBaseline = 'middle';
        textReady = true;
      }
    }
    for (let i = 0; i < t.lines.length; i++) g.fillText(t.lines[i], t.xs[i], t.top + t.lh * (i + 0.5));
  }

  // A text drawn straight onto the canvas in canvas pixels, its font scaled instead of the canvas:
  // text after a change of transform costs some twenty times as much.
  function paintTextPixels(t) {
    const st = t.st;
    if (t.pxScale !== ta) {
      t.pxScale = ta;
      t.pxFont = (st.bold ? 'bold ' : '') + Math.round(st.size * ta * 100) / 100 + 'px ' + st.family;
    }
    identity();
    if (textFont !== t.pxFont) {
      ctx.font = t.pxFont;
      textFont = t.pxFont;
    }
    setFill(st.color);
    if (!textReady) {
      ctx.textAlign = 'left';
      ctx.textBaseline = 'middle';
      textReady = true;
    }
    for (let i = 0; i < t.lines.length; i++) ctx.fillText(t.lines[i], te + t.xs[i] * ta, tf + (t.top + t.lh * (i + 0.5)) * td);
  }

  // The text drawn once into a bitmap at scale s (pixels per unit), to be reused while its text
  // and style stay the same.
  function renderText(t, s) {
    const p0 = PERF ? now() : 0;
    s = Math.min(s, MAX_SIDE / t.w, MAX_SIDE / t.h);
    if (t.canvas) release(t.canvas);
    t.canvas = bake(Math.max(1, Math.ceil(t.w * s)), Math.max(1, Math.ceil(t.h * s)), (g) => {
      g.setTransform(s, 0, 0, s, -t.x * s, -t.y * s);
      paintText(g, t);
    });
    t.scale = s;
    if (PERF) {
      pf.text += now() - p0;
      if (inFrame) pf.what.push('text ' + t.lines.join(' '));
    }
  }

  // A text is drawn straight onto the canvas until it has stayed the same for a while (a count
  // that changes every few frames never pays for a bitmap); then it gets its bitmap when the page
  // is idle, and is copied from it from then on.
  const TEXT_STEADY_FRAMES = 12;
  const textQueue = [];
  let textIdle = false;

  function bitmapTexts(deadline) {
    textIdle = false;
    let done = 0;
    while (textQueue.length && idleRoom(deadline, done, 2)) {
      const t = textQueue.shift();
      t.queued = false;
      if (t.dead || (t.canvas && t.scale >= t.want * 0.999)) continue;
      renderText(t, t.want);
      render(t.canvas);
      done++;
    }
    if (textQueue.length) idleSoon(bitmapTexts);
  }


  let textEntries = 0;

  function textEntry(id, styleId, bw, bh, scale) {
    const st = styles[styleId];
    if (!st || !(scale > 1e-4)) return null;
    let list = textById[id];
    if (!list) list = textById[id] = [];
    let t = null;
    for (const x of list) if (x.style === styleId && x.bw === bw && x.bh === bh) { t = x; break; }
    if (!t) {
      const p0 = PERF ? now() : 0;
      t = layoutText(strings[id], st, bw, bh);
      if (PERF) pf.text += now() - p0;
      t.style = styleId;
      list.push(t);
      textEntries++;
    }
    t.want = bucket(scale);
    if (t.used !== frameNo) {
      t.used = frameNo;
      t.frames++;
    }
    return t;
  }

  function drawText(id, styleId, bw, bh, scale) {
    const t = textEntry(id, styleId, bw, bh, scale);
    if (!t) return;
    if (t.canvas && t.scale >= t.want * 0.999) {
      if (unrotated()) {
        // Placed in canvas pixels, which spares a change of transform (a costly call).
        identity();
        ctx.drawImage(t.canvas, te + t.x * ta, tf + t.y * td, t.w * ta, t.h * td);
        return;
      }
      itemTransform();
      ctx.drawImage(t.canvas, t.x, t.y, t.w, t.h);
      return;
    }
    if (unrotated() && Math.abs(ta - td) <= 1e-3 * ta) paintTextPixels(t);
    else {
      itemTransform();
      paintText(ctx, t);
    }
    if (t.frames >= TEXT_STEADY_FRAMES && !t.queued) {
      t.queued = true;
      textQueue.push(t);
      if (!textIdle) {
        textIdle = true;
        idleSoon(bitmapTexts);
      }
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

  // Replays the operations in [i, end) (see canvas_renderer.h for the records).
  function replay(f, i, end) {
    while (i < end) {
      switch (f[i]) {
        case 1:
          if (ta !== f[i + 1] || tb !== f[i + 2] || tc !== f[i + 3] || td !== f[i + 4] || te !== f[i + 5] || tf !== f[i + 6]) {
            ta = f[i + 1]; tb = f[i + 2]; tc = f[i + 3]; td = f[i + 4]; te = f[i + 5]; tf = f[i + 6];
            hasItemT = false;
          }
          setAlpha(f[i + 7]);
          i += 8;
          break;
        case 2: {
          const q0 = PERF ? now() : 0;
          drawPicture(f[i + 1], f[i + 2], f[i + 3], f[i + 4], f[i + 5], f[i + 6], f[i + 7], f[i + 8]);
          if (PERF) { pf.pic += now() - q0; pf.npic++; }
          i += 9;
          break;
        }
        case 3: {
          const q0 = PERF ? now() : 0;
          drawRect(f[i + 1], f[i + 2], f[i + 3], f[i + 4], f[i + 5], f[i + 6], f[i + 7], f[i + 8]);
          if (PERF) { pf.rect += now() - q0; pf.nrect++; }
          i += 9;
          break;
        }
        case 4: {
          const q0 = PERF ? now() : 0;
          drawText(f[i + 1], f[i + 2], f[i + 3], f[i + 4], f[i + 5]);
          if (PERF) {
            const q1 = now();
            pf.txt += q1 - q0;
            pf.ntxt++;
            if (q1 - q0 > 2) pf.what.push('slow text ' + strings[f[i + 1]] + ' ' + (styles[f[i + 2]] || {}).font);
          }
          i += 6;
          break;
        }
        case 5: {
          let x = f[i + 1], y = f[i + 2], w = f[i + 3], h = f[i + 4];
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
          i += 5;
          break;
        }
        case 6:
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

  // Only what changed since the last frame is drawn again. The frame's records are cut into
  // items (a leaf with its transform, or a whole reel window) with their bounds on the canvas.
  // The items of this frame are matched in order with those of the last one (same records);
  // those left unmatched, old or new, mark their bounds as damaged. Where no unmatched item
  // lies, the same items cover every pixel in the same order, so the pixels are the same. The
  // damaged rectangles alone are cleared and redrawn, everything in order, clipped to them.
  const IS = 7; // per item: first record, end, x0, y0, x1, y1, hash of its records
  let prev = new Float32Array(1 << 14), prevItems = new Float64Array(IS * 1024), prevCount = -1;
  let cur = new Float32Array(1 << 14), curItems = new Float64Array(IS * 1024);
  let prevBits = new Int32Array(prev.buffer), curBits = new Int32Array(cur.buffer);
  let fullRedraw = true;
  const OP_LEN = [1, 8, 9, 9, 6, 5, 1];
  const opLen = (op) => OP_LEN[op] || 1;

  function grow(a, n) {
    if (a.length >= n) return a;
    const b = new a.constructor(Math.max(n, a.length * 2));
    b.set(a);
    return b;
  }

  // Canvas bounds of the item's local rectangle under the transform at f[t].
  function boundsOf(f, t, x, y, w, h, out, o) {
    const a = f[t + 1], b = f[t + 2], c = f[t + 3], d = f[t + 4], e = f[t + 5], g = f[t + 6];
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

  // Cuts the records into items; returns the number of items (-1: the item array is too short).
  function cutItems(f, bits, n, items) {
    let i = 0, k = 0;
    while (i < n) {
      const t = i;                 // the transform record
      i += opLen(f[i]);
      const op = f[i], o = IS * k;
      if (o + IS > items.length) return -1;
      items[o] = t;
      if (op === 5) {
        boundsOf(f, t, f[i + 1], f[i + 2], f[i + 3], f[i + 4], items, o);
        let depth = 0;
        do {
          if (f[i] === 5) depth++;
          else if (f[i] === 6) depth--;
          i += opLen(f[i]);
        } while (depth > 0 && i < n);
      } else {
        if (op === 2) boundsOf(f, t, -f[i + 4], -f[i + 5], f[i + 2], f[i + 3], items, o);
        else if (op === 3) {
          const sw = f[i + 6] >= 0 ? f[i + 7] / 2 : 0;
          boundsOf(f, t, -f[i + 3] - sw, -f[i + 4] - sw, f[i + 1] + 2 * sw, f[i + 2] + 2 * sw, items, o);
        } else if (op === 4) {
          const te = textEntry(f[i + 1], f[i + 2], f[i + 3], f[i + 4], f[i + 5]);
          if (te) boundsOf(f, t, te.x, te.y, te.w, te.h, items, o);
          else boundsOf(f, t, 0, 0, 0, 0, items, o);
        } else boundsOf(f, t, 0, 0, 0, 0, items, o);
        i += opLen(op);
      }
      items[o + 1] = i;
      let h = 0x811c9dc5;
      for (let j = t; j < i; j++) h = Math.imul(h ^ bits[j], 0x01000193);
      items[o + 6] = h & 0x3fffffff; // a small integer: a cheap key for the Map
      k++;
    }
    return k;
  }

  // The damage is kept as a few rectangles: a new one is merged into one it overlaps or lies
  // close to, and past MAX_RECTS the two whose union grows least are merged.
  const MAX_RECTS = 6;
  const rx0 = new Float64Array(MAX_RECTS + 1), ry0 = new Float64Array(MAX_RECTS + 1);
  const rx1 = new Float64Array(MAX_RECTS + 1), ry1 = new Float64Array(MAX_RECTS + 1);
  let nRects = 0;
  const rArea = (k) => (rx1[k] - rx0[k]) * (ry1[k] - ry0[k]);

  function removeRect(k) {
    nRects--;
    rx0[k] = rx0[nRects]; ry0[k] = ry0[nRects]; rx1[k] = rx1[nRects]; ry1[k] = ry1[nRects];
  }

  function addDamage(items, o) {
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

  // Marks as damaged what differs between this frame's n items and the last frame's.
  function diffItems(n) {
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
      if (j < 0) {
        addDamage(curItems, co);
        continue;
      }
      for (let g = last + 1; g < j; g++) addDamage(prevItems, IS * g);
      last = j;
    }
    for (let g = last + 1; g < prevCount; g++) addDamage(prevItems, IS * g);
  }

  function drawFrame(heap, start, count) {
    const p0 = PERF ? now() : 0;
    missing = 0;
    if (cur.length < count) {
      cur = grow(cur, count);
      curBits = new Int32Array(cur.buffer);
    }
    cur.set(heap.subarray(start, start + count));
    let n = cutItems(cur, curBits, count, curItems);
    while (n < 0) {
      curItems = grow(curItems, curItems.length * 2);
      n = cutItems(cur, curBits, count, curItems);
    }
    const W = canvas.width, H = canvas.height;
    nRects = 0;
    let full = fullRedraw || prevCount < 0;
    if (!full) diffItems(n);
    let damaged = 0;
    for (let k = 0; k < nRects; k++) {
      rx0[k] = Math.max(0, Math.floor(rx0[k]));
      ry0[k] = Math.max(0, Math.floor(ry0[k]));
      rx1[k] = Math.min(W, Math.ceil(rx1[k]));
      ry1[k] = Math.min(H, Math.ceil(ry1[k]));
      if (rx1[k] > rx0[k] && ry1[k] > ry0[k]) damaged += rArea(k);
    }
    if (!full && damaged > 0.7 * W * H) full = true;
    fullRedraw = false;
    const p1 = PERF ? now() : 0;
    if (full) {
      identity();
      setAlpha(1);
      setFill('#000');
      ctx.fillRect(0, 0, W, H);
      replay(cur, 0, count);
    } else if (damaged > 0) {
      ctx.save();
      identity();
      setAlpha(1);
      ctx.beginPath();
      for (let r = 0; r < nRects; r++) {
        if (rx1[r] > rx0[r] && ry1[r] > ry0[r]) ctx.rect(rx0[r], ry0[r], rx1[r] - rx0[r], ry1[r] - ry0[r]);
      }
      ctx.clip();
      setFill('#000');
      ctx.fill();
      for (let k = 0; k < n; k++) {
        const o = IS * k;
        const ix0 = curItems[o + 2], iy0 = curItems[o + 3], ix1 = curItems[o + 4], iy1 = curItems[o + 5];
        for (let r = 0; r < nRects; r++) {
          if (ix0 < rx1[r] && ix1 > rx0[r] && iy0 < ry1[r] && iy1 > ry0[r]) {
            replay(cur, curItems[o], curItems[o + 1]);
            break;
          }
        }
      }
      ctx.restore();
      forgetState();
    }
    if (PERF) {
      pf.drawStart = p0;
      pf.cut += p1 - p0;
      pf.replay += now() - p1;
      pf.damage = full ? 1 : damaged / (W * H);
      pf.full = full ? 1 : 0;
      pf.items = n;
    }
    if (missing) fullRedraw = true; // pictures still decoding: draw everything once they are in
    const f = prev, b = prevBits, it = prevItems; // swapped without making arrays
    prev = cur; cur = f;
    prevBits = curBits; curBits = b;
    prevItems = curItems; curItems = it;
    prevCount = n;
  }

  // Bitmaps not drawn for a while go back to the pool (pictures) or away (texts).
  function sweep() {
    for (const e of pictures.values()) {
      if (e.raster && frameNo - e.used > 600) {
        release(e.raster);
        if (e.tints) for (const c of e.tints.values()) release(c);
        e.raster = null;
        e.tints = null;
      }
    }
    if (textEntries > 64) {
      for (let id = 0; id < textById.length; id++) {
        const list = textById[id];
        if (!list) continue;
        for (let k = list.length - 1; k >= 0; k--) {
          if (frameNo - list[k].used > 30) {
            if (list[k].canvas) release(list[k].canvas);
            list[k].dead = true;
            list.splice(k, 1);
            textEntries--;
          }
        }
      }
    }
    if (canvasPool.length > 48) canvasPool.length = 48;
  }

  // Decodes every other picture in the background, a few at a time, so that screens that open
  // later find theirs ready.
  function warmUp() {
    const queue = [];
    for (const name of Object.keys(library.pictures || {})) {
      const e = pictureEntry(name);
      if (e && !e.img) queue.push(e);
    }
    const next = () => {
      while (decoding.size < 4 && queue.length) decode(queue.shift());
      if (queue.length) setTimeout(next, 30);
    };
    next();
  }

  // ---------------------------------------------------------------- canvas size and taps

  function sizeCanvas() {
    const ratio = window.devicePixelRatio || 1;
    const cw = window.innerWidth, ch = window.innerHeight;
    const w = Math.max(1, Math.round(cw * ratio)), h = Math.max(1, Math.round(ch * ratio));
    canvas.style.width = cw + 'px';
    canvas.style.height = ch + 'px';
    if (canvas.width !== w || canvas.height !== h) {
      canvas.width = w;
      canvas.height = h;
      forgetState(); // a resized canvas starts from the default state
      fullRedraw = true;
      if (started) M._slots_resize(w, h);
      placeWebView();
    }
  }

  function toCanvas(clientX, clientY) {
    const r = canvas.getBoundingClientRect();
    return [((clientX - r.left) * canvas.width) / r.width, ((clientY - r.top) * canvas.height) / r.height];
  }

  let down = null;
  let gestured = false;

  function onPointerDown(e) {
    if (!e.isPrimary) return;
    down = { id: e.pointerId, x: e.clientX, y: e.clientY };
  }

  function onPointerUp(e) {
    if (!down || down.id !== e.pointerId) return;
    const moved = Math.hypot(e.clientX - down.x, e.clientY - down.y);
    down = null;
    firstGesture();
    if (moved > 30 || !started) return;
    const [x, y] = toCanvas(e.clientX, e.clientY);
    M._slots_tap(x, y);
  }

  // What a browser allows only inside a gesture: sound, full screen, the back-key guard, and
  // the notification permission.
  function firstGesture() {
    SlotsSounds.unlock();
    if (gestured) return;
    gestured = true;
    pushBackGuard();
    if (wantFullScreen) enterFullScreen();
    if (wantNotifications && 'Notification' in window && Notification.permission === 'default') {
      try {
        const p = Notification.requestPermission();
        if (p && p.catch) p.catch(() => {});
      } catch (err) { /* old callback form */ }
    }
    acquireWakeLock();
  }

  // ---------------------------------------------------------------- full screen, keys, lifecycle

  let wantFullScreen = false;

  function standalone() {
    return window.matchMedia && window.matchMedia('(display-mode: standalone), (display-mode: fullscreen)').matches;
  }

  function enterFullScreen() {
    const el = document.documentElement;
    if (standalone() || document.fullscreenElement || !document.fullscreenEnabled || !el.requestFullscreen) return;
    el.requestFullscreen({ navigationUI: 'hide' }).then(() => {
      if (screen.orientation && screen.orientation.lock) screen.orientation.lock('portrait').catch(() => {});
    }, () => {});
  }

  function setFullScreen(on) {
    wantFullScreen = !!on;
    if (!on && document.fullscreenElement && document.exitFullscreen) document.exitFullscreen().catch(() => {});
    else if (on && gestured) enterFullScreen();
  }

  // Android's back button walks the history: one entry of ours stands in front of the page, and
  // each press that the game keeps is given a new one.
  let guarded = false;
  function pushBackGuard() {
    if (guarded) return;
    try {
      history.pushState({ slotsBack: true }, '');
      guarded = true;
    } catch (e) { /* sandboxed */ }
  }

  function backKey() {
    if (!started || dialogOpen() || SlotsAds.isOpen()) return true;
    return M._slots_back_key() !== 0;
  }

  window.addEventListener('popstate', () => {
    if (!guarded) return;
    guarded = false;
    if (backKey()) pushBackGuard();
    else history.back();
  });

  window.addEventListener('keydown', (e) => {
    if (e.key !== 'Escape' && e.key !== 'GoBack' && e.key !== 'BrowserBack') return;
    if (dialogOpen()) return; // the dialog takes its own Escape
    if (backKey()) e.preventDefault();
  });

  let wantAwake = false, wakeLock = null;
  function acquireWakeLock() {
    if (!wantAwake || wakeLock || !navigator.wakeLock || document.visibilityState !== 'visible') return;
    navigator.wakeLock.request('screen').then((l) => {
      wakeLock = l;
      l.addEventListener('release', () => { if (wakeLock === l) wakeLock = null; });
      if (!wantAwake) l.release().catch(() => {});
    }, () => {});
  }
  function keepAwake(on) {
    wantAwake = !!on;
    if (on) acquireWakeLock();
    else if (wakeLock) {
      wakeLock.release().catch(() => {});
      wakeLock = null;
    }
  }

  document.addEventListener('visibilitychange', () => {
    if (!started) return;
    const visible = document.visibilityState === 'visible';
    if (visible) {
      lastT = 0;
      SlotsSounds.resume();
      acquireWakeLock(); // the browser drops it whenever the page is hidden
    }
    M._slots_lifecycle(visible ? 1 : 0);
  });

  function exitApp() {
    try { window.close(); } catch (e) { /* not ours to close */ }
    setTimeout(() => {
      if (window.closed) return;
      document.getElementById('bye').hidden = false;
    }, 300);
  }

  // ---------------------------------------------------------------- dialogs

  const dialog = document.getElementById('dialog');
  const dialogQueue = [];
  let dialogId = 0;

  const dialogOpen = () => dialogId !== 0;

  function dialogsAvailable() {
    return typeof HTMLDialogElement === 'function' && typeof dialog.showModal === 'function';
  }

  function answerDialog(label) {
    const id = dialogId;
    dialogId = 0;
    if (dialog.open) dialog.close();
    if (id) withString(label, (p) => M._slots_dialog_answered(id, p));
    if (dialogQueue.length) openDialog(...dialogQueue.shift());
  }

  function openDialog(id, req) {
    dialogId = id;
    dialog.querySelector('h2').textContent = req.title || '';
    dialog.querySelector('p').textContent = req.message || '';
    const row = dialog.querySelector('.buttons');
    row.textContent = '';
    for (const label of req.buttons || []) {
      const b = document.createElement('button');
      b.type = 'button';
      b.textContent = label;
      b.addEventListener('click', () => answerDialog(label));
      row.appendChild(b);
    }
    dialog.showModal();
  }

  dialog.addEventListener('cancel', (e) => {
    e.preventDefault();
    answerDialog('');
  });

  function showDialog(id, json) {
    const req = JSON.parse(json);
    if (dialogOpen()) dialogQueue.push([id, req]);
    else openDialog(id, req);
  }

  // ---------------------------------------------------------------- notifications

  let wantNotifications = false;
  const reminders = new Map(); // id -> {timeout, interval}

  function notificationsAvailable() {
    return 'Notification' in window && window.isSecureContext && Notification.permission !== 'denied';
  }

  function registerNotifications() {
    wantNotifications = true;
    if (gestured) firstGesture();
  }

  function showNotification(req) {
    if (!('Notification' in window) || Notification.permission !== 'granted') return;
    const opts = { body: req.body, tag: 'slots-' + req.id, icon: 'icons/icon-192.png' };
    // Android's Chrome shows notifications only through the service worker.
    const viaWorker = navigator.serviceWorker && navigator.serviceWorker.controller
      ? navigator.serviceWorker.ready.then((reg) => reg.showNotification(req.title, opts))
      : Promise.reject(new Error('no worker'));
    viaWorker.catch(() => {
      try {
        const n = new Notification(req.title, opts);
        n.onclick = () => {
          window.focus();
          n.close();
          if (started) M._slots_notification(1);
        };
      } catch (e) { /* not allowed here */ }
    });
  }

  function scheduleNotification(json) {
    const req = JSON.parse(json);
    cancelNotification(req.id);
    const fire = () => {
      // While the game is in front, the arrival is the game's to show; otherwise the system's.
      if (document.visibilityState === 'visible') {
        if (started) M._slots_notification(0);
      } else {
        showNotification(req);
      }
    };
    const r = {};
    const delay = Math.max(0, Math.min(req.firstDueWallMs - Date.now(), 2147483647));
    r.timeout = setTimeout(() => {
      fire();
      if (req.repeatIntervalMs > 0) r.interval = setInterval(fire, Math.min(req.repeatIntervalMs, 2147483647));
    }, delay);
    reminders.set(req.id, r);
  }

  function cancelNotification(id) {
    const r = reminders.get(id);
    if (r) {
      clearTimeout(r.timeout);
      clearInterval(r.interval);
      reminders.delete(id);
    }
  }

  function cancelAllNotifications() {
    for (const id of [...reminders.keys()]) cancelNotification(id);
  }

  if (navigator.serviceWorker) {
    navigator.serviceWorker.addEventListener('message', (e) => {
      if (e.data && e.data.type === 'slots-notification-click' && started) M._slots_notification(1);
    });
  }

  // ---------------------------------------------------------------- web view, HTTP, addresses

  let webView = null, webViewRect = null;

  function httpUrl(url) {
    try {
      const u = new URL(url, location.href);
      return u.protocol === 'http:' || u.protocol === 'https:' ? u : null;
    } catch (e) {
      return null;
    }
  }

  function placeWebView() {
    if (!webView) return;
    const r = canvas.getBoundingClientRect();
    const [x, y, w, h] = webViewRect;
    webView.style.left = r.left + x * r.width + 'px';
    webView.style.top = r.top + y * r.height + 'px';
    webView.style.width = w * r.width + 'px';
    webView.style.height = h * r.height + 'px';
  }

  function showWebView(url, x, y, w, h) {
    closeWebView();
    const u = httpUrl(url);
    if (!u) return;
    const f = document.createElement('iframe');
    f.className = 'webview';
    // Scripts run, but a page of our own origin gets an opaque one, so it cannot reach the game.
    f.setAttribute('sandbox', u.origin === location.origin ? 'allow-scripts' : 'allow-scripts allow-same-origin');
    f.referrerPolicy = 'no-referrer';
    f.src = u.href;
    webView = f;
    webViewRect = [x / canvas.width, y / canvas.height, w / canvas.width, h / canvas.height];
    placeWebView();
    document.body.appendChild(f);
  }

  function closeWebView() {
    if (webView) webView.remove();
    webView = null;
  }

  function postForm(id, url, fieldsJson) {
    const answered = (delivered) => M._slots_form_answered(id, delivered ? 1 : 0);
    const u = httpUrl(url);
    if (!u) return answered(false);
    const body = new URLSearchParams(JSON.parse(fieldsJson));
    // A form post is a simple request: it needs no preflight. Across origins its answer is
    // opaque: that it came is all the game learns.
    fetch(u.href, {
      method: 'POST',
      body,
      mode: u.origin === location.origin ? 'same-origin' : 'no-cors',
      credentials: 'omit',
      keepalive: true,
    }).then((r) => answered(r.type === 'opaque' || r.ok), () => answered(false));
  }

  function openUrl(url) {
    const u = httpUrl(url);
    if (u) window.open(u.href, '_blank', 'noopener,noreferrer');
  }

  // ---------------------------------------------------------------- store and device id

  function readStore(name) {
    try {
      return localStorage.getItem(STORE_PREFIX + name);
    } catch (e) {
      return null;
    }
  }

  function writeStore(name, data) {
    try {
      localStorage.setItem(STORE_PREFIX + name, data);
      return true;
    } catch (e) {
      return false;
    }
  }

  function setAsideStore(name) {
    try {
      const v = localStorage.getItem(STORE_PREFIX + name);
      if (v !== null) localStorage.setItem(STORE_PREFIX + name + '.unreadable', v);
    } catch (e) { /* nothing to keep */ }
  }

  let deviceId = null;
  function testDeviceId() {
    if (deviceId) return deviceId;
    try {
      deviceId = localStorage.getItem(DEVICE_ID_KEY);
    } catch (e) { /* private mode */ }
    if (!deviceId || !/^[0-9A-F]{32}$/.test(deviceId)) {
      const b = new Uint8Array(16);
      crypto.getRandomValues(b);
      deviceId = Array.from(b, (x) => x.toString(16).padStart(2, '0')).join('').toUpperCase();
      try {
        localStorage.setItem(DEVICE_ID_KEY, deviceId);
      } catch (e) { /* kept for this run only */ }
    }
    return deviceId;
  }

  // ---------------------------------------------------------------- ads

  const adNotices = [];
  function adNotice(notice) {
    adNotices.push(notice);
    if (started) withString(notice, (p) => M._slots_ad_notice(p));
  }

  let pictureUrls = new Map();
  function pictureUrl(id) {
    let u = pictureUrls.get(id);
    const info = library.pictures && library.pictures[id];
    if (!u && info) {
      u = URL.createObjectURL(new Blob([info.svg], { type: 'image/svg+xml' }));
      pictureUrls.set(id, u);
    }
    return u || null;
  }

  // ---------------------------------------------------------------- frame loop and statistics

  const STATS = 8192;
  const stats = { work: new Float64Array(STATS), gap: new Float64Array(STATS), n: 0 };
  let lastT = 0;
  let firstFrameAt = 0;
  let resolveReady;
  const ready = new Promise((r) => { resolveReady = r; });

  function frame(t) {
    requestAnimationFrame(frame);
    const dt = lastT ? Math.min(t - lastT, MAX_FRAME_MS) : 0;
    const gap = lastT ? t - lastT : 0;
    lastT = t;
    frameNo++;
    if (PERF) {
      for (const k in pf) pf[k] = 0;
      pf.what = [];
      inFrame = true;
    }
    const t0 = performance.now();
    M._slots_frame(dt);
    const t1 = performance.now();
    if (PERF && perfLog.length < 100000) {
      inFrame = false;
      perfLog.push([t1 - t0, (pf.drawStart || t1) - t0, pf.cut, pf.replay, pf.raster, pf.text, pf.tint, pf.damage, pf.items, pf.pic, pf.npic, pf.rect, pf.nrect, pf.txt, pf.ntxt, pf.full, pf.what.join('; ')]);
    }
    const k = stats.n++ % STATS;
    stats.work[k] = t1 - t0;
    stats.gap[k] = gap;
    if (!firstFrameAt && missing === 0) {
      firstFrameAt = t1;
      performance.mark('slots-first-frame');
      resolveReady(t1);
      afterFirstFrame();
    }
    if ((frameNo & 63) === 0) sweep();
  }

  function afterFirstFrame() {
    warmUp();
    const idle = window.requestIdleCallback || ((fn) => setTimeout(fn, 50));
    idle(() => SlotsSounds.prepare(library.sounds));
    if (navigator.storage && navigator.storage.persist) navigator.storage.persist().catch(() => {});
    if ('serviceWorker' in navigator && window.isSecureContext) {
      navigator.serviceWorker.register('sw.js').catch((e) => console.warn('service worker: ' + e));
    }
  }

  function fail(message) {
    const box = document.getElementById('failed');
    box.hidden = false;
    box.querySelector('p').textContent = message;
  }

  async function boot() {
    sizeCanvas();
    const lib = fetch('library.json').then((r) => {
      if (!r.ok) throw new Error('library.json: HTTP ' + r.status);
      return r.text();
    });
    const cfg = fetch('config.json').then((r) => (r.ok ? r.json() : {})).catch(() => ({}));
    const mod = createSlotsModule({
      print: (s) => console.log(s),
      printErr: (s) => (/^fatal/.test(s) ? console.error(s) : console.warn(s)),
    });
    const [text, config, m] = await Promise.all([lib, cfg, mod]);
    M = m;
    library = JSON.parse(text);
    SlotsAds.configure({
      notify: adNotice,
      pictureUrl,
      machines: Object.keys(library.pictures || {})
        .filter((k) => k.startsWith('icon_'))
        .map((k) => ({ icon: k, title: 'title_' + k.slice(5) })),
    });
    // The leaderboard is served beside the page unless the configuration says otherwise.
    const settings = Object.assign({ leaderboardBase: location.origin }, config);
    testDeviceId(); // made on the first start and kept
    const seed = crypto.getRandomValues(new Uint32Array(2));
    withString(text, (lp) => withString(JSON.stringify(settings), (cp) => {
      M._slots_start(lp, cp, seed[0] * 2097152 + (seed[1] & 0x1fffff));
    }));
    started = true;
    // The first frame waits for the pictures it shows, so that it is the whole splash screen.
    M._slots_frame(0);
    await Promise.race([Promise.all([...decoding]), new Promise((r) => setTimeout(r, 3000))]);
    requestAnimationFrame(frame);
  }

  window.addEventListener('resize', sizeCanvas);
  canvas.addEventListener('pointerdown', onPointerDown);
  canvas.addEventListener('pointerup', onPointerUp);
  canvas.addEventListener('pointercancel', () => { down = null; });
  // iOS resumes audio only inside touchend.
  canvas.addEventListener('touchend', () => SlotsSounds.unlock(), { passive: true });
  canvas.addEventListener('contextmenu', (e) => e.preventDefault());
  for (const b of document.querySelectorAll('.screen button')) b.addEventListener('click', () => location.reload());

  // For tests and the benchmark: the driver's commands and the frame statistics.
  window.slots = {
    ready,
    command: (line) => (started ? withString(line, (p) => readString(M._slots_command(p))) : '{"ok":false,"error":"not started"}'),
    firstFrameMs: () => firstFrameAt,
    stats: {
      reset() { stats.n = 0; },
      take() {
        const n = Math.min(stats.n, STATS);
        return { work: Array.from(stats.work.subarray(0, n)), gap: Array.from(stats.gap.subarray(0, n)) };
      },
    },
    audio: () => ({ state: SlotsSounds.state(), sounds: SlotsSounds.names() }),
    ad: () => SlotsAds.showing(),
    adNotices: () => adNotices.slice(),
    canvasSize: () => [canvas.width, canvas.height],
    // With ?perf in the address, where the drawing's time went: per frame [work, update, cut and
    // compare, replay, picture bitmaps, text layout and bitmaps, tints, damaged share of the
    // canvas, items, pictures ms, pictures, rectangles ms, rectangles, texts ms, texts, full
    // redraw, the bitmaps made in the frame]; and the time of the work done while idle.
    perf: () => perfLog.splice(0),
    idle: () => JSON.parse(JSON.stringify(idleStats)),
  };

  boot().catch((e) => {
    console.error('the game could not start: ' + (e && e.message ? e.message : e));
    fail('The game could not start. Check your connection and reload.');
  });

  return {
    defineString, defineStyle, resetStrings, drawFrame, preparePictures,
    deviceWidth: () => canvas.width,
    deviceHeight: () => canvas.height,
    setFullScreen,
    playSound: (ch, name) => SlotsSounds.play(ch, name),
    stopSound: (ch) => SlotsSounds.stop(ch),
    setVolume: (v) => SlotsSounds.setVolume(v),
    readStore, writeStore, setAsideStore,
    keepAwake, exitApp,
    dialogsAvailable, showDialog,
    notificationsAvailable, registerNotifications, scheduleNotification, cancelNotification, cancelAllNotifications,
    showWebView, closeWebView, postForm, openUrl,
    adsSupported: () => SlotsAds.supported(),
    adsInitialise: () => SlotsAds.initialise(),
    loadInterstitial: () => SlotsAds.loadInterstitial(),
    showInterstitial: () => SlotsAds.showInterstitial(),
    loadRewardedVideo: () => SlotsAds.loadVideo(),
    showRewardedVideo: () => SlotsAds.showVideo(),
    testDeviceId,
  };
})();
