// The drawing operations of a frame, as the game's canvas renderer lists them: a float array of
// records, each an opcode and then its operands. The same table as the C++ enum
// CanvasRenderer::Op (canvas_renderer.h), in the same shape: each opcode's comment names its
// operands, up to a ';'. A unit test holds the two together.
export const TRANSFORM = 1;   // a b c d e f alpha
export const PICTURE = 2;     // pictureId w h ox oy rasterScale tintColor tintAmount
export const RECT = 3;        // w h ox oy fill stroke strokeWidth radius; colours as 0xrrggbb, -1 none
export const TEXT = 4;        // textId styleId w h rasterScale
export const CLIP_BEGIN = 5;  // x y w h; fill the rectangle white and clip to it (current transform)
export const CLIP_END = 6;    // ; the clip of the matching CLIP_BEGIN ends

// Record length (the opcode and its operands) by opcode; an unknown opcode counts as one.
const OP_LEN = [1, 8, 9, 9, 6, 5, 1];
export const opLength = (op) => OP_LEN[op] || 1;
