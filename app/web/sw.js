// Keeps a copy of the game for a visit without a network, without downloading anything twice:
// the page puts the game's files into the cache itself as it fetches them (velmora-files), and
// this worker only answers from it. The game's files are named after their content, so a cached
// one is always right; everything else (the page, version.json, the manifest, the icons) is asked
// of the network first, so a new build shows on the next load, and taken from the cache when the
// network fails or takes too long.
const FILES = 'velmora-files';
const PAGE = 'velmora-page';
const NETWORK_WAIT_MS = 4000;
const CONTENT_NAMED = /-[0-9a-f]{12}\.(js|wasm|data)$/;

self.addEventListener('install', () => self.skipWaiting());

self.addEventListener('activate', (event) => {
  // Caches of the older worker (one per build) hold nothing this one reads.
  event.waitUntil(caches.keys()
    .then((keys) => Promise.all(keys.filter((key) => key.startsWith('velmora-') && key !== FILES && key !== PAGE)
      .map((key) => caches.delete(key))))
    .then(() => self.clients.claim()));
});

function fromNetwork(request, cacheName, key) {
  const timeout = new Promise((resolve, reject) => setTimeout(() => reject(new Error('timed out')), NETWORK_WAIT_MS));
  return Promise.race([fetch(request), timeout]).then((response) => {
    if (response.ok) {
      const copy = response.clone();
      caches.open(cacheName).then((cache) => cache.put(key, copy));
    }
    return response;
  });
}

self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET') return;
  const url = new URL(request.url);
  if (url.origin !== self.location.origin) return;
  if (CONTENT_NAMED.test(url.pathname)) {
    event.respondWith(caches.open(FILES).then((cache) => cache.match(request, {ignoreSearch: true}))
      .then((hit) => hit || fetch(request)));
    return;
  }
  // The page under one name, whatever its query (?seed=2) or whether it was asked as index.html.
  const scope = new URL(self.registration.scope);
  const isPage = request.mode === 'navigate' || url.pathname === scope.pathname ||
                 url.pathname === scope.pathname + 'index.html';
  const key = isPage ? scope.href : url.origin + url.pathname;
  event.respondWith(fromNetwork(request, isPage ? PAGE : FILES, key).catch(() =>
    caches.open(isPage ? PAGE : FILES).then((cache) => cache.match(key)).then((hit) => {
      if (hit) return hit;
      return new Response('Velmora is not available offline yet: open it once with a network.',
                          {status: 503, headers: {'Content-Type': 'text/plain; charset=utf-8'}});
    })));
});
