// The frame loop: one frame of the game per animation frame while something on the stage moves,
// none while nothing does (the page rests until the next timer, input or lifecycle event), the
// statistics of the frame times that the tests and the benchmark read, and the start-up work that
// waits for the first frame.
/* global SLOTS_TEST_API */
import { framesRan } from './access.js';
import { warmUp } from './bitmaps.js';
import { M, frameNo, library, nextFrame } from './game.js';
import { PERF, endFrame, startFrame } from './perf.js';
import { missing, sweep } from './renderer.js';
import { SlotsSounds } from './sounds.js';

const MAX_FRAME_MS = 250; // a longer gap (a hidden page, a stall) advances the game this much
const REST_MIN_MS = 20; // a pause shorter than this is not worth stopping the frames for
const WAKE_LATE_MS = 1; // the rest's timer fires this much after the game's next change is due

// Frames requested, and resting: no frame requested, the next one woken by `restTimer` or a call
// into the game.
let requested = false;
let resting = false;
let restTimer = 0;
export const rest = { frames: 0, rests: 0 }; // frames run, rests begun (tests and benchmark)

export const STATS = 8192;
export const stats = { work: new Float64Array(STATS), gap: new Float64Array(STATS), n: 0 };
let lastT = 0;
export let firstFrameAt = 0;
let resolveReady;
export const ready = new Promise((r) => { resolveReady = r; });

function request() {
  if (requested) return;
  requested = true;
  requestAnimationFrame(frame);
}

// Something may have changed (the player touched, the page came back): frames again from the
// next animation frame.
function wake() {
  if (restTimer) clearTimeout(restTimer);
  restTimer = 0;
  request();
}

// The rest is over (the game's next timer or decoration step is due): that frame is run now
// rather than at the next animation frame, which would cost the browser a frame of its own for
// the one the game draws (a decoration stepping a few times a second wakes only for its steps).
function restOver() {
  restTimer = 0;
  if (requested) return;
  // A hidden page runs no frames (as animation frames are not run for it).
  if (document.hidden) request();
  else frame(performance.now());
}

// Before a call into a resting game, its clock catches up with the time spent resting, so that
// what the call starts (a tween, a timer) starts now and not back when the rest began.
function catchUp() {
  if (!resting) return;
  resting = false;
  const t = performance.now();
  if (lastT) M._slots_frame(Math.max(0, t - lastT));
  lastT = t;
}

function frame(t) {
  requested = false;
  const woke = resting;
  resting = false;
  // After a rest the game's clock runs on by the whole time it rested.
  const dt = lastT ? Math.max(0, woke ? t - lastT : Math.min(t - lastT, MAX_FRAME_MS)) : 0;
  const gap = lastT ? t - lastT : 0;
  lastT = t;
  rest.frames++;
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
  framesRan();
  const still = missing ? -1 : M._slots_still_ms();
  if (still < REST_MIN_MS) {
    request();
    return;
  }
  resting = true;
  rest.rests++;
  restTimer = setTimeout(restOver, Math.min(still + WAKE_LATE_MS, 2 ** 31 - 1));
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

// The calls that only read the game (or are the frame itself): they neither wake the loop nor
// move the game's clock. The driver's commands (the test build's alone) wake it through
// commandCall.
const READS = new Set(['_slots_frame', '_slots_still_ms', '_slots_semantics', ...(SLOTS_TEST_API ? ['_slots_command'] : [])]);

// Runs the loop from the next animation frame. Every call into the game but a frame, a driver
// command and the page's own reads of it wakes the loop after catching the game's clock up.
export function startLoop() {
  for (const k of Object.keys(M)) {
    if (!k.startsWith('_slots_') || READS.has(k)) continue;
    const call = M[k];
    M[k] = (...args) => {
      catchUp();
      const r = call(...args);
      wake();
      return r;
    };
  }
  request();
}

// A driver command that may change the game (the tests' and the benchmark's): as any call.
export function commandCall(fn) {
  catchUp();
  const r = fn();
  wake();
  return r;
}

// Back from hidden: the time away is no frame gap.
export function resetClock() { lastT = 0; }
