// The frame loop: one frame of the game per animation frame, the statistics of the frame times
// that the tests and the benchmark read, and the start-up work that waits for the first frame.
/* global SlotsSounds */
import { warmUp } from './bitmaps.js';
import { M, frameNo, library, nextFrame } from './game.js';
import { PERF, endFrame, startFrame } from './perf.js';
import { missing, sweep } from './renderer.js';

const MAX_FRAME_MS = 250; // a longer gap (a hidden page, a stall) advances the game this much

export const STATS = 8192;
export const stats = { work: new Float64Array(STATS), gap: new Float64Array(STATS), n: 0 };
let lastT = 0;
export let firstFrameAt = 0;
let resolveReady;
export const ready = new Promise((r) => { resolveReady = r; });

function frame(t) {
  requestAnimationFrame(frame);
  const dt = lastT ? Math.min(t - lastT, MAX_FRAME_MS) : 0;
  const gap = lastT ? t - lastT : 0;
  lastT = t;
  nextFrame();
  if (PERF) startFrame();
  const t0 = performance.now();
  M._slots_frame(dt);
  const t1 = performance.now();
  if (PERF) endFrame(t0, t1);
  const k = stats.n++ % STATS;
  stats.work[k] = t1 - t0;
  stats.gap[k] = gap;
  if (!firstFrameAt && missing === 0) {
    firstFrameAt = t1;
    performance.mark('slots-first-frame');
    resolveReady(t1);
    afterFirstFrame();
  }
  if ((frameNo & 63) === 0) sweep();
}

// Once the first whole frame is drawn: the other pictures (the artwork's parts come in with
// them), the sounds, the persistent store and the service worker, which caches the build for the
// next start; it is registered once the parts are in, so that its cache fills from the browser's
// copies of them rather than from a second download.
function afterFirstFrame() {
  const parts = warmUp();
  const idle = window.requestIdleCallback || ((fn) => setTimeout(fn, 50));
  idle(() => SlotsSounds.prepare(library.sounds));
  if (navigator.storage && navigator.storage.persist) navigator.storage.persist().catch(() => {});
  if ('serviceWorker' in navigator && window.isSecureContext) {
    parts.then(() => navigator.serviceWorker.register('sw.js')).catch((e) => console.warn('service worker: ' + e));
  }
}

// Runs the loop from the next animation frame.
export function startLoop() {
  requestAnimationFrame(frame);
}

// Back from hidden: the time away is no frame gap.
export function resetClock() { lastT = 0; }
