// The strings the game numbered (texts, picture ids, style keys) and the text fields: their
// layout, and their drawing, straight onto the canvas or from a bitmap once they hold still.
import { bake, bucket, idleRoom, idleSoon, MAX_SIDE, release, render } from './bitmaps.js';
import { ctx, identity, itemTransform, setFill, setFont, ta, td, te, textAlignment, tf, unrotated } from './canvas.js';
import { frameNo } from './game.js';
import { PERF, inFrame, now, pf } from './perf.js';

export let strings = []; // id -> text, picture id or style key, as the game numbered them
let styles = [];         // id -> {font, color, align, size, bold, family}
let textById = [];       // string id -> [text entries]
let textEntries = 0;

export function defineString(id, s) { strings[id] = s; }

export function defineStyle(id, key) {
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

export function resetTexts() {
  strings = [];
  styles = [];
  textById = [];
}

export const styleFont = (id) => (styles[id] || {}).font;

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

function paintText(g, t) {
  const st = t.st;
  if (g !== ctx) {
    g.font = st.font;
    g.fillStyle = st.color;
    g.textAlign = 'left';
    g.textBaseline = 'middle';
  } else {
    setFont(st.font);
    setFill(st.color);
    textAlignment();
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
  setFont(t.pxFont);
  setFill(st.color);
  textAlignment();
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

// The text field of this string, style and box, laid out once and kept while it is shown.
export function textEntry(id, styleId, bw, bh, scale) {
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

export function drawText(id, styleId, bw, bh, scale) {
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

// Texts not drawn for a while are forgotten, with their bitmaps.
export function sweepTexts() {
  if (textEntries <= 64) return;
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
