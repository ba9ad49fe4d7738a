// The game's device in the browser: the canvas size and taps, full screen, the back key, the
// lifecycle, dialogs, notifications, the web view, HTTP, addresses, the store and the device id.
import { SlotsAds } from './ads.js';
import { canvas } from './canvas.js';
import { M, started, withString } from './game.js';
import { holds } from './holder.js';
import { drawingOf } from './parts.js';
import { resetClock } from './loop.js';
import { redrawAll } from './renderer.js';
import { SlotsSounds } from './sounds.js';

const STORE_PREFIX = 'slots.';
const DEVICE_ID_KEY = 'slots.deviceId';

// ---------------------------------------------------------------- canvas size and taps

// The safe-area insets (the notch, the home indicator) in canvas pixels, as the page's CSS finds them.
let insets = '';
function safeInsets(ratio) {
  const probe = document.getElementById('safe');
  const st = probe ? getComputedStyle(probe) : null;
  const px = (v) => (st ? (parseFloat(v) || 0) * ratio : 0);
  return st ? [px(st.paddingLeft), px(st.paddingTop), px(st.paddingRight), px(st.paddingBottom)] : [0, 0, 0, 0];
}
export function applyInsets() {
  if (!M) return;
  const now = safeInsets(window.devicePixelRatio || 1);
  const key = now.join(',');
  if (key === insets) return;
  insets = key;
  M._slots_insets(...now);
  if (started) redrawAll();
}

export function sizeCanvas() {
  applyInsets();
  const ratio = window.devicePixelRatio || 1;
  const cw = window.innerWidth, ch = window.innerHeight;
  const w = Math.max(1, Math.round(cw * ratio)), h = Math.max(1, Math.round(ch * ratio));
  canvas.style.width = cw + 'px';
  canvas.style.height = ch + 'px';
  if (canvas.width !== w || canvas.height !== h) {
    canvas.width = w;
    canvas.height = h;
    redrawAll(); // a resized canvas loses its pixels and its state
    if (started) M._slots_resize(w, h);
    placeWebView();
  }
}

function toCanvas(clientX, clientY) {
  const r = canvas.getBoundingClientRect();
  return [((clientX - r.left) * canvas.width) / r.width, ((clientY - r.top) * canvas.height) / r.height];
}

let down = null;
let gestured = false;

// The primary pointer goes to the game's gestures (0 pressed, 1 moved, 2 released, 3 cancelled),
// which make taps, long presses and swipes of it.
const POINTER = { down: 0, move: 1, up: 2, cancel: 3 };

function pointer(phase, e) {
  const [x, y] = e ? toCanvas(e.clientX, e.clientY) : [0, 0];
  M._slots_pointer(phase, x, y);
}

function onPointerDown(e) {
  if (!e.isPrimary) return;
  down = { id: e.pointerId, x: e.clientX, y: e.clientY };
  if (started) pointer(POINTER.down, e);
}

function onPointerMove(e) {
  if (!down || down.id !== e.pointerId || !started) return;
  pointer(POINTER.move, e);
}

function onPointerUp(e) {
  if (!down || down.id !== e.pointerId) return;
  down = null;
  firstGesture();
  if (started) pointer(POINTER.up, e);
}

function onPointerCancel() {
  down = null;
  if (started) pointer(POINTER.cancel, null);
}

// What a browser allows only inside a gesture: sound, full screen, the back-key guard, and
// the notification permission.
function firstGesture() {
  SlotsSounds.unlock();
  if (gestured) return;
  gestured = true;
  pushBackGuard();
  if (wantFullScreen) enterFullScreen();
  if (wantNotifications && 'Notification' in window && Notification.permission === 'default') {
    try {
      const p = Notification.requestPermission();
      if (p && p.catch) p.catch(() => {});
    } catch (err) { /* old callback form */ }
  }
  acquireWakeLock();
}

// ---------------------------------------------------------------- full screen, keys, lifecycle

let wantFullScreen = false;

function standalone() {
  return window.matchMedia && window.matchMedia('(display-mode: standalone), (display-mode: fullscreen)').matches;
}

