// The damage between two frames: what the page redraws must cover every item that changed,
// came or went, and stay off what did not; on small built frames and on recorded ones.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import * as damage from '../site/damage.js';

const { IS, MAX_RECTS } = damage;
import { frame, frameRecords, recordedFrames, recordedTextBox } from './frames.mjs';

const noText = () => null;

// The damage of going from frame a to frame b (each {f, bits}): n items of b and the damaged
// rectangles as boxes [x0, y0, x1, y1].
function between(a, b, textBox = noText) {
  damage.swapFrames(damage.loadFrame(a.f, 0, a.f.length, textBox));
  const n = damage.loadFrame(b.f, 0, b.f.length, textBox);
  damage.diffFrames(n);
  return { n, rects: rects() };
}

function rects() {
  const { rx0, ry0, rx1, ry1 } = damage;
  const out = [];
  for (let k = 0; k < damage.nRects; k++) out.push([rx0[k], ry0[k], rx1[k], ry1[k]]);
  return out;
}

const inside = (box, r) => box[0] >= r[0] && box[1] >= r[1] && box[2] <= r[2] && box[3] <= r[3];
const meets = (box, r) => box[0] < r[2] && box[2] > r[0] && box[1] < r[3] && box[3] > r[1];
// A picture of w x h at (x, y), and its bounds with the two pixels' margin.
const pic = (x, y, w = 40, h = 40, more = {}) => ({ t: [1, 0, 0, 1, x, y], picture: [1, w, h, 0, 0], ...more });
const box = (x, y, w = 40, h = 40) => [x - 2, y - 2, x + w + 2, y + h + 2];

test('damage between two frames covers what changed and stays off the rest', () => {
  const A = pic(0, 0), B = pic(500, 0), C = pic(0, 500), D = pic(500, 500);
  const cases = [
    { name: 'the same frame', from: [A, B, C], to: [A, B, C], covered: [], untouched: [box(0, 0), box(500, 0), box(0, 500)] },
    { name: 'an item moved', from: [A, B, C], to: [A, pic(510, 0), C], covered: [box(500, 0), box(510, 0)], untouched: [box(0, 0), box(0, 500)] },
    { name: 'an item faded', from: [A, B, C], to: [A, { ...B, alpha: 0.5 }, C], covered: [box(500, 0)], untouched: [box(0, 0), box(0, 500)] },
    { name: 'an item came in the middle', from: [A, C], to: [A, B, C], covered: [box(500, 0)], untouched: [box(0, 0), box(0, 500)] },
    { name: 'an item came at the end', from: [A, B], to: [A, B, D], covered: [box(500, 500)], untouched: [box(0, 0), box(500, 0)] },
    { name: 'an item went', from: [A, B, C], to: [A, C], covered: [box(500, 0)], untouched: [box(0, 0), box(0, 500)] },
    { name: 'the first item went', from: [A, B, C], to: [B, C], covered: [box(0, 0)], untouched: [box(500, 0), box(0, 500)] },
    // Drawn in the other order, the overlap shows the other item on top.
    { name: 'two overlapping items swapped', from: [A, pic(20, 20), D], to: [pic(20, 20), A, D], covered: [box(0, 0)], untouched: [box(500, 500)] },
    { name: 'a repeated item: a second copy came', from: [A, B], to: [A, B, A], covered: [box(0, 0)], untouched: [box(500, 0)] },
    { name: 'a repeated item: the second copy went', from: [A, B, A], to: [A, B], covered: [box(0, 0)], untouched: [box(500, 0)] },
    {
      name: 'a reel window whose strip moved',
      from: [A, { clip: [0, 0, 100, 100], t: [1, 0, 0, 1, 500, 500], inside: [pic(500, 500)] }],
      to: [A, { clip: [0, 0, 100, 100], t: [1, 0, 0, 1, 500, 500], inside: [pic(500, 520)] }],
      covered: [[498, 498, 602, 602]],
      untouched: [box(0, 0)],
    },
  ];
  for (const c of cases) {
    const { rects } = between(frame(c.from), frame(c.to));
    for (const b of c.covered) assert.ok(rects.some((r) => inside(b, r)), c.name + ': ' + b + ' redrawn in ' + JSON.stringify(rects));
    for (const b of c.untouched) assert.ok(!rects.some((r) => meets(b, r)), c.name + ': ' + b + ' left alone, not in ' + JSON.stringify(rects));
    if (!c.covered.length) assert.deepEqual(rects, [], c.name);
  }
});

test('a text is matched by its records; its box comes from the layout', () => {
  const text = { t: [1, 0, 0, 1, 100, 100], text: [7, 1, 50, 20, 1] };
  const layout = () => ({ x: -10, y: -5, w: 70, h: 30 });
  const changed = { ...text, text: [8, 1, 50, 20, 1] };
  const { rects } = between(frame([text]), frame([changed]), layout);
  assert.deepEqual(rects, [[88, 93, 162, 127]]);
});

