// The page's service worker: it keeps every file of one version of the page in a cache of its
// own and serves them from there, so that the page starts and plays without a network. The build
// writes the version (a digest of the files) and the list of files in; a new version is fetched
// whole beside the old one and takes over at the next start of the page, never halfway through
// a game.
'use strict';

const version = '@VERSION@';
const files = @FILES@;
// Every copy of the page on one host has caches of its own: their names start with its scope.
const prefix = `trompelino:${self.registration.scope}:`;
const cacheName = prefix + version;

self.addEventListener('install', (event) => {
  event.waitUntil(caches.open(cacheName).then((cache) =>
    cache.addAll(files.map((file) => new Request(new URL(file, self.registration.scope), { cache: 'reload' })))));
});

// The page asks for the new version to take over when it starts again by itself ("Jugar otra vez").
self.addEventListener('message', (event) => {
  if (event.data === 'take over') self.skipWaiting();
});

self.addEventListener('activate', (event) => {
  event.waitUntil((async () => {
    for (const name of await caches.keys()) {
      if (name.startsWith(prefix) && name !== cacheName) await caches.delete(name);
    }
    await self.clients.claim();
  })());
});

self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET') return;
  const url = new URL(request.url);
  const scope = new URL(self.registration.scope);
  if (url.origin !== scope.origin || !url.pathname.startsWith(scope.pathname)) return;
  // The page itself, whatever its query (a session to replay, ...), is index.html.
  const page = request.mode === 'navigate' || url.pathname === scope.pathname;
  const key = page ? new URL('index.html', scope) : url;
  event.respondWith((async () => {
    const cache = await caches.open(cacheName);
    const kept = await cache.match(key, { ignoreSearch: page });
    return kept || fetch(request);
  })());
});