function enterFullScreen() {
  const el = document.documentElement;
  if (standalone() || document.fullscreenElement || !document.fullscreenEnabled || !el.requestFullscreen) return;
  el.requestFullscreen({ navigationUI: 'hide' }).then(() => {
    if (screen.orientation && screen.orientation.lock) screen.orientation.lock('portrait').catch(() => {});
  }, () => {});
}

export function setFullScreen(on) {
  wantFullScreen = !!on;
  if (!on && document.fullscreenElement && document.exitFullscreen) document.exitFullscreen().catch(() => {});
  else if (on && gestured) enterFullScreen();
}

// Android's back button walks the history: one entry of ours stands in front of the page, and
// each press that the game keeps is given a new one.
let guarded = false;
function pushBackGuard() {
  if (guarded) return;
  try {
    history.pushState({ slotsBack: true }, '');
    guarded = true;
  } catch (e) { /* sandboxed */ }
}

function backKey() {
  if (!started || dialogOpen() || SlotsAds.isOpen()) return true;
  return M._slots_back_key() !== 0;
}

window.addEventListener('popstate', () => {
  if (!guarded) return;
  guarded = false;
  if (backKey()) pushBackGuard();
  else history.back();
});

window.addEventListener('keydown', (e) => {
  if (e.key !== 'Escape' && e.key !== 'GoBack' && e.key !== 'BrowserBack') return;
  if (dialogOpen()) return; // the dialog takes its own Escape
  if (backKey()) e.preventDefault();
});

let wantAwake = false, wakeLock = null;
function acquireWakeLock() {
  if (!wantAwake || wakeLock || !navigator.wakeLock || document.visibilityState !== 'visible') return;
  navigator.wakeLock.request('screen').then((l) => {
    wakeLock = l;
    l.addEventListener('release', () => { if (wakeLock === l) wakeLock = null; });
    if (!wantAwake) l.release().catch(() => {});
  }, () => {});
}
export function keepAwake(on) {
  wantAwake = !!on;
  if (on) acquireWakeLock();
  else if (wakeLock) {
    wakeLock.release().catch(() => {});
    wakeLock = null;
  }
}

document.addEventListener('visibilitychange', () => {
  if (!started) return;
  const visible = document.visibilityState === 'visible';
  if (visible) {
    resetClock();
    SlotsSounds.resume();
    acquireWakeLock(); // the browser drops it whenever the page is hidden
  }
  M._slots_lifecycle(visible ? 1 : 0);
});

export function exitApp() {
  try { window.close(); } catch (e) { /* not ours to close */ }
  setTimeout(() => {
    if (window.closed) return;
    document.getElementById('bye').hidden = false;
  }, 300);
}

// ---------------------------------------------------------------- dialogs

const dialog = document.getElementById('dialog');
const dialogQueue = [];
let dialogId = 0;

const dialogOpen = () => dialogId !== 0;

export function dialogsAvailable() {
  return typeof HTMLDialogElement === 'function' && typeof dialog.showModal === 'function';
}

function answerDialog(label) {
  const id = dialogId;
  dialogId = 0;
  if (dialog.open) dialog.close();
  if (id) withString(label, (p) => M._slots_dialog_answered(id, p));
  if (dialogQueue.length) openDialog(...dialogQueue.shift());
}

function openDialog(id, req) {
  dialogId = id;
  dialog.querySelector('h2').textContent = req.title || '';
  dialog.querySelector('p').textContent = req.message || '';
  const row = dialog.querySelector('.buttons');
  row.textContent = '';
  for (const label of req.buttons || []) {
    const b = document.createElement('button');
    b.type = 'button';
    b.textContent = label;
    b.addEventListener('click', () => answerDialog(label));
    row.appendChild(b);
  }
  dialog.showModal();
}

dialog.addEventListener('cancel', (e) => {
  e.preventDefault();
  answerDialog('');
});

export function showDialog(id, json) {
  const req = JSON.parse(json);
  if (dialogOpen()) dialogQueue.push([id, req]);
  else openDialog(id, req);
}

