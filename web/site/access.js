// What the page offers beside the canvas for players who do not see it or use a keyboard: a tree of
// real buttons for the controls on the screen now (named as the artwork names them, in reading
// order, kept in step with the display), the tables drawn on it (the pay chart) as real tables, a polite live region for what changes, Space or Enter to
// spin, and the phone held sideways. Activating a button presses the canvas where the control's
// touch area is, through the same pointer path as a finger.
import { SlotsAds } from './ads.js';
import { canvas } from './canvas.js';
import { M, frameNo, started, readString } from './game.js';

const tree = document.getElementById('controls');
const live = document.getElementById('live');
const REFRESH_MS = 200;
let shown = ''; // the list last built, as its JSON
let seenFrame = -1; // the frame the list was last checked after

// What the screen offers now, as the game lists it: {controls, tables}; a control has a name, a
// path, enabled and its touch area, a table a caption, columns, rows and notes.
function semanticsNow() {
  return JSON.parse(readString(M._slots_semantics()));
}
function controlsNow() {
  return semanticsNow().controls;
}

// A table for reading only: the canvas draws it, so it is kept out of sight.
function tableOf(t) {
  const section = document.createElement('section');
  section.className = 'sr-only';
  section.setAttribute('aria-label', t.caption);
  const table = document.createElement('table');
  table.createCaption().textContent = t.caption;
  const head = table.createTHead().insertRow();
  for (const c of t.columns) {
    const th = document.createElement('th');
    th.scope = 'col';
    th.textContent = c;
    head.appendChild(th);
  }
  const body = table.createTBody();
  for (const r of t.rows) {
    const row = body.insertRow();
    r.forEach((cell, i) => {
      const td = document.createElement(i === 0 ? 'th' : 'td');
      if (i === 0) td.scope = 'row';
      td.textContent = cell;
      row.appendChild(td);
    });
  }
  section.appendChild(table);
  for (const n of t.notes) {
    const p = document.createElement('p');
    p.textContent = n;
    section.appendChild(p);
  }
  return section;
}

// A press and a release at the middle of the control's touch area, in canvas pixels.
function press(device) {
  const x = device.x + device.w / 2, y = device.y + device.h / 2;
  M._slots_pointer(0, x, y);
  M._slots_pointer(2, x, y);
  refresh();
}

function place(button, device) {
  const r = canvas.getBoundingClientRect();
  const sx = r.width / canvas.width, sy = r.height / canvas.height;
  const s = button.style;
  s.left = r.left + device.x * sx + 'px';
  s.top = r.top + device.y * sy + 'px';
  s.width = device.w * sx + 'px';
  s.height = device.h * sy + 'px';
}

// Rebuilds the buttons when what the screen offers changed; keeps the focus on the control that had it.
export function refresh() {
  if (!started || !tree) return;
  // Under a house ad, a dialog or the leaderboard's page the canvas takes nothing: its buttons
  // leave the keyboard's and the screen reader's reach until that closes.
  const covered = SlotsAds.isOpen() || !!document.querySelector('dialog[open]') || !!document.querySelector('iframe.webview');
  tree.inert = covered;
  if (covered) return;
  // Compared as the game's text: read back only when it changed.
  const json = readString(M._slots_semantics());
  if (json === shown) return;
  shown = json;
  const now = JSON.parse(json);
  const controls = now.controls;
  const focused = document.activeElement && document.activeElement.dataset ? document.activeElement.dataset.path : null;
  tree.textContent = '';
  for (const c of controls) {
    const b = document.createElement('button');
    b.type = 'button';
    b.setAttribute('aria-label', c.name);
    b.dataset.path = c.path;
    if (!c.enabled) b.setAttribute('aria-disabled', 'true');
    place(b, c.device);
    b.addEventListener('click', () => {
      if (b.getAttribute('aria-disabled') !== 'true') press(c.device);
    });
    tree.appendChild(b);
    if (c.path === focused) b.focus();
  }
  for (const t of now.tables) tree.appendChild(tableOf(t));
}

// At most one announcement a second: lines that come sooner wait and are said together, in order.
const ANNOUNCE_GAP_MS = 1000;
let saidAt = -Infinity;
let waiting = [];
let waitTimer = 0;

function sayWaiting() {
  waitTimer = 0;
  const wait = saidAt + ANNOUNCE_GAP_MS - performance.now();
  if (wait > 0) { // a timer may fire a little early
    waitTimer = setTimeout(sayWaiting, wait);
    return;
  }
  // A new node each time, so that a line said twice is said again.
  const line = document.createElement('p');
  line.textContent = waiting.join(' ');
  waiting = [];
  saidAt = performance.now();
  line.dataset.saidAt = String(saidAt);
  live.replaceChildren(line);
}

export function announce(text) {
  if (!live) return;
  waiting.push(/[.!?]$/.test(text) ? text : text + '.');
  if (waitTimer) return;
  const wait = saidAt + ANNOUNCE_GAP_MS - performance.now();
  if (wait <= 0) sayWaiting();
  else waitTimer = setTimeout(sayWaiting, wait);
}

// Space or Enter spins in a machine when no button has the focus (a focused button takes its own).
function onKey(e) {
  if (!started || (e.key !== ' ' && e.key !== 'Enter')) return;
  if (document.activeElement && document.activeElement.tagName === 'BUTTON') return;
  if (document.querySelector('dialog[open]')) return;
  const spin = controlsNow().find((c) => c.name === 'Spin');
  if (!spin) return;
  e.preventDefault();
  if (spin.enabled) press(spin.device);
}

// A phone (a coarse pointer, a short side under 600 px) held sideways waits under the game's
// "turn your phone" page; a desktop window of any shape plays on.
function sideways() {
  const phone = window.matchMedia && window.matchMedia('(pointer: coarse)').matches &&
    Math.min(window.innerWidth, window.innerHeight) < 600;
  return phone && window.innerWidth > window.innerHeight;
}
let turned = false;
export function checkTurned() {
  if (!started) return;
  const now = sideways();
  if (now === turned) return;
  turned = now;
  M._slots_turned(now ? 1 : 0);
}

// What the screen offers changes only in a frame or a call into the game: after frames ran, the
// buttons are checked at most every REFRESH_MS (at once after a pause), and a page at rest is not
// asked again (nor woken to ask).
let refreshTimer = 0;
let checkedAt = -Infinity;
function refreshAfterFrames() {
  refreshTimer = 0;
  checkedAt = performance.now();
  if (frameNo === seenFrame) return;
  seenFrame = frameNo;
  refresh();
}
export function framesRan() {
  if (refreshTimer || !started || !tree) return;
  refreshTimer = setTimeout(refreshAfterFrames, Math.max(0, checkedAt + REFRESH_MS - performance.now()));
}

export function start() {
  window.addEventListener('keydown', onKey);
  window.addEventListener('resize', checkTurned);
  window.addEventListener('orientationchange', checkTurned);
  window.addEventListener('online', () => M._slots_connection(1));
  window.addEventListener('offline', () => M._slots_connection(0));
  checkTurned();
  refresh();
}
