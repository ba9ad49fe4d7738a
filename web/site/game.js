// The running game as the page's modules share it: its module (null until it is loaded), the
// artwork library, whether it has started, the frame count; and strings into and out of wasm.
// The others read these; only host.js (and the frame loop, for the count) set them.
export let M = null;       // the game's module
export let library = null; // the artwork library (pictures and sounds are read here)
export let started = false;
export let frameNo = 0;

export function loaded(module, artwork) {
  M = module;
  library = artwork;
}
export function markStarted() { started = true; }
export function nextFrame() { frameNo++; }

const encoder = new TextEncoder();
const decoder = new TextDecoder();

export function withString(s, fn) {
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
  const heap = M.HEAPU8;
  let end = p;
  while (heap[end]) end++;
  return decoder.decode(heap.subarray(p, end));
}
