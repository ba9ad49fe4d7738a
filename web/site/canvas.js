// The page's canvas and its 2D context, with what the context holds now, so that a state it
// already has is not set again (every call into the canvas costs).
export const canvas = document.getElementById('stage');
// Desynchronized: a frame that changes a few small parts of the canvas reaches the screen without
// a main-thread commit of the whole page (which costs a phone-size canvas more than drawing
// those parts); every frame is still drawn whole within one task.
export const ctx = canvas.getContext('2d', { alpha: false, desynchronized: true });

const colorCss = new Map();
export function css(c) {
  let s = colorCss.get(c);
  if (!s) {
    s = '#' + (c | 0).toString(16).padStart(6, '0');
    colorCss.set(c, s);
  }
  return s;
}

// The transform of the item being drawn (every item sets its own).
export let ta = 1, tb = 0, tc = 0, td = 1, te = 0, tf = 0;

// Whether the context's transform is the item's or the identity, its alpha, fill and font, and
// whether its text alignment is set. All forgotten on each restore.
let hasItemT = false, hasIdentity = false, textReady = false;
export let curAlpha = NaN;
let curFill = null, textFont = null;

// The item's transform from the record at f[i] (a b c d e f alpha).
export function setItem(f, i) {
  if (ta !== f[i + 1] || tb !== f[i + 2] || tc !== f[i + 3] || td !== f[i + 4] || te !== f[i + 5] || tf !== f[i + 6]) {
    ta = f[i + 1]; tb = f[i + 2]; tc = f[i + 3]; td = f[i + 4]; te = f[i + 5]; tf = f[i + 6];
    hasItemT = false;
  }
  setAlpha(f[i + 7]);
}

export function itemTransform() {
  if (hasItemT) return;
  ctx.setTransform(ta, tb, tc, td, te, tf);
  hasItemT = true;
  hasIdentity = false;
}
// Whether the item's transform only scales (by positive factors) and moves, so that it can be
// drawn in canvas pixels under the identity instead of setting its transform.
export const unrotated = () => tb === 0 && tc === 0 && ta > 0 && td > 0;
export function identity() {
  if (hasIdentity) return;
  ctx.setTransform(1, 0, 0, 1, 0, 0);
  hasIdentity = true;
  hasItemT = false;
}
export function setAlpha(a) {
  if (a !== curAlpha) {
    ctx.globalAlpha = a;
    curAlpha = a;
  }
}
export function setFill(c) {
  if (c !== curFill) {
    ctx.fillStyle = c;
    curFill = c;
  }
}
export function setFont(font) {
  if (textFont !== font) {
    ctx.font = font;
    textFont = font;
  }
}
// Texts are laid out from their left edge, around the middle of each line.
export function textAlignment() {
  if (textReady) return;
  ctx.textAlign = 'left';
  ctx.textBaseline = 'middle';
  textReady = true;
}
export function forgetState() {
  hasItemT = hasIdentity = textReady = false;
  curAlpha = NaN;
  curFill = null;
  textFont = null;
}
