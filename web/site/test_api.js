// The test build's interface of the page (window.slots), for the browser tests and the benchmark:
// the driver's commands, the frame statistics, the sound, ad and canvas state, and the ?perf
// timers. host.js installs it only in the test build (scripts/web-build.sh --test); the page that
// players load has no window.slots, and its module no driver.
import { SlotsAds } from './ads.js';
import { bitmapEpoch } from './bitmaps.js';
import { canvas } from './canvas.js';
import { adNotices } from './device.js';
import { M, readString, started, withString } from './game.js';
import { commandCall, firstFrameAt, ready, rest, stats, STATS } from './loop.js';
import { idleStats, perfLog } from './perf.js';
import { redrawLastWhole } from './renderer.js';
import { SlotsSounds } from './sounds.js';

// The canvas's pixels as the frames left them against the last frame drawn whole (which then
// stays): how many pixels differ and by how much at most, and the count of bitmaps made so far
// (a text or picture given its bitmap since draws a little differently where it was not redrawn).
function compareWithWhole() {
  const g = canvas.getContext('2d');
  const before = g.getImageData(0, 0, canvas.width, canvas.height).data;
  redrawLastWhole();
  const after = g.getImageData(0, 0, canvas.width, canvas.height).data;
  let differing = 0, most = 0;
  for (let i = 0; i < before.length; i += 4) {
    const d = Math.max(Math.abs(before[i] - after[i]), Math.abs(before[i + 1] - after[i + 1]), Math.abs(before[i + 2] - after[i + 2]));
    if (d) differing++;
    if (d > most) most = d;
  }
  return { pixels: before.length / 4, differing, most, bitmaps: bitmapEpoch };
}

export function installTestApi() {
  window.slots = {
    ready,
    command: (line) => (started ? commandCall(() => withString(line, (p) => readString(M._slots_command(p)))) : '{"ok":false,"error":"not started"}'),
    rest: () => ({ ...rest }),
    firstFrameMs: () => firstFrameAt,
    stats: {
      reset() { stats.n = 0; },
      take() {
        const n = Math.min(stats.n, STATS);
        return { work: Array.from(stats.work.subarray(0, n)), gap: Array.from(stats.gap.subarray(0, n)) };
      },
    },
    audio: () => ({ state: SlotsSounds.state(), sounds: SlotsSounds.names() }),
    ad: () => SlotsAds.showing(),
    adNotices: () => adNotices.slice(),
    canvasSize: () => [canvas.width, canvas.height],
    compareWithWhole,
    // With ?perf in the address, where the drawing's time went: per frame [work, update, cut and
    // compare, replay, picture bitmaps, text layout and bitmaps, tints, damaged share of the
    // canvas, items, pictures ms, pictures, rectangles ms, rectangles, texts ms, texts, full
    // redraw, the bitmaps made in the frame, underlays put back, underlays kept]; and the time of
    // the work done while idle.
    perf: () => perfLog.splice(0),
    idle: () => JSON.parse(JSON.stringify(idleStats)),
  };
}