// ---------------------------------------------------------------- notifications

let wantNotifications = false;
const reminders = new Map(); // id -> {timeout, interval}

export function notificationsAvailable() {
  return 'Notification' in window && window.isSecureContext && Notification.permission !== 'denied';
}

export function registerNotifications() {
  wantNotifications = true;
  if (gestured) firstGesture();
}

function showNotification(req) {
  if (!('Notification' in window) || Notification.permission !== 'granted') return;
  const opts = { body: req.body, tag: 'slots-' + req.id, icon: 'icons/icon-192.png', data: req.payload };
  // Only the service worker's notifications may carry a button (a tap on it or on the
  // notification brings the game forward alike).
  const withAction = req.actionLabel ? { ...opts, actions: [{ action: 'play', title: req.actionLabel }] } : opts;
  // Android's Chrome shows notifications only through the service worker.
  const viaWorker = navigator.serviceWorker && navigator.serviceWorker.controller
    ? navigator.serviceWorker.ready.then((reg) => reg.showNotification(req.title, withAction))
    : Promise.reject(new Error('no worker'));
  viaWorker.catch(() => {
    try {
      const n = new Notification(req.title, opts);
      n.onclick = () => {
        window.focus();
        n.close();
        if (started) M._slots_notification(1);
      };
    } catch (e) { /* not allowed here */ }
  });
}

export function scheduleNotification(json) {
  const req = JSON.parse(json);
  cancelNotification(req.id);
  const fire = () => {
    // While the game is in front, the arrival is the game's to show; otherwise the system's.
    if (document.visibilityState === 'visible') {
      if (started) M._slots_notification(0);
    } else {
      showNotification(req);
    }
  };
  const r = {};
  const delay = Math.max(0, Math.min(req.firstDueWallMs - Date.now(), 2147483647));
  r.timeout = setTimeout(() => {
    fire();
    if (req.repeatIntervalMs > 0) r.interval = setInterval(fire, Math.min(req.repeatIntervalMs, 2147483647));
  }, delay);
  reminders.set(req.id, r);
}

export function cancelNotification(id) {
  const r = reminders.get(id);
  if (r) {
    clearTimeout(r.timeout);
    clearInterval(r.interval);
    reminders.delete(id);
  }
}

export function cancelAllNotifications() {
  for (const id of [...reminders.keys()]) cancelNotification(id);
}

if (navigator.serviceWorker) {
  navigator.serviceWorker.addEventListener('message', (e) => {
    if (e.data && e.data.type === 'slots-notification-click' && started) M._slots_notification(1);
  });
}

// ---------------------------------------------------------------- web view, HTTP, addresses

let webView = null, webViewRect = null;

function httpUrl(url) {
  try {
    const u = new URL(url, location.href);
    return u.protocol === 'http:' || u.protocol === 'https:' ? u : null;
  } catch (e) {
    return null;
  }
}

function placeWebView() {
  if (!webView) return;
  const r = canvas.getBoundingClientRect();
  const [x, y, w, h] = webViewRect;
  webView.style.left = r.left + x * r.width + 'px';
  webView.style.top = r.top + y * r.height + 'px';
  webView.style.width = w * r.width + 'px';
  webView.style.height = h * r.height + 'px';
}

export function showWebView(url, x, y, w, h) {
  closeWebView();
  const u = httpUrl(url);
  if (!u) return;
  const f = document.createElement('iframe');
  f.className = 'webview';
  // Scripts run, but a page of our own origin gets an opaque one, so it cannot reach the game.
  f.setAttribute('sandbox', u.origin === location.origin ? 'allow-scripts' : 'allow-scripts allow-same-origin');
  f.referrerPolicy = 'no-referrer';
  f.src = u.href;
  webView = f;
  webViewRect = [x / canvas.width, y / canvas.height, w / canvas.width, h / canvas.height];
  placeWebView();
  document.body.appendChild(f);
}

export function closeWebView() {
  if (webView) webView.remove();
  webView = null;
}

