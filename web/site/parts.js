// The artwork's parts: the page starts from the library with the drawings of its first screens
// (the splash, the lobby), and the rest come in a part fetched apart (the library names each
// part's file, and each picture whose drawing is in a part names the part). A picture asked for
// before its part is in waits for it; a part that could not be fetched is tried again a little
// later, not on every frame.
import { library } from './game.js';

const RETRY_MS = 5000;
const loading = new Map(); // part name -> promise of its drawings merged into the library

export function loadPart(name) {
  let p = loading.get(name);
  if (p) return p;
  const file = library.parts && library.parts[name];
  p = (file ? fetch(file) : Promise.reject(new Error('the artwork names no file for its part "' + name + '"')))
    .then((r) => {
      if (!r.ok) throw new Error(file + ': HTTP ' + r.status);
      return r.json();
    })
    .then((drawings) => {
      for (const id of Object.keys(drawings)) {
        const info = library.pictures[id];
        if (info) info.svg = drawings[id];
      }
    });
  p.catch((e) => {
    console.warn('artwork: ' + e.message);
    setTimeout(() => loading.delete(name), RETRY_MS);
  });
  loading.set(name, p);
  return p;
}

// Every part; settles once each has come in or failed.
export function loadParts() {
  return Promise.allSettled(Object.keys(library.parts || {}).map(loadPart));
}

// A picture's drawing, or null while its part is still on its way (the part is asked for).
export function drawingOf(id) {
  const info = library.pictures && library.pictures[id];
  if (!info) return null;
  if (typeof info.svg === 'string') return info.svg;
  if (!info.in) return ''; // no drawing anywhere: decoding it fails and says so
  loadPart(info.in).catch(() => {}); // warned once a try
  return null;
}
