// The default host of the game on a web page, answering the host methods the way the desktop host
// does: getScaleLevel answers the page's host-scale parameter (1.0 when not given), extiDialog asks
// whether to leave, ads do nothing. Rating, sharing and more games first show a parental gate (a
// grown-up holds a button for three seconds) before anything leaves the game; sharing offers the
// captured "Image_Save.png" to the browser's share sheet where there is one, else as a download.
//
// A page that embeds the game may set window.glowupHost to an object of its own, one function per
// host method (a function's `signature` property may give its JNI signature, e.g. "()F").
// Every action of this host is also told as a "glowup-host" event on window ({method, action}).
"use strict";
window.GlowupWebHost = {
  HOLD_MS: 3000,

  create(options) {
    options = options || {};
    const params = new URLSearchParams(location.search);
    const scale = Number.parseFloat(params.get("host-scale"));
    const tell = (method, action, extra) => {
      const detail = Object.assign({ method, action }, extra || {});
      (window.glowupHostEvents = window.glowupHostEvents || []).push(detail);
      window.dispatchEvent(new CustomEvent("glowup-host", { detail }));
    };
    const dialog = (title, text, buttons) => GlowupWebHost.dialog(title, text, buttons);
    const gate = (method, then) => GlowupWebHost.gate(method, tell, then);
    const open = (method, url, thanks) => {
      if (url) {
        window.open(url, "_blank", "noopener");
        tell(method, "opened", { url });
      } else {
        dialog("Thank you!", thanks, [["OK"]]);
        tell(method, "nothing to open");
      }
    };
    const share = (method) => gate(method, () => GlowupWebHost.sharePicture(method, tell));
    const nothing = () => {};
    return {
      getScaleLevel: () => (Number.isFinite(scale) && scale > 0 ? scale : 1.0),
      extiDialog: () => dialog("Glowup", "Do you want to quit the game?", [
        ["Keep playing"],
        ["Quit", () => { GlowupWebHost.quit(); tell("extiDialog", "quit"); }],
      ]),
      displayVideoAds: nothing,
      AppLovin_FullAd: nothing,
      showChartboost_FULLAD: nothing,
      shareApp: () => share("shareApp"),
      shareFb: () => share("shareFb"),
      shareTwitter: () => share("shareTwitter"),
      rateUs: () => gate("rateUs", () => open("rateUs", options.rateUrl,
          "Rating the game is done in the app store of your phone or tablet.")),
      MORE_GAME_BUTTON: () => gate("MORE_GAME_BUTTON", () => open("MORE_GAME_BUTTON", options.moreGamesUrl,
          "More games are in the app store of your phone or tablet.")),
    };
  },

  // The page's host object as the game reads it: every look at it (its list of functions, each
  // function and its signature, each call and its answer) is guarded. A host that cannot be listed
  // is replaced by the built-in one; a function that cannot be read, throws, or answers something
  // that is not a number is noted once by name and the built-in host answers it from then on.
  // Notes collect in `notes` for the game's log.
  guard(pageHost, builtIn) {
    const notes = [];
    const table = {};
    const text = (v) => {
      try {
        if (typeof v === "string") return JSON.stringify(v.slice(0, 40));
        if (v === null || typeof v === "undefined" || typeof v === "number" || typeof v === "boolean") return String(v);
        return typeof v === "object" ? "an object" : "a " + typeof v;
      } catch (e) {
        return "something unreadable";
      }
    };
    const why = (e) => {
      try { return String(e && e.message !== undefined ? e.message : e).slice(0, 120); } catch (x) { return "unreadable"; }
    };
    const fromBuiltIn = (name) => {
      const fn = builtIn[name];
      if (typeof fn !== "function") return null;
      const sig = typeof fn.signature === "string" && fn.signature.length ? fn.signature : "-";
      return { fn, self: builtIn, sig, arity: fn.length, builtIn: true };
    };
    let names = null;
    if (pageHost === builtIn) {
      names = Object.keys(builtIn);
    } else if (pageHost === null || (typeof pageHost !== "object" && typeof pageHost !== "function")) {
      notes.push(`host: the page's host is ${text(pageHost)}, not an object; the built-in host answers`);
    } else {
      try {
        names = Object.keys(pageHost);
        if (!Array.isArray(names)) throw new Error("no list of names");
      } catch (e) {
        names = null;
        notes.push(`host: the page's host could not be listed (${why(e)}); the built-in host answers`);
      }
    }
    if (names === null) {
      pageHost = builtIn;
      names = Object.keys(builtIn);
    }
    for (const name of names) {
      if (typeof name !== "string" || !/^[A-Za-z0-9_]+$/.test(name)) continue;
      try {
        const fn = pageHost[name];
        if (typeof fn !== "function") continue;
        let sig = fn.signature;
        sig = typeof sig === "string" && sig.length ? sig.split(" ").join("") : "-";
        const arity = fn.length;
        table[name] = { fn, self: pageHost, sig, arity: Number.isInteger(arity) && arity >= 0 ? arity : 0, builtIn: pageHost === builtIn };
      } catch (e) {
        notes.push(`host: ${name} could not be read (${why(e)}); the built-in host answers it`);
        const own = fromBuiltIn(name);
        if (own) table[name] = own;
      }
    }
    const numeric = (v) => (typeof v === "boolean" ? (v ? 1 : 0) : v);
    const fallBack = (name, entry, args) => {
      const own = fromBuiltIn(name);
      table[name] = own || { broken: true };
      if (!own || entry.builtIn) return 0;
      try {
        const v = numeric(Reflect.apply(own.fn, builtIn, args));
        return typeof v === "number" && Number.isFinite(v) ? v : 0;
      } catch (e) {
        return 0;
      }
    };
    return {
      notes,
      // "NAME SIGNATURE ARITY" lines ("-" for no signature).
      listing() {
        let out = "";
        for (const [name, e] of Object.entries(table)) out += `${name} ${e.sig} ${e.arity}\n`;
        return out;
      },
      // Calls the function for the host method; answers a number (0 for a method without an answer).
      call(name, args, answers) {
        const entry = table[name];
        if (!entry || entry.broken) return 0;
        let v;
        try {
          v = numeric(Reflect.apply(entry.fn, entry.self, args));
        } catch (e) {
          notes.push(`host: ${name} threw (${why(e)}); the built-in host answers it from now on`);
          return fallBack(name, entry, args);
        }
        if (!answers) return 0;
        if (typeof v === "number" && Number.isFinite(v)) return v;
        notes.push(`host: ${name} answered ${text(v)}, not a number; the built-in host answers it from now on`);
        return fallBack(name, entry, args);
      },
    };
  },

  // A small dialog over the game; buttons are [label, action] pairs, each closes the dialog.
  // onClose runs whenever it closes (a button, the back key, or another dialog taking its place).
  dialog(title, text, buttons, onClose) {
    const box = document.getElementById("dialog");
    document.getElementById("dialog-title").textContent = title;
    document.getElementById("dialog-text").textContent = text;
    const row = document.getElementById("dialog-buttons");
    row.replaceChildren();
    // While it is open, the back keys belong to it (they cancel) and do not reach the game.
    const keys = (e) => {
      if (e.key !== "Escape" && e.key !== "Backspace") return;
      e.stopImmediatePropagation();
      e.preventDefault();
      if (e.type === "keydown") { close(); if (buttons[0][1]) buttons[0][1](); }
    };
    let open = true;
    const close = () => {
      if (!open) return;
      open = false;
      if (GlowupWebHost.closeOpen === close) GlowupWebHost.closeOpen = null;
      if (onClose) onClose();
      box.hidden = true;
      row.replaceChildren();
      window.removeEventListener("keydown", keys, true);
      window.removeEventListener("keyup", keys, true);
    };
    if (GlowupWebHost.closeOpen) GlowupWebHost.closeOpen();
    GlowupWebHost.closeOpen = close;
    window.addEventListener("keydown", keys, true);
    window.addEventListener("keyup", keys, true);
    const made = buttons.map(([label, action], i) => {
      const b = document.createElement("button");
      b.textContent = label;
      if (i === buttons.length - 1 && buttons.length > 1) b.className = "main";
      b.addEventListener("click", () => { close(); if (action) action(); });
      row.appendChild(b);
      return b;
    });
    box.hidden = false;
    return { box, row, buttons: made, close };
  },

  // The parental gate: "then" runs only after a grown-up has held the button for HOLD_MS without
  // letting go; letting go early starts over; Cancel (or the back key) leaves without doing anything,
  // and ends a hold under way.
  gate(method, tell, then) {
    let start = 0, timer = 0, frame = 0;
    const reset = () => {
      clearTimeout(timer);
      cancelAnimationFrame(frame);
      start = 0;
      held.style.width = "0";
    };
    const d = GlowupWebHost.dialog("Ask a grown-up",
      "This leaves the game. A grown-up can go on by holding the button for three seconds.",
      [["Cancel", () => tell(method, "cancelled")]], reset);
    const hold = document.createElement("button");
    hold.className = "main";
    hold.id = "gate-hold";
    hold.textContent = "Hold for 3 seconds";
    const held = document.createElement("span");
    held.className = "held";
    hold.appendChild(held);
    d.row.appendChild(hold);
    const grow = () => {
      if (!start) return;
      held.style.width = Math.min(100, (100 * (performance.now() - start)) / GlowupWebHost.HOLD_MS) + "%";
      frame = requestAnimationFrame(grow);
    };
    hold.addEventListener("pointerdown", (e) => {
      e.preventDefault();
      reset();
      start = performance.now();
      grow();
      timer = setTimeout(() => {
        reset();
        d.close();
        tell(method, "gate passed");
        then();
      }, GlowupWebHost.HOLD_MS);
    });
    for (const ev of ["pointerup", "pointerleave", "pointercancel"]) hold.addEventListener(ev, reset);
    hold.addEventListener("contextmenu", (e) => e.preventDefault());
    tell(method, "gate shown");
  },

  // The captured picture to the share sheet, or as a download; without a picture, the page's address.
  sharePicture(method, tell) {
    let bytes = null;
    try { bytes = FS.readFile("/data/Image_Save.png"); } catch (e) { bytes = null; }
    if (!bytes) {
      if (navigator.share) {
        navigator.share({ title: "Glowup", url: location.href.split("?")[0] }).catch(() => {});
        tell(method, "shared the page");
      } else {
        GlowupWebHost.dialog("Glowup", "Share this page: " + location.href.split("?")[0], [["OK"]]);
        tell(method, "showed the address");
      }
      return;
    }
    const file = new File([bytes], "Image_Save.png", { type: "image/png" });
    if (navigator.canShare && navigator.share && navigator.canShare({ files: [file] })) {
      navigator.share({ files: [file], title: "Glowup" }).catch(() => {});
      tell(method, "share sheet", { bytes: bytes.length });
      return;
    }
    const url = URL.createObjectURL(file);
    const a = document.createElement("a");
    a.href = url;
    a.download = "Image_Save.png";
    document.body.appendChild(a);
    a.click();
    a.remove();
    setTimeout(() => URL.revokeObjectURL(url), 60000);
    tell(method, "download", { bytes: bytes.length });
  },

  // A page cannot close itself: the game stops and the page says goodbye, with a way back in.
  quit() {
    if (typeof Module !== "undefined" && Module.pauseMainLoop) Module.pauseMainLoop();
    GlowupWebHost.dialog("Bye for now!", "Thank you for playing Glowup.", [["Play again", () => location.reload()]]);
  },
};
