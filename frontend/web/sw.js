// The pages' offline copy: the service worker of the folder pages. make_pages.py fills in
// the build's version (a hash of its files) and the files.
//
// Each build is one cache, filled whole before it takes over. Every program file is asked
// for with the build's version in its address (zorvo-web.wasm?v=VERSION), so a page only
// ever runs the program of its own build: from that build's cache, or from the network,
// never another build's file. A page is asked of the network first (a revalidation that
// downloads nothing when it has not changed), so a new build starts at the next visit;
// without a network the cached page of this build comes up.
'use strict';

var VERSION = '@VERSION@';
var CACHE = 'zorvo-' + VERSION;
var FILES = @FILES@;
var PAGES = @PAGES@;  // the navigable pages, kept without their query

self.addEventListener('install', function (event) {
  event.waitUntil(caches.open(CACHE).then(function (cache) {
    // The pages afresh from the server; the versioned files may come from the HTTP cache,
    // which can hold only this build's under these addresses.
    return Promise.all(PAGES.map(function (f) { return cache.add(new Request(f, { cache: 'reload' })); })
      .concat(FILES.map(function (f) { return cache.add(f); })));
  }).then(function () { return self.skipWaiting(); }));
});

// The build before this one is kept, for a page of it still open (its lazily loaded base
// checks); older ones go.
self.addEventListener('activate', function (event) {
  event.waitUntil(caches.open('zorvo-state').then(function (state) {
    return state.match('current').then(function (r) { return r ? r.text() : ''; }).then(function (previous) {
      var keep = [CACHE, 'zorvo-state'];
      if (previous && previous !== VERSION) keep.push('zorvo-' + previous);
      return state.put('current', new Response(VERSION)).then(function () { return caches.keys(); })
        .then(function (names) {
          return Promise.all(names.filter(function (n) { return /^zorvo-/.test(n) && keep.indexOf(n) < 0; })
            .map(function (n) { return caches.delete(n); }));
        });
    });
  }).then(function () { return self.clients.claim(); }));
});

function cachedPage(url) {
  var path = url.pathname.replace(/\/$/, '/index.html');
  return caches.open(CACHE).then(function (cache) { return cache.match(path, { ignoreSearch: true }); });
}

self.addEventListener('fetch', function (event) {
  var request = event.request;
  var url = new URL(request.url);
  if (request.method !== 'GET' || url.origin !== self.location.origin) return;
  if (request.mode === 'navigate') {
    event.respondWith(fetch(request.url, { cache: 'no-cache', credentials: 'same-origin' }).then(function (response) {
      if (response.ok) return response;
      return cachedPage(url).then(function (hit) { return hit || response; });
    }, function () {
      return cachedPage(url).then(function (hit) { return hit || Response.error(); });
    }));
    return;
  }
  event.respondWith(caches.match(request).then(function (hit) { return hit || fetch(request); }));
});
