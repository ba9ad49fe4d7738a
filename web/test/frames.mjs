// Frames for the renderer's unit tests: the recorded ones of frames.json, and small ones built
// from a list of items.
import { readFileSync } from 'node:fs';
import { CLIP_BEGIN, CLIP_END, PICTURE, RECT, TEXT, TRANSFORM } from '../site/ops.js';

const recorded = JSON.parse(readFileSync(new URL('./frames.json', import.meta.url), 'utf8'));

export const recordedCanvas = recorded.canvas;

// Every recorded frame: {scene, index, records, texts}, in order within each scene.
export function recordedFrames() {
  const out = [];
  for (const [scene, frames] of Object.entries(recorded)) {
    if (scene === 'canvas') continue;
    frames.forEach((f, index) => out.push({ scene, index, records: f.records, texts: f.texts }));
  }
  return out;
}

// The records as the page holds them: floats, and the same memory read as integers.
export function frameRecords(records) {
  const f = Float32Array.from(records);
  return { f, bits: new Int32Array(f.buffer) };
}

// The text boxes the page laid out when the frame was recorded.
export function recordedTextBox(texts) {
  return (id, style, w, h) => {
    const b = texts[[id, style, w, h].join(',')];
    return b ? { x: b[0], y: b[1], w: b[2], h: b[3] } : null;
  };
}

// A frame from items, each {t: [a b c d e f] (identity if left out), alpha (1), and one of
// picture: [pictureId w h ox oy] (scale 1, no tint), rect: [8 operands], text: [5 operands],
// clip: [x y w h] with inside: [items]}.
export function frame(items) {
  const out = [];
  const put = (item) => {
    out.push(TRANSFORM, ...(item.t || [1, 0, 0, 1, 0, 0]), item.alpha ?? 1);
    if (item.picture) out.push(PICTURE, ...item.picture, 1, 0, 0);
    else if (item.rect) out.push(RECT, ...item.rect);
    else if (item.text) out.push(TEXT, ...item.text);
    else if (item.clip) {
      out.push(CLIP_BEGIN, ...item.clip);
      item.inside.forEach(put);
      out.push(CLIP_END);
    } else throw new Error('an item draws something');
  };
  items.forEach(put);
  return frameRecords(out);
}
