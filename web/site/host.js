// Starts the game: fetches the artwork, instantiates the module and runs the frame loop. It also
// puts together the game's device in the page (SlotsHost, what the module calls: the renderer's
// drawing and the device's services) and the page's own API for tests and the benchmark.
/* global createSlotsModule, SlotsAds, SlotsSounds */
import { decoding, warmUp } from './bitmaps.js';
import { canvas } from './canvas.js';
import * as device from './device.js';
import { game, readString, withString } from './game.js';
import { PERF, endFrame, idleStats, perfLog, startFrame } from './perf.js';
import * as renderer from './renderer.js';

const MAX_FRAME_MS = 250; // a longer gap (a hidden page, a stall) advances the game this much

// ---------------------------------------------------------------- frame loop and statistics

const STATS = 8192;
const stats = { work: new Float64Array(STATS), gap: new Float64Array(STATS), n: 0 };
let lastT = 0;
let firstFrameAt = 0;
let resolveReady;
const ready = new Promise((r) => { resolveReady = r; });

function frame(t) {
  requestAnimationFrame(frame);
  const dt = lastT ? Math.min(t - lastT, MAX_FRAME_MS) : 0;
  const gap = lastT ? t - lastT : 0;
  lastT = t;
  game.frameNo++;
  if (PERF) startFrame();
  const t0 = performance.now();
  game.M._slots_frame(dt);
  const t1 = performance.now();
  if (PERF) endFrame(t0, t1);
  const k = stats.n++ % STATS;
  stats.work[k] = t1 - t0;
  stats.gap[k] = gap;
  if (!firstFrameAt && renderer.picturesMissing() === 0) {
    firstFrameAt = t1;
    performance.mark('slots-first-frame');
    resolveReady(t1);
    afterFirstFrame();
  }
  if ((game.frameNo & 63) === 0) renderer.sweep();
}

// Back from hidden: the time away is no frame gap.
document.addEventListener('visibilitychange', () => {
  if (game.started && document.visibilityState === 'visible') lastT = 0;
});

function afterFirstFrame() {
  warmUp();
  const idle = window.requestIdleCallback || ((fn) => setTimeout(fn, 50));
  idle(() => SlotsSounds.prepare(game.library.sounds));
  if (navigator.storage && navigator.storage.persist) navigator.storage.persist().catch(() => {});
  if ('serviceWorker' in navigator && window.isSecureContext) {
    navigator.serviceWorker.register('sw.js').catch((e) => console.warn('service worker: ' + e));
  }
}

function fail(message) {
  const box = document.getElementById('failed');
  box.hidden = false;
  box.querySelector('p').textContent = message;
}

async function boot() {
  device.sizeCanvas();
  const lib = fetch('library.json').then((r) => {
    if (!r.ok) throw new Error('library.json: HTTP ' + r.status);
    return r.text();
  });
  const cfg = fetch('config.json').then((r) => (r.ok ? r.json() : {})).catch(() => ({}));
  const mod = createSlotsModule({
    print: (s) => console.log(s),
    printErr: (s) => (/^fatal/.test(s) ? console.error(s) : console.warn(s)),
  });
  const [text, config, m] = await Promise.all([lib, cfg, mod]);
  const M = game.M = m;
  const library = game.library = JSON.parse(text);
  SlotsAds.configure({
    notify: device.adNotice,
    pictureUrl: device.pictureUrl,
    machines: Object.keys(library.pictures || {})
      .filter((k) => k.startsWith('icon_'))
      .map((k) => ({ icon: k, title: 'title_' + k.slice(5) })),
  });
  // The leaderboard is served beside the page unless the configuration says otherwise.
  const settings = Object.assign({ leaderboardBase: location.origin }, config);
  device.testDeviceId(); // made on the first start and kept
  const seed = crypto.getRandomValues(new Uint32Array(2));
  withString(text, (lp) => withString(JSON.stringify(settings), (cp) => {
    M._slots_start(lp, cp, seed[0] * 2097152 + (seed[1] & 0x1fffff));
  }));
  game.started = true;
  // The first frame waits for the pictures it shows, so that it is the whole splash screen.
  M._slots_frame(0);
  await Promise.race([Promise.all([...decoding]), new Promise((r) => setTimeout(r, 3000))]);
  requestAnimationFrame(frame);
}

// For tests and the benchmark: the driver's commands and the frame statistics.
window.slots = {
  ready,
  command: (line) => (game.started ? withString(line, (p) => readString(game.M._slots_command(p))) : '{"ok":false,"error":"not started"}'),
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
  adNotices: () => device.adNotices.slice(),
  canvasSize: () => [canvas.width, canvas.height],
  // With ?perf in the address, where the drawing's time went: per frame [work, update, cut and
  // compare, replay, picture bitmaps, text layout and bitmaps, tints, damaged share of the
  // canvas, items, pictures ms, pictures, rectangles ms, rectangles, texts ms, texts, full
  // redraw, the bitmaps made in the frame]; and the time of the work done while idle.
  perf: () => perfLog.splice(0),
  idle: () => JSON.parse(JSON.stringify(idleStats)),
};

// What the game's module calls (js_bridge.cpp), by name.
window.SlotsHost = {
  defineString: renderer.defineString,
  defineStyle: renderer.defineStyle,
  resetStrings: renderer.resetStrings,
  drawFrame: renderer.drawFrame,
  preparePictures: renderer.preparePictures,
  deviceWidth: () => canvas.width,
  deviceHeight: () => canvas.height,
  setFullScreen: device.setFullScreen,
  playSound: (ch, name) => SlotsSounds.play(ch, name),
  stopSound: (ch) => SlotsSounds.stop(ch),
  setVolume: (v) => SlotsSounds.setVolume(v),
  readStore: device.readStore,
  writeStore: device.writeStore,
  setAsideStore: device.setAsideStore,
  keepAwake: device.keepAwake,
  exitApp: device.exitApp,
  dialogsAvailable: device.dialogsAvailable,
  showDialog: device.showDialog,
  notificationsAvailable: device.notificationsAvailable,
  registerNotifications: device.registerNotifications,
  scheduleNotification: device.scheduleNotification,
  cancelNotification: device.cancelNotification,
  cancelAllNotifications: device.cancelAllNotifications,
  showWebView: device.showWebView,
  closeWebView: device.closeWebView,
  postForm: device.postForm,
  openUrl: device.openUrl,
  adsSupported: () => SlotsAds.supported(),
  adsInitialise: () => SlotsAds.initialise(),
  loadInterstitial: () => SlotsAds.loadInterstitial(),
  showInterstitial: () => SlotsAds.showInterstitial(),
  loadRewardedVideo: () => SlotsAds.loadVideo(),
  showRewardedVideo: () => SlotsAds.showVideo(),
  testDeviceId: device.testDeviceId,
};

boot().catch((e) => {
  console.error('the game could not start: ' + (e && e.message ? e.message : e));
  fail('The game could not start. Check your connection and reload.');
});
