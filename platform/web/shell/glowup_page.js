// The page around the game: the loading bar, the data folder kept by glowup_storage.js, the art streamed
// by glowup_stream.js, the game's arguments from the address, and the hooks the game and the test
// driver use.
//
// Address parameters: language=CODE (the device language the game sees), seed=N (the game's random
// source), test=1 (the game waits for the test driver to step it), host-scale=F (what the default
// host answers to getScaleLevel), log=all (every line of the game's log on the console; otherwise a
// line that comes every frame is shown once).
"use strict";
(function () {
  const params = new URLSearchParams(location.search);
  const args = [];
  if (params.get("language")) args.push("--language", params.get("language"));
  if (params.get("seed")) args.push("--seed", params.get("seed"));
  if (params.get("test") === "1") args.push("--test");
  if (params.get("log") === "all") args.push("--log-all");

  const canvas = document.getElementById("canvas");
  const bar = document.getElementById("progress");
  const status = document.getElementById("status");
  const loading = document.getElementById("loading");
  const DATA = "/data";

  // A file of the data folder that the game saved this frame goes to the page's storage.
  function persist(name) {
    let bytes;
    try {
      bytes = FS.readFile(`${DATA}/${name}`);
    } catch (e) {
      return;  // gone again: nothing is ever deleted from the storage
    }
    GlowupStorage.save(name, bytes);
  }
  // The page's sound is made now, while the game downloads, and held silent until the child's first
  // gesture wakes it: making it is slow the first time in a browser (its sound device opens), too
  // slow for the frame of that first touch, in which the game opens its sound (deferred_audio.cpp).
  const Sound = window.AudioContext || window.webkitAudioContext;
  let sound;
  try {
    sound = Sound ? new Sound() : undefined;
    if (sound && sound.state === "running") sound.suspend();
  } catch (e) {
    sound = undefined;  // no sound device: the game makes its own attempt at the first touch
  }
  const wake = () => { if (sound && sound.state === "suspended") sound.resume(); };
  for (const type of ["touchstart", "touchend", "mousedown", "keydown"]) document.addEventListener(type, wake, true);
  window.Module = {
    canvas: canvas,
    // SDL's sound for the browser takes the context it finds here instead of making one.
    SDL2: sound ? { audioContext: sound } : undefined,
    arguments: args,
    print: (text) => console.log(text),
    printErr: (text) => console.warn(text),
    glowupTest: params.get("test") === "1",
    // The host the game reads (web_host.cpp): an embedding page's window.glowupHost, else the
    // built-in one, which also answers for any method of the page's host that fails.
    glowupHostBuiltIn: window.GlowupWebHost.create(),
    setStatus: (text) => {
      // "Preparing... (done/total)" while the saved files and the first part of the art arrive.
      const m = /\((\d+(?:\.\d+)?)\/(\d+)\)/.exec(text || "");
      if (m) bar.style.width = (100 * Number(m[1]) / Math.max(1, Number(m[2]))).toFixed(1) + "%";
      if (text) status.textContent = text.replace(/\s*\(.*\)$/, "").replace("data...", "the game…");
    },
    preRun: [function () {
      // The saved files are read back into the data folder, and the loading screen's art is in the
      // asset folder, before the game starts.
      FS.mkdir(DATA);
      Module.addRunDependency("glowup-data");
      GlowupStorage.load(FS, DATA, () => Module.removeRunDependency("glowup-data"));
      Module.addRunDependency("glowup-art");
      GlowupStream.first(FS, () => Module.removeRunDependency("glowup-art"));
    }],
    // A screen change asks whether the next screen's art is in (it waits while it is not).
    glowupArtReady: (screen) => GlowupStream.ready(screen),
    glowupPersist: persist,
    glowupFirstFrame: () => {
      window.glowupFirstFrameAt = performance.now();
      // The rest of the art while the loading screen plays.
      GlowupStream.rest(FS, (file) => Module.ccall("glowup_art_arrived", null, ["string"], [file]));
      bar.style.width = "100%";
      loading.hidden = true;
      loading.style.display = "none";
    },
    glowupStarted: () => { window.glowupReady = true; },
    onAbort: (what) => {
      status.textContent = "The game stopped: " + what;
      loading.hidden = false;
      loading.style.display = "";
    },
  };
  // Offline after the first visit: the service worker keeps this version's files (service_worker.js).
  // It is set up once the art is all in, so that on a first visit its download of the files (checked
  // with the server, which has just sent them) never competes with the art the game waits for.
  const workers = navigator.serviceWorker;
  if (workers && window.isSecureContext) {
    GlowupStream.whenComplete(() => {
      window.glowupArtComplete = true;
      workers.register("service_worker.js").catch((e) => {
        console.warn("page: the game cannot be kept for offline play (" + (e && e.message) + ")");
      });
    });
  } else {
    GlowupStream.whenComplete(() => { window.glowupArtComplete = true; });
  }
  canvas.addEventListener("contextmenu", (e) => e.preventDefault());
  // A finger on the game is the game's alone: no scrolling, no zoom, and no mouse clicks that the
  // browser would make up after a tap (the game would take them for a second tap).
  for (const type of ["touchstart", "touchmove", "touchend", "touchcancel"])
    canvas.addEventListener(type, (e) => { if (e.cancelable) e.preventDefault(); }, { passive: false });
})();