test('damage rectangles: near ones merge, far ones stay apart, never more than the most', () => {
  const add = (b) => damage.addDamage([0, 0, ...b], 0);
  const cases = [
    { name: 'one', boxes: [[0, 0, 10, 10]], expect: [[0, 0, 10, 10]] },
    { name: 'overlapping: their union', boxes: [[0, 0, 10, 10], [5, 0, 15, 10]], expect: [[0, 0, 15, 10]] },
    { name: 'far apart: both', boxes: [[0, 0, 10, 10], [100, 100, 110, 110]], expect: [[0, 0, 10, 10], [100, 100, 110, 110]] },
    { name: 'empty: none', boxes: [[5, 5, 5, 9], [0, 0, -1, 3]], expect: [] },
    {
      name: 'a union that reaches a third merges it too',
      boxes: [[0, 0, 10, 10], [20, 0, 30, 10], [10, 0, 20, 10]],
      expect: [[0, 0, 30, 10]],
    },
  ];
  for (const c of cases) {
    damage.clearDamage();
    for (const b of c.boxes) add(b);
    const sort = (xs) => [...xs].sort((p, q) => p[0] - q[0] || p[1] - q[1]);
    assert.deepEqual(sort(rects()), sort(c.expect), c.name);
  }

  damage.clearDamage();
  const many = [];
  for (let k = 0; k < 20; k++) many.push([(k % 5) * 300, Math.floor(k / 5) * 300, (k % 5) * 300 + 20, Math.floor(k / 5) * 300 + 20]);
  for (const b of many) add(b);
  assert.ok(damage.nRects <= MAX_RECTS, 'at most ' + MAX_RECTS + ' rectangles, not ' + damage.nRects);
  const merged = rects();
  for (const b of many) assert.ok(merged.some((q) => inside(b, q)), b + ' still covered');
});

test('damage rectangles round out to whole pixels inside the canvas', () => {
  damage.clearDamage();
  damage.addDamage([0, 0, -5.5, 10.2, 20.1, 30.7], 0);
  damage.addDamage([0, 0, 90.5, 90.5, 120, 140], 0);
  const area = damage.clampDamage(100, 100);
  const sort = (xs) => [...xs].sort((p, q) => p[0] - q[0]);
  assert.deepEqual(sort(rects()), [[0, 10, 21, 31], [90, 90, 100, 100]]);
  assert.equal(area, 21 * 21 + 10 * 10);
  assert.ok(damage.damaged(95, 95, 96, 96) && !damage.damaged(50, 50, 60, 60));
});

// Items of one frame that the other has nowhere (by their records).
function unmatched(from, to) {
  const key = (x, k) => Array.from(x.bits.subarray(x.items[IS * k], x.items[IS * k + 1])).join(',');
  const keys = new Set();
  for (let k = 0; k < to.n; k++) keys.add(key(to, k));
  const out = [];
  for (let k = 0; k < from.n; k++) {
    if (!keys.has(key(from, k))) out.push(Array.from(from.items.subarray(IS * k + 2, IS * k + 6)));
  }
  return out;
}

test('recorded frames: a frame against itself is undamaged; between frames every changed item is redrawn', () => {
  const frames = recordedFrames();
  for (const { scene, index, records, texts } of frames) {
    const same = frameRecords(records);
    assert.deepEqual(between(same, frameRecords(records), recordedTextBox(texts)).rects, [], scene + ' frame ' + index);
  }
  let damagedSomewhere = false;
  for (let k = 1; k < frames.length; k++) {
    const a = frames[k - 1], b = frames[k];
    if (a.scene !== b.scene) continue;
    const where = b.scene + ' frame ' + b.index;
    // One text layout serves both: the boxes of a text are the same in either frame.
    const textBox = recordedTextBox({ ...a.texts, ...b.texts });
    const A = frameRecords(a.records), B = frameRecords(b.records);
    const cut = (x) => {
      const items = new Float64Array(IS * 4096);
      return { bits: x.bits, items, n: damage.cutItems(x.f, x.bits, x.f.length, items, textBox) };
    };
    const before = cut(A), after = cut(B);
    const { n, rects: drawn } = between(A, B, textBox);
    assert.equal(n, after.n);
    for (const bx of [...unmatched(before, after), ...unmatched(after, before)]) {
      assert.ok(drawn.some((r) => inside(bx, r)), where + ': changed item ' + bx + ' redrawn');
    }
    if (drawn.length) damagedSomewhere = true;
  }
  assert.ok(damagedSomewhere, 'the recorded frames show something moving');
});
