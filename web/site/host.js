// Starts the game: fetches the artwork, instantiates the module and starts the frame loop. It also
// puts together the game's device in the page (SlotsHost, what the module calls: the renderer's
// drawing and the device's services) and, in the test build, the page's API for tests and the
// benchmark.
/* global createSlotsModule, SLOTS_TEST_API */
import * as access from './access.js';
import { SlotsAds } from './ads.js';
import { decoding } from './bitmaps.js';
import { canvas } from './canvas.js';
import * as device from './device.js';
import { M, library, loaded, markStarted, withString } from './game.js';
import { claim } from './holder.js';
import { startLoop } from './loop.js';
import * as renderer from './renderer.js';
import { SlotsSounds } from './sounds.js';
import { installTestApi } from './test_api.js';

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
  // The game starts (and reads the store) only in the window that holds it.
  const [text, config, m] = await Promise.all([lib, cfg, mod, claim()]);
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

// The test build's interface for the browser tests and the benchmark (window.slots); the build
// of what players load defines SLOTS_TEST_API false and leaves it out.
if (SLOTS_TEST_API) installTestApi();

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
