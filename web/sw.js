// The page's service worker: it keeps one build's files together in one cache, so a
// second visit starts with no network, and a new build (a new worker, as this file
// carries the version) replaces the whole set at once: never half of each.
"use strict";
var VERSION = "@KESTRUNE_BUILD@";
var FILES = @KESTRUNE_FILES@;
var CACHE = "kestrune-" + VERSION;

self.addEventListener("install", function (event) {
  // Every file, checked with the server (a copy the browser's cache still holds costs
  // a "not modified"), or the install fails and the old build stays in charge.
  event.waitUntil(caches.open(CACHE).then(function (cache) {
    return cache.addAll(FILES.map(function (f) { return new Request(f, { cache: "no-cache" }); }));
  }));
});

self.addEventListener("activate", function (event) {
  event.waitUntil(caches.keys().then(function (keys) {
    return Promise.all(keys.filter(function (k) { return k.indexOf("kestrune-") === 0 && k !== CACHE; })
      .map(function (k) { return caches.delete(k); }));
  }).then(function () { return self.clients.claim(); }));
});

// The page asks a waiting worker to take over while it still shows its loading bar.
self.addEventListener("message", function (event) {
  if (event.data === "kestrune-activate") self.skipWaiting();
});

self.addEventListener("fetch", function (event) {
  var request = event.request;
  if (request.method !== "GET") return;
  var url = new URL(request.url);
  if (url.origin !== self.location.origin) return;
  var name = url.pathname.slice(url.pathname.lastIndexOf("/") + 1) || "index.html";
  if (FILES.indexOf(name) < 0) return;  // the address's options do not make another file
  event.respondWith(caches.open(CACHE).then(function (cache) {
    return cache.match(name).then(function (hit) { return hit || fetch(request); });
  }));
});
