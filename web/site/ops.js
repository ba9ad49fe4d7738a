// The drawing operations of a frame, as the game's canvas renderer lists them: a float array of
// records, each an opcode and then its operands. The names and operands are those of the C++
// enum CanvasRenderer::Op (canvas_renderer.h); a unit test holds the two together.
export const OPS = Object.freeze({
  TRANSFORM: { code: 1, operands: ['a', 'b', 'c', 'd', 'e', 'f', 'alpha'] },
  PICTURE: { code: 2, operands: ['pictureId', 'w', 'h', 'ox', 'oy', 'rasterScale', 'tintColor', 'tintAmount'] },
  RECT: { code: 3, operands: ['w', 'h', 'ox', 'oy', 'fill', 'stroke', 'strokeWidth', 'radius'] },
  TEXT: { code: 4, operands: ['textId', 'styleId', 'w', 'h', 'rasterScale'] },
  CLIP_BEGIN: { code: 5, operands: ['x', 'y', 'w', 'h'] },
  CLIP_END: { code: 6, operands: [] },
});

// The opcodes by name, for the switch statements that replay and cut the records.
export const TRANSFORM = OPS.TRANSFORM.code;
export const PICTURE = OPS.PICTURE.code;
export const RECT = OPS.RECT.code;
export const TEXT = OPS.TEXT.code;
export const CLIP_BEGIN = OPS.CLIP_BEGIN.code;
export const CLIP_END = OPS.CLIP_END.code;

// Record length (opcode and operands) by opcode; an unknown opcode counts as one.
const OP_LEN = [1];
for (const { code, operands } of Object.values(OPS)) OP_LEN[code] = 1 + operands.length;
export const opLength = (op) => OP_LEN[op] || 1;
