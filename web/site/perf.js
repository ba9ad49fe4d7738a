// Finer timers of the drawing (page address with ?perf): per frame, where the work went, and
// the time of the work done while the page is idle.
export const PERF = /[?&]perf\b/.test(location.search);
export const now = () => performance.now();
// The current frame's figures.
export const pf = { what: [], drawStart: 0, cut: 0, replay: 0, raster: 0, text: 0, tint: 0, damage: 0, full: 0, items: 0, pic: 0, npic: 0, rect: 0, nrect: 0, txt: 0, ntxt: 0, under: 0, kept: 0 };
export let inFrame = false; // bitmaps made inside a frame are named in its record
export const perfLog = [];
export const idleStats = {};

export function startFrame() {
  for (const k in pf) pf[k] = 0;
  pf.what = [];
  inFrame = true;
}

// The frame's record: [work, update, cut and compare, replay, picture bitmaps, text layout and
// bitmaps, tints, damaged share of the canvas, items, pictures ms, pictures, rectangles ms,
// rectangles, texts ms, texts, full redraw, the bitmaps made in the frame, underlays put back,
// underlays kept].
export function endFrame(t0, t1) {
  inFrame = false;
  if (perfLog.length >= 100000) return;
  perfLog.push([t1 - t0, (pf.drawStart || t1) - t0, pf.cut, pf.replay, pf.raster, pf.text, pf.tint, pf.damage, pf.items, pf.pic, pf.npic, pf.rect, pf.nrect, pf.txt, pf.ntxt, pf.full, pf.what.join('; '), pf.under, pf.kept]);
}
