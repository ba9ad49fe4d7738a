'use strict';
// Keeps the whole build in a cache so that the game starts offline after the first visit. The
// version and the list are written by the build; a new build brings a new cache and drops the old.
// Every file but the page and this worker has a content-hashed name that the server lets the
// browser keep, so the cache fills from the browser's own copies of what the page has loaded.
const VERSION = '@SLOTS_BUILD_VERSION@';
const CACHE = 'slots-' + VERSION;
const FILES = [
@SLOTS_CACHE_FILES@];

self.addEventListener('install', (event) => {
  event.waitUntil(caches.open(CACHE).then((c) => c.addAll(FILES)).then(() => self.skipWaiting()));
});

self.addEventListener('activate', (event) => {
  event.waitUntil(
    caches.keys()
      .then((keys) => Promise.all(keys.filter((k) => k.startsWith('slots-') && k !== CACHE).map((k) => caches.delete(k))))
      .then(() => self.clients.claim()));
});

// The build's own files come from the cache (they change only with the version); anything else
// goes to the network as usual. A page of ours that is not cached is fetched and kept.
self.addEventListener('fetch', (event) => {
  const req = event.request;
  if (req.method !== 'GET') return;
  const url = new URL(req.url);
  if (url.origin !== self.location.origin) return;
  const scope = new URL(self.registration.scope);
  let path = url.pathname.startsWith(scope.pathname) ? './' + url.pathname.slice(scope.pathname.length) : null;
  if (path === './index.html') path = './'; // the page is kept once, under the scope's address
  if (path === null || !FILES.includes(path)) return;
  event.respondWith(
    caches.open(CACHE).then((c) =>
      c.match(path === './' ? './' : req, { ignoreSearch: true }).then((hit) => hit || fetch(req).then((res) => {
        if (res.ok) c.put(req, res.clone());
        return res;
      }))));
});

// A reminder tapped while the page lives in the background: bring the game forward.
self.addEventListener('notificationclick', (event) => {
  event.notification.close();
  event.waitUntil(
    self.clients.matchAll({ type: 'window', includeUncontrolled: true }).then((list) => {
      for (const c of list) {
        c.postMessage({ type: 'slots-notification-click' });
        if ('focus' in c) return c.focus();
      }
      return self.clients.openWindow ? self.clients.openWindow('./') : undefined;
    }));
});