export function postForm(id, url, fieldsJson, headersJson) {
  const answered = (delivered, text) =>
    withString(text || '', (p) => M._slots_form_answered(id, delivered ? 1 : 0, p));
  const u = httpUrl(url);
  if (!u) return answered(false);
  const body = new URLSearchParams(JSON.parse(fieldsJson));
  const sameOrigin = u.origin === location.origin;
  // A form post is a simple request: it needs no preflight. Across origins its answer is
  // opaque (that it came is all the game learns), and it carries no headers of ours, which
  // would need one.
  fetch(u.href, {
    method: 'POST',
    body,
    headers: sameOrigin && headersJson ? JSON.parse(headersJson) : [],
    mode: sameOrigin ? 'same-origin' : 'no-cors',
    credentials: 'omit',
    keepalive: true,
  }).then((r) => {
    if (r.type === 'opaque') return answered(true);
    return r.text().then((t) => answered(r.ok, t), () => answered(r.ok));
  }, () => answered(false));
}

export function openUrl(url) {
  const u = httpUrl(url);
  if (u) window.open(u.href, '_blank', 'noopener,noreferrer');
}

// ---------------------------------------------------------------- store and device id

export function readStore(name) {
  try {
    return localStorage.getItem(STORE_PREFIX + name);
  } catch (e) {
    return null;
  }
}

// The copy a write replaces stays as the last good one, under the name with ".last" after it: the
// game reads it when the current copy does not read. A window that does not hold the game
// (holder.js) writes nothing.
export function writeStore(name, data) {
  if (!holds()) return false;
  try {
    const key = STORE_PREFIX + name;
    const previous = localStorage.getItem(key);
    if (previous !== null) localStorage.setItem(key + '.last', previous);
    localStorage.setItem(key, data);
    return true;
  } catch (e) {
    return false;
  }
}

// Moves an unreadable copy aside; should there be no room for it, it stays where it is.
export function setAsideStore(name) {
  try {
    const key = STORE_PREFIX + name;
    const v = localStorage.getItem(key);
    if (v === null) return;
    localStorage.setItem(key + '.unreadable', v);
    localStorage.removeItem(key);
  } catch (e) { /* nothing to keep */ }
}

let deviceId = null;
export function testDeviceId() {
  if (deviceId) return deviceId;
  try {
    deviceId = localStorage.getItem(DEVICE_ID_KEY);
  } catch (e) { /* private mode */ }
  if (!deviceId || !/^[0-9A-F]{32}$/.test(deviceId)) {
    const b = new Uint8Array(16);
    crypto.getRandomValues(b);
    deviceId = Array.from(b, (x) => x.toString(16).padStart(2, '0')).join('').toUpperCase();
    try {
      localStorage.setItem(DEVICE_ID_KEY, deviceId);
    } catch (e) { /* kept for this run only */ }
  }
  return deviceId;
}

// ---------------------------------------------------------------- ads

export const adNotices = [];
export function adNotice(notice) {
  adNotices.push(notice);
  if (started) withString(notice, (p) => M._slots_ad_notice(p));
}

const pictureUrls = new Map();
export function pictureUrl(id) {
  let u = pictureUrls.get(id);
  const svg = u ? null : drawingOf(id); // none while its part of the artwork is on its way
  if (svg !== null) {
    u = URL.createObjectURL(new Blob([svg], { type: 'image/svg+xml' }));
    pictureUrls.set(id, u);
  }
  return u || null;
}

window.addEventListener('resize', sizeCanvas);
canvas.addEventListener('pointerdown', onPointerDown);
canvas.addEventListener('pointermove', onPointerMove);
canvas.addEventListener('pointerup', onPointerUp);
canvas.addEventListener('pointercancel', onPointerCancel);
// iOS resumes audio only inside touchend.
canvas.addEventListener('touchend', () => SlotsSounds.unlock(), { passive: true });
canvas.addEventListener('contextmenu', (e) => e.preventDefault());
for (const b of document.querySelectorAll('.screen:not(#elsewhere) button')) b.addEventListener('click', () => location.reload());
