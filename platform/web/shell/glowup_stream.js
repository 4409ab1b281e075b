// The game's art, streamed in parts (their index, window.GlowupArt, is written by the build): the
// first part, what the loading screen shows, before the game starts; then the others one at a time,
// in the order a child can reach their screens, while the loading screen plays. Each file goes into
// the asset folder as its part arrives, and the game is told (glowup_art_arrived). A screen change
// whose art is not in yet asks for it (ready): the parts that screen needs are fetched next, and the
// game keeps the screen before on stage until they are in.
//
// Each part is checked against its size and digest; a part that fails (no network, a broken
// transfer) is tried again a little later, and later still while it keeps failing.
"use strict";
window.GlowupStream = (function () {
  const ART = window.GlowupArt;
  const ASSETS = "/assets";
  const RETRY_MS = [500, 1000, 2000, 4000, 8000];
  const arrived = ART.parts.map(() => false);
  const arrivals = [];       // part indexes in the order they came (the page's tests read it)
  let queue = [];            // parts still to fetch after the first, the next first
  let onArrival = null;      // tells the game each file of a part that came
  let onComplete = [];
  let fetching = false;

  const hex = (buffer) => [...new Uint8Array(buffer)].map((b) => b.toString(16).padStart(2, "0")).join("");
  const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

  async function fetchPart(i) {
    const part = ART.parts[i];
    const response = await fetch(part.file);
    if (!response.ok) throw new Error(`HTTP ${response.status}`);
    const bytes = new Uint8Array(await response.arrayBuffer());
    if (bytes.length !== part.size) throw new Error(`${bytes.length} of ${part.size} bytes`);
    if (window.crypto && crypto.subtle && hex(await crypto.subtle.digest("SHA-256", bytes)) !== part.sha256)
      throw new Error("not the part this page was built with");
    return bytes;
  }

  // Fetches part i until it comes (`started`: a fetch of it already under way), then writes its
  // files into the asset folder.
  async function bring(FS, i, started = null) {
    for (let attempt = 0; ; attempt++) {
      try {
        const bytes = await (attempt === 0 && started ? started : fetchPart(i));
        for (const [name, offset, size] of ART.parts[i].files) {
          const path = `${ASSETS}/${name}`;
          FS.mkdirTree(path.slice(0, path.lastIndexOf("/")));
          FS.writeFile(path, bytes.subarray(offset, offset + size));
        }
        arrived[i] = true;
        arrivals.push(i);
        return;
      } catch (e) {
        if (attempt === 0) console.warn(`art: ${ART.parts[i].file} did not come (${e && e.message}); trying again`);
        await sleep(RETRY_MS[Math.min(attempt, RETRY_MS.length - 1)]);
      }
    }
  }

  // The first part is asked for as soon as the page's scripts run, beside the program's download
  // (the program starts only once it has been compiled).
  const firstFetch = fetchPart(0);
  firstFetch.catch(() => {});  // tried again by first() when it fails

  // The first part, before the game starts: `done` once it is in.
  function first(FS, done) {
    FS.mkdirTree(ASSETS);
    bring(FS, 0, firstFetch).then(done);
  }

  // The other parts, one at a time; `told(file)` for each file of a part that came.
  async function rest(FS, told) {
    if (fetching) return;
    fetching = true;
    onArrival = told;
    queue = ART.parts.map((_, i) => i).filter((i) => !arrived[i]);
    while (queue.length) {
      const i = queue.shift();
      await bring(FS, i);
      for (const [name] of ART.parts[i].files) onArrival(name);
    }
    const waiting = onComplete;
    onComplete = [];
    for (const f of waiting) f();
  }

  // Whether the art of `screen` is in; when not, its parts are fetched next, in their order.
  function ready(screen) {
    const needs = ART.screens[screen] || ART.parts.map((_, i) => i);
    const missing = needs.filter((i) => !arrived[i]);
    if (!missing.length) return true;
    queue = missing.filter((i) => queue.includes(i)).concat(queue.filter((i) => !missing.includes(i)));
    return false;
  }

  return {
    first,
    rest,
    ready,
    arrivals,
    complete: () => arrived.every(Boolean),
    // `f` once every part is in (at once when they are).
    whenComplete: (f) => (arrived.every(Boolean) ? f() : onComplete.push(f)),
  };
})();
