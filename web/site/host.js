// Starts the game: fetches the artwork, instantiates the module and starts the frame loop. It also
// puts together the game's device in the page (SlotsHost, what the module calls: the renderer's
// drawing and the device's services) and the page's own API for tests and the benchmark.
/* global createSlotsModule, SlotsAds, SlotsSounds */
import * as access from './access.js';
import { decoding } from './bitmaps.js';
import { canvas } from './canvas.js';
import * as device from './device.js';
import { M, library, loaded, markStarted, readString, started, withString } from './game.js';
import { commandCall, firstFrameAt, ready, rest, startLoop, stats, STATS } from './loop.js';
import { idleStats, perfLog } from './perf.js';
import * as renderer from './renderer.js';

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
  loaded(m, JSON.parse(text));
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
  device.applyInsets(); // the first layout keeps clear of them
  withString(text, (lp) => withString(JSON.stringify(settings), (cp) => {
    M._slots_start(lp, cp, seed[0] * 2097152 + (seed[1] & 0x1fffff));
  }));
  markStarted();
  // The first frame waits for the pictures it shows, so that it is the whole splash screen.
  M._slots_frame(0);
  await Promise.race([Promise.all([...decoding]), new Promise((r) => setTimeout(r, 3000))]);
  startLoop();
  access.start();
}

// For tests and the benchmark: the driver's commands and the frame statistics.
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
  announce: access.announce,
};

boot().catch((e) => {
  console.error('the game could not start: ' + (e && e.message ? e.message : e));
  fail('The game could not start. Check your connection and reload.');
});
