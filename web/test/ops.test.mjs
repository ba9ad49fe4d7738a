// The drawing records between the game and the page: the opcode table of the page against the
// C++ renderer's enum, and the decoding of real recorded frames (frames.json, made by
// tools/web/record_frames.mjs) into records and items.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { TRANSFORM, PICTURE, RECT, TEXT, CLIP_BEGIN, CLIP_END, opLength } from '../site/ops.js';
import { cutItems, IS } from '../site/damage.js';
import { recordedFrames, frameRecords, recordedTextBox, frame } from './frames.mjs';

const repo = fileURLToPath(new URL('../..', import.meta.url));

// An opcode table as both sides write it: lines "name = code,  // operands; note" (C++: kName,
// JavaScript: export const NAME); names as NAME, operands up to the ';'.
function opTable(path, line) {
  const text = readFileSync(join(repo, path), 'utf8');
  const ops = {};
  for (const m of text.matchAll(line)) {
    const name = m[1].replace(/([a-z])([A-Z])/g, '$1_$2').toUpperCase();
    ops[name] = { code: Number(m[2]), operands: m[3].trim() ? m[3].trim().split(/\s+/) : [] };
  }
  return ops;
}
const cppOps = () => opTable('src/platform/web/canvas_renderer.h', /^\s*k(\w+) = (\d+),\s*\/\/\s*([^;\n]*)/gm);
const jsOps = () => opTable('web/site/ops.js', /^export const (\w+) = (\d+);\s*\/\/\s*([^;\n]*)/gm);

test('the page names the same opcodes, with the same operands, as the C++ renderer', () => {
  const page = jsOps(), cpp = cppOps();
  assert.deepEqual(page, cpp);
  assert.deepEqual(Object.keys(cpp), ['TRANSFORM', 'PICTURE', 'RECT', 'TEXT', 'CLIP_BEGIN', 'CLIP_END'], 'the enum was read');
  const exported = { TRANSFORM, PICTURE, RECT, TEXT, CLIP_BEGIN, CLIP_END };
  for (const [name, { code, operands }] of Object.entries(page)) {
    assert.equal(exported[name], code, name);
    assert.equal(opLength(code), 1 + operands.length, name + ': record length');
  }
  assert.equal(opLength(0), 1, 'an unknown opcode is skipped alone');
  assert.equal(opLength(99), 1);
});

test('recorded frames decode into whole records: known opcodes, balanced clips, every drawing after its transform', () => {
  for (const { scene, index, records } of recordedFrames()) {
    const where = scene + ' frame ' + index;
    const counts = {};
    let i = 0, depth = 0;
    let afterTransform = false;
    while (i < records.length) {
      const op = records[i];
      assert.ok(op >= TRANSFORM && op <= CLIP_END && Number.isInteger(op), where + ': opcode ' + op + ' at ' + i);
      counts[op] = (counts[op] || 0) + 1;
      if (op === TRANSFORM) afterTransform = true;
      else if (op === CLIP_END) {
        depth--;
        assert.ok(depth >= 0, where + ': a clip ends that did not begin, at ' + i);
      } else {
        assert.ok(afterTransform, where + ': a drawing with no transform before it, at ' + i);
        if (op === CLIP_BEGIN) depth++;
        afterTransform = false;
      }
      i += opLength(op);
    }
    assert.equal(i, records.length, where + ': the last record ends the frame');
    assert.equal(depth, 0, where + ': every clip ends');
    for (const op of [TRANSFORM, PICTURE, TEXT]) assert.ok(counts[op] > 0, where + ': has opcode ' + op);
    if (scene === 'spinning') assert.ok(counts[CLIP_BEGIN] > 0, where + ': the reels are drawn in windows');
  }
});

