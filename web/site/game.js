// The running game as the page's modules share it: its module (null until it is loaded), the
// artwork library, whether it has started, the frame count; and strings into and out of wasm.
export const game = { M: null, library: null, started: false, frameNo: 0 };

const encoder = new TextEncoder();
const decoder = new TextDecoder();

export function withString(s, fn) {
  const M = game.M;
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

export function readString(p) {
  const heap = game.M.HEAPU8;
  let end = p;
  while (heap[end]) end++;
  return decoder.decode(heap.subarray(p, end));
}
