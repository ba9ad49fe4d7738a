// One game per device. Of the windows of the game on this storage one holds the game; any other
// shows "The game is open in another window" with a button that takes the game over. Otherwise two
// windows would each play on the balance they read at their start and save it over the other's.
//
// The hold is a Web Lock, which the browser drops with the window that held it. Where there are no
// Web Locks, the windows ask each other over a BroadcastChannel. The store refuses writes from a
// window that does not hold the game (device.js), so a window that was taken over saves nothing
// more; it starts again and shows the message.
const NAME = 'slots.game';
const ASK_MS = 1000; // how long a window without Web Locks waits for a holder's answer
const TAKEN_OVER = 'slots.takenOver'; // in sessionStorage: this window starts again because it was
const RELEASE_MS = 1000; // how long a take-over waits for the window it took the game from

const me = Math.random().toString(36).slice(2) + Date.now().toString(36);
let holding = false;
let claimedAt = 0; // when this window took the game: the later claim wins a tie
const locks = navigator.locks && typeof navigator.locks.request === 'function' ? navigator.locks : null;
const channel = typeof BroadcastChannel === 'function' ? new BroadcastChannel(NAME) : null;
const heard = new Set(); // listeners of the channel's messages

function post(type) {
  if (channel) channel.postMessage({ type, from: me, at: claimedAt });
}

// Waits up to ms for a message of a type from another window; resolves whether one came.
function hear(type, ms) {
  return new Promise((resolve) => {
    const listen = (m) => {
      if (m.type !== type) return;
      heard.delete(listen);
      clearTimeout(timer);
      resolve(true);
    };
    const timer = setTimeout(() => {
      heard.delete(listen);
      resolve(false);
    }, ms);
    heard.add(listen);
  });
}

// Whether this window holds the game (the store writes only then).
export function holds() {
  return holding;
}

function held() {
  holding = true;
  claimedAt = Date.now();
  post('hold');
}

// The game went to another window: what this one holds in memory is stale, so it saves nothing
// more and starts again, to show the message (without asking for the game again).
function lost() {
  if (!holding) return;
  holding = false;
  post('released');
  try {
    sessionStorage.setItem(TAKEN_OVER, '1');
  } catch (e) { /* it asks again, and is answered */ }
  location.reload();
}

function takenOver() {
  try {
    const was = sessionStorage.getItem(TAKEN_OVER) !== null;
    sessionStorage.removeItem(TAKEN_OVER);
    return was;
  } catch (e) {
    return false;
  }
}

if (channel) {
  channel.onmessage = (e) => {
    const m = e.data || {};
    if (m.from === me) return;
    for (const listen of [...heard]) listen(m);
    if (!holding) return;
    if (m.type === 'ask') post('held');
    // Another window took the game (a take-over, or a start without Web Locks at the same moment:
    // the later claim wins).
    else if (m.type === 'hold' && (m.at > claimedAt || (m.at === claimedAt && m.from > me))) lost();
  };
}

// Takes the lock (taking it from its holder when steal is set); resolves whether this window
// holds it, or null when the browser refuses locks here. Held until the window goes, unless
// another window steals it.
function lock(steal) {
  return new Promise((resolve) => {
    locks.request(NAME, steal ? { steal: true } : { ifAvailable: true }, (granted) => {
      if (!granted) {
        resolve(false);
        return null;
      }
      held();
      resolve(true);
      return new Promise(() => {});
    }).catch(() => (holding ? lost() : resolve(null))); // stolen, or no locks for this page
  });
}

async function take(steal) {
  if (locks) {
    // The holder hears of it before this window reads the store, so that it saves nothing more.
    const state = steal ? await locks.query().catch(() => null) : null;
    const someone = state && state.held.some((l) => l.name === NAME);
    const released = someone && channel ? hear('released', RELEASE_MS) : Promise.resolve();
    const got = await lock(steal);
    if (got !== null) {
      if (got) await released;
      return got;
    }
  }
  if (!channel) {
    console.warn('this browser cannot tell other windows of the game apart; each plays on its own');
    held();
    return true;
  }
  if (!steal) {
    post('ask');
    if (await hear('held', ASK_MS)) return false;
  }
  const released = steal ? hear('released', RELEASE_MS) : Promise.resolve();
  held();
  await released;
  return true;
}

// Resolves once this window holds the game: at once when no other does, otherwise after the
// player chose to play here (the message and its button show until then).
export async function claim() {
  if (!takenOver() && (await take(false))) return;
  const screen = document.getElementById('elsewhere');
  const button = screen.querySelector('button');
  screen.hidden = false;
  button.focus();
  await new Promise((resolve) => {
    button.addEventListener('click', async () => {
      button.disabled = true;
      await take(true);
      screen.hidden = true;
      resolve();
    }, { once: true });
  });
}