test('recorded frames cut into items that follow one another to the end, each from its transform', () => {
  for (const { scene, index, records, texts } of recordedFrames()) {
    const where = scene + ' frame ' + index;
    const { f, bits } = frameRecords(records);
    const items = new Float64Array(IS * 4096);
    const n = cutItems(f, bits, f.length, items, recordedTextBox(texts));
    assert.ok(n > 0, where);
    let end = 0;
    for (let k = 0; k < n; k++) {
      const o = IS * k;
      assert.equal(items[o], end, where + ': item ' + k + ' starts where the last ended');
      assert.equal(f[items[o]], TRANSFORM, where + ': item ' + k + ' starts with its transform');
      assert.ok(items[o + 1] > items[o], where + ': item ' + k + ' is not empty');
      for (let c = 2; c < 6; c++) assert.ok(Number.isFinite(items[o + c]), where + ': item ' + k + ' has bounds');
      assert.ok(items[o + 4] >= items[o + 2] && items[o + 5] >= items[o + 3], where + ': item ' + k + ' bounds ordered');
      assert.ok(Number.isInteger(items[o + 6]) && items[o + 6] >= 0 && items[o + 6] < 2 ** 30, where + ': small hash');
      end = items[o + 1];
    }
    assert.equal(end, f.length, where + ': the items cover the frame');
  }
});

test('the too-short item array is reported, not overrun', () => {
  const { f, bits } = frame([{ picture: [1, 10, 10, 0, 0] }, { picture: [1, 10, 10, 0, 0] }]);
  const items = new Float64Array(IS);
  assert.equal(cutItems(f, bits, f.length, items, () => null), -1);
});

// An item's bounds on the canvas: its local box under its transform, two pixels wider each side.
const turned = (cx, cy, r) => [cx - r - 2, cy - r - 2, cx + r + 2, cy + r + 2];
test('item bounds on the canvas', () => {
  const box = { x: -1, y: -2, w: 30, h: 10 };
  const cases = [
    { name: 'picture, scaled and moved', item: { t: [2, 0, 0, 3, 10, 20], picture: [1, 50, 40, 5, 4] }, bounds: [-2, 6, 102, 130] },
    // Turned: the square round the circle it turns in (centre 90, 105; radius half its diagonal).
    { name: 'picture, a quarter turn', item: { t: [0, 1, -1, 0, 100, 100], picture: [1, 10, 20, 0, 0] }, bounds: turned(90, 105, Math.hypot(10, 20) / 2) },
    { name: 'rectangle with its stroke outside', item: { rect: [10, 10, 0, 0, -1, 0xff, 4, 0] }, bounds: [-4, -4, 14, 14] },
    { name: 'rectangle, no stroke: the width is not counted', item: { rect: [10, 10, 0, 0, 0xff, -1, 4, 0] }, bounds: [-2, -2, 12, 12] },
    { name: 'text: its drawn box', item: { t: [1, 0, 0, 1, 100, 0], text: [3, 1, 20, 8, 1] }, textBox: box, bounds: [97, -4, 131, 10] },
    { name: 'text that draws nothing: a point', item: { t: [1, 0, 0, 1, 50, 60], text: [3, 1, 20, 8, 1] }, textBox: null, bounds: [48, 58, 52, 62] },
    {
      name: 'reel window: its rectangle, the pictures inside it counted with it',
      item: { t: [1, 0, 0, 1, 0, 0], clip: [10, 20, 100, 50], inside: [{ picture: [1, 500, 500, 0, 0] }, { clip: [0, 0, 5, 5], inside: [] }] },
      bounds: [8, 18, 112, 72],
    },
  ];
  for (const c of cases) {
    const { f, bits } = frame([c.item, { picture: [1, 1, 1, 0, 0] }]);
    const items = new Float64Array(IS * 8);
    const n = cutItems(f, bits, f.length, items, () => c.textBox);
    assert.equal(n, 2, c.name + ': the item and the one after it');
    assert.deepEqual(Array.from(items.subarray(2, 6)), c.bounds, c.name);
    assert.equal(f[items[IS]], TRANSFORM, c.name + ': the next item starts after the whole item');
  }
});
