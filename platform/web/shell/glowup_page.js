// The page around the game: the download's progress bar, the data folder in IndexedDB, the game's
// arguments from the address, and the hooks the game and the test driver use.
//
// Address parameters: language=CODE (the device language the game sees), seed=N (the game's random
// source), test=1 (the game waits for the test driver to step it), host-scale=F (what the default
// host answers to getScaleLevel).
"use strict";
(function () {
  const params = new URLSearchParams(location.search);
  const args = [];
  if (params.get("language")) args.push("--language", params.get("language"));
  if (params.get("seed")) args.push("--seed", params.get("seed"));
  if (params.get("test") === "1") args.push("--test");

  const canvas = document.getElementById("canvas");
  const bar = document.getElementById("progress");
  const status = document.getElementById("status");
  const loading = document.getElementById("loading");
  const DATA = "/data";

  // Saves into IndexedDB one at a time; a save asked for while one runs follows it.
  let persisting = false, again = false;
  function persist() {
    if (persisting) { again = true; return; }
    persisting = Module.glowupSaving = true;
    FS.syncfs(false, (err) => {
      persisting = Module.glowupSaving = false;
      if (err) console.warn("storage: could not save the game's data (" + err + ")");
      Module.glowupSaves = (Module.glowupSaves || 0) + 1;
      if (again) { again = false; persist(); }
    });
  }

  window.Module = {
    canvas: canvas,
    arguments: args,
    print: (text) => console.log(text),
    printErr: (text) => console.warn(text),
    glowupTest: params.get("test") === "1",
    glowupHost: window.glowupHost || window.GlowupWebHost.create(),
    setStatus: (text) => {
      // "Downloading data... (done/total)" while the asset pack arrives.
      const m = /\((\d+(?:\.\d+)?)\/(\d+)\)/.exec(text || "");
      if (m) bar.style.width = (100 * Number(m[1]) / Math.max(1, Number(m[2]))).toFixed(1) + "%";
      if (text) status.textContent = text.replace(/\s*\(.*\)$/, "").replace("data...", "the game…");
    },
    preRun: [function () {
      // The data folder is kept in IndexedDB: what it held is read back before the game starts.
      FS.mkdir(DATA);
      FS.mount(IDBFS, {}, DATA);
      Module.addRunDependency("glowup-data");
      FS.syncfs(true, (err) => {
        if (err) console.warn("storage: the saved data could not be read (" + err + "); starting afresh");
        Module.removeRunDependency("glowup-data");
      });
    }],
    glowupPersist: persist,
    glowupFirstFrame: () => {
      window.glowupFirstFrameAt = performance.now();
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
  canvas.addEventListener("contextmenu", (e) => e.preventDefault());
  // A finger on the game is the game's alone: no scrolling, no zoom, and no mouse clicks that the
  // browser would make up after a tap (the game would take them for a second tap).
  for (const type of ["touchstart", "touchmove", "touchend", "touchcancel"])
    canvas.addEventListener(type, (e) => { if (e.cancelable) e.preventDefault(); }, { passive: false });
})();
