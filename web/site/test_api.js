// The test build's interface of the page (window.slots), for the browser tests and the benchmark:
// the driver's commands, the frame statistics, the sound, ad and canvas state, and the ?perf
// timers. host.js installs it only in the test build (scripts/web-build.sh --test); the page that
// players load has no window.slots, and its module no driver.
/* global SlotsAds, SlotsSounds */
import { canvas } from './canvas.js';
import { adNotices } from './device.js';
import { M, readString, started, withString } from './game.js';
import { commandCall, firstFrameAt, ready, rest, stats, STATS } from './loop.js';
import { idleStats, perfLog } from './perf.js';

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
    // With ?perf in the address, where the drawing's time went: per frame [work, update, cut and
    // compare, replay, picture bitmaps, text layout and bitmaps, tints, damaged share of the
    // canvas, items, pictures ms, pictures, rectangles ms, rectangles, texts ms, texts, full
    // redraw, the bitmaps made in the frame, underlays put back, underlays kept]; and the time of
    // the work done while idle.
    perf: () => perfLog.splice(0),
    idle: () => JSON.parse(JSON.stringify(idleStats)),
  };
}
