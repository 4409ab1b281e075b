// The game offline: every file of the page, kept in a cache of its own version (a digest of the files'
// contents, written in by make_worker.py when the page is built). A first visit installs it; from then
// on the page's files come from that cache, with or without a network.
//
// A new version is fetched whole into a cache of its own, each file checked against its digest (a
// server caught halfway through an update fails the install, which is tried again on a later visit).
// It waits until no tab runs the old version, then takes over and the old cache goes: a tab never
// mixes the files of two versions.
"use strict";
const VERSION = "@VERSION@";
const FILES = @FILES@;
const CACHE = "glowup-" + VERSION;

const hex = (buffer) => [...new Uint8Array(buffer)].map((b) => b.toString(16).padStart(2, "0")).join("");

self.addEventListener("install", (event) => {
  event.waitUntil((async () => {
    const cache = await caches.open(CACHE);
    try {
      for (const [file, digest] of Object.entries(FILES)) {
        // Checked with the server: a file the page has just fetched is not sent again.
        const response = await fetch(new Request(file, { cache: "no-cache" }));
        if (!response.ok) throw new Error(`${file}: HTTP ${response.status}`);
        const got = hex(await crypto.subtle.digest("SHA-256", await response.clone().arrayBuffer()));
        if (got !== digest) throw new Error(`${file} is not the file of version ${VERSION}`);
        await cache.put(file, response);
      }
    } catch (e) {
      await caches.delete(CACHE);
      throw e;
    }
  })());
});

self.addEventListener("activate", (event) => {
  event.waitUntil((async () => {
    for (const name of await caches.keys())
      if (name.startsWith("glowup-") && name !== CACHE) await caches.delete(name);
    await self.clients.claim();
  })());
});

self.addEventListener("fetch", (event) => {
  const request = event.request;
  if (request.method !== "GET") return;
  const url = new URL(request.url);
  const scope = new URL(self.registration.scope);
  if (url.origin !== scope.origin || !url.pathname.startsWith(scope.pathname)) return;
  let file = url.pathname.slice(scope.pathname.length);
  if (file === "") file = "index.html";
  if (!Object.prototype.hasOwnProperty.call(FILES, file)) return;
  event.respondWith((async () => {
    const cache = await caches.open(CACHE);
    const kept = await cache.match(file);
    return kept || fetch(request);
  })());
});
