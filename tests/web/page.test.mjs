// The page when the browser or the embedding page is unkind: a full storage quota, stored records of
// the wrong shape, two tabs saving, hostile and re-entrant host objects, the test calls outside test
// mode, and a console that the host's answers every frame would flood; and the work the page does
// between frames: the pictures uploaded ahead, the captured picture written over several frames.
import { after, before, describe, test } from "node:test";
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import {
  cannotRun, launch, loadGame, logLines, openTab, root, site, playScript, readPageFile, savesSettled, screen, serve, step, touch, warnLines,
} from "./browser.mjs";

import { readPng } from "./png.mjs";

let server, chromium;
before(async () => {
  server = await serve();
  chromium = await launch();
});
after(async () => {
  await chromium?.close();
  server?.stop();
});

async function freshContext() {
  return chromium.browser.createBrowserContext();
}
async function freshTab(context) {
  const tab = await openTab(context || await freshContext());
  tab.context = context;
  return tab;
}
const frames = (seconds) => Math.round(seconds * 60);
const pageErrors = (tab) => tab.record.errors.filter((e) => e.startsWith("page error"));

// From the start to the photo view's capture (its popup open), and from there back to the menu.
const capture = "wait 11.5\ntap 384 200\nwait 1.5\ntap 700 220\nwait 1\ntap 700 220\nwait 1\ntap 700 220\nwait 1\n" +
  "tap 384 500\nwait 3\nexpect-screen photo_view_playarea\ntap 85 750\nwait 3\n";
const backToMenu = "key back\nwait 1.5\nexpect-screen level_screen\nkey back\nwait 1.5\nexpect-screen HelloWorld\n";
const spots = [[180, 740], [380, 740], [580, 740], [180, 570], [380, 570], [580, 570], [180, 400], [380, 400],
  [580, 400], [180, 235], [380, 235]];
const language = (n) => `tap 100 500\nwait 2.2\ntap ${spots[n - 1][0]} ${spots[n - 1][1]}\nwait 1\n`;
const storedLanguage = async (tab) => {
  const text = (await readPageFile(tab, "/data/settings.ini"))?.toString("utf8") ?? "";
  const m = /^set_language=(\d+)$/m.exec(text);
  return m ? Number(m[1]) : 0;
};
const played = async (tab, script) => assert.equal((await playScript(tab, script)).status, "done", script);

describe("the page's storage", () => {
  test("a full quota: the picture's save fails with one line, the game plays on, and the next saves are tried afresh", { skip: cannotRun("quota") }, async () => {
    const tab = await freshTab(await freshContext());
    // Without the offline copy, whose cache would take the whole small quota by itself.
    await tab.page.evaluateOnNewDocument(() => Object.defineProperty(Navigator.prototype, "serviceWorker", { get: () => undefined }));
    const origin = new URL(server.url).origin;
    // Room for the database (about 72 KiB when empty) and the settings, not for the picture (100 KiB).
    await tab.cdp.send("Storage.overrideQuotaForOrigin", { origin, quotaSize: 165000 });
    await loadGame(tab, server.url);
    await played(tab, capture);
    await savesSettled(tab, 2);
    assert.ok((await readPageFile(tab, "/data/Image_Save.png")).length > 80000, "the picture would fit");
    const failed = warnLines(tab).filter((l) => l.startsWith("storage:"));
    assert.deepEqual(failed, ["storage: could not save Image_Save.png (quota exceeded)"]);
    // The quota back to normal: the language chosen next and the next capture are saved.
    await tab.cdp.send("Storage.overrideQuotaForOrigin", { origin });
    await played(tab, backToMenu + language(5));
    await played(tab, "tap 384 200\nwait 1.5\ntap 700 220\nwait 1\ntap 700 220\nwait 1\ntap 700 220\nwait 1\n" +
      "tap 384 500\nwait 3\nexpect-screen photo_view_playarea\ntap 85 750\nwait 3\n");
    await savesSettled(tab, 4);
    assert.equal(await storedLanguage(tab), 5);
    const picture = await readPageFile(tab, "/data/Image_Save.png");
    await loadGame(tab, server.url);
    assert.equal(await storedLanguage(tab), 5, "the language chosen after the failed save was lost: " + warnLines(tab).join(" | "));
    const again = await readPageFile(tab, "/data/Image_Save.png");
    assert.ok(again && again.equals(picture), "the capture after the failed one was not kept");
    assert.deepEqual(pageErrors(tab), []);
    await tab.context.close();
  });

  test("a save that never ends is a failure after ten seconds, and the next save is tried afresh", async () => {
    const tab = await freshTab(await freshContext());
    await loadGame(tab, server.url);
    await step(tab, 1);
    await savesSettled(tab);
    // The browser's database stops answering: its transactions never end.
    await tab.page.evaluate(() => {
      window.realTransaction = IDBDatabase.prototype.transaction;
      IDBDatabase.prototype.transaction = function () {
        const silent = { result: undefined };
        return { objectStore: () => ({ get: () => silent, put: () => silent }), abort() {} };
      };
    });
    await played(tab, "wait 11.5\n" + language(3));
    await tab.page.waitForFunction(() => GlowupStorage.stats.failures > 0, { timeout: 30000 });
    assert.deepEqual(warnLines(tab).filter((l) => l.startsWith("storage:")), ["storage: could not save settings.ini (timed out)"]);
    await tab.page.evaluate(() => { IDBDatabase.prototype.transaction = window.realTransaction; });
    await played(tab, language(7));
    await savesSettled(tab, 3);
    await loadGame(tab, server.url);
    assert.equal(await storedLanguage(tab), 7);
    await tab.context.close();
  });

  test("the files the earlier page kept in its folder mirror come back on the first visit and are saved anew", async () => {
    const first = await freshTab(await freshContext());
    await loadGame(first, server.url);
    await played(first, "wait 11.5\n" + language(8));
    const settings = [...await readPageFile(first, "/data/settings.ini")];
    await first.context.close();
    const tab = await freshTab(await freshContext());
    await tab.page.goto(`${server.url}glowup_storage.js`);
    await tab.page.evaluate((bytes) => new Promise((resolve, reject) => {
      const r = indexedDB.open("/data", 21);
      r.onupgradeneeded = () => r.result.createObjectStore("FILE_DATA");
      r.onsuccess = () => {
        const tx = r.result.transaction("FILE_DATA", "readwrite");
        tx.objectStore("FILE_DATA").put({ timestamp: new Date(), mode: 33206, contents: new Uint8Array(bytes) }, "/data/settings.ini");
        tx.oncomplete = () => { r.result.close(); resolve(); };
        tx.onabort = () => reject(tx.error);
      };
      r.onerror = () => reject(r.error);
    }), settings);
    await loadGame(tab, server.url);
    assert.equal(await storedLanguage(tab), 8);
    await savesSettled(tab);
    await tab.page.evaluate(() => new Promise((resolve) => {
      const r = indexedDB.deleteDatabase("/data");
      r.onsuccess = r.onerror = r.onblocked = () => resolve();
    }));
    await loadGame(tab, server.url);
    assert.equal(await storedLanguage(tab), 8, "the language was not saved as a record of its own");
    assert.deepEqual(warnLines(tab).filter((l) => l.startsWith("storage:")), []);
    await tab.context.close();
  });

  // What another version of the page, or a broken browser profile, may have left in the storage.
  const leftovers = [
    {
      name: "records of the wrong shape",
      prepare: () => Promise.all([["glowup", "files", ""], ["/data", "FILE_DATA", "/data/"]].map(([db, store, dir]) =>
        new Promise((resolve, reject) => {
          const r = indexedDB.open(db);
          r.onupgradeneeded = () => r.result.createObjectStore(store);
          r.onsuccess = () => {
            const tx = r.result.transaction(store, "readwrite");
            tx.objectStore(store).put({ name: "settings.ini", bytes: "set_language=3", time: "yesterday" }, dir + "settings.ini");
            tx.objectStore(store).put({ timestamp: {}, contents: 7 }, dir + "Image_Save.png");
            tx.oncomplete = () => { r.result.close(); resolve(); };
            tx.onabort = () => reject(tx.error);
          };
          r.onerror = () => reject(r.error);
        }))),
      lines: [
        "storage: the saved record \"Image_Save.png\" is not a saved file; set aside",
        "storage: the saved record \"settings.ini\" is not a saved file; set aside",
      ],
    },
    {
      name: "a newer version of the database without the store",
      prepare: () => Promise.all(["glowup", "/data"].map((db) => new Promise((resolve, reject) => {
        const r = indexedDB.open(db, 99);
        r.onupgradeneeded = () => r.result.createObjectStore("other");
        r.onsuccess = () => { r.result.close(); resolve(); };
        r.onerror = () => reject(r.error);
      }))),
      lines: [],
    },
  ];
  for (const c of leftovers) {
    test(`${c.name}: logged and left aside, and saving goes on`, async () => {
      const tab = await freshTab(await freshContext());
      await tab.page.goto(`${server.url}glowup_storage.js`);
      await tab.page.evaluate(c.prepare);
      await loadGame(tab, server.url);
      assert.deepEqual(warnLines(tab).filter((l) => l.startsWith("storage:")).sort(), c.lines);
      assert.equal(await storedLanguage(tab), 0);
      await played(tab, "wait 11.5\n" + language(4));
      await savesSettled(tab);
      tab.record.console.length = 0;
      await loadGame(tab, server.url);
      assert.equal(await storedLanguage(tab), 4, "the language chosen after the leftovers was lost");
      assert.deepEqual(warnLines(tab).filter((l) => l.startsWith("storage:")), []);
      assert.deepEqual(pageErrors(tab), []);
      await tab.context.close();
    });
  }

  test("two tabs: the language saved in one keeps the picture captured in the other", async () => {
    const context = await freshContext();
    const b = await freshTab(context);
    await loadGame(b, server.url);              // opened before the capture
    const a = await freshTab(context);
    await loadGame(a, server.url);
    await a.page.bringToFront();
    await played(a, capture);
    await savesSettled(a, 2);
    const picture = await readPageFile(a, "/data/Image_Save.png");
    assert.ok(picture, "no capture in the first tab");
    await b.page.bringToFront();
    await played(b, "wait 11.5\n" + language(6));
    await savesSettled(b);
    const c = await freshTab(context);
    await loadGame(c, server.url);
    assert.equal(await storedLanguage(c), 6);
    const kept = await readPageFile(c, "/data/Image_Save.png");
    assert.ok(kept && kept.equals(picture), "the other tab's picture was lost");
    assert.deepEqual([...pageErrors(a), ...pageErrors(b), ...pageErrors(c)], []);
    await context.close();
  });
  test("two tabs: a change saved late by one does not replace the other's newer file", async () => {
    const context = await freshContext();
    const late = await freshTab(context);
    await loadGame(late, server.url);
    const a = await freshTab(context);
    await loadGame(a, server.url);
    await played(a, "wait 11.5\n" + language(6));
    await savesSettled(a);
    // The late tab's change was made a minute before the other tab's, and reaches the storage now.
    const older = (await readPageFile(a, "/data/settings.ini")).toString("utf8").replace("set_language=6", "set_language=2");
    assert.ok(older.includes("set_language=2"));
    await late.page.evaluate((text) => {
      const now = Date.now;
      Date.now = () => now() - 60000;
      GlowupStorage.save("settings.ini", new TextEncoder().encode(text));
      Date.now = now;
    }, older);
    await savesSettled(late);
    const c = await freshTab(context);
    await loadGame(c, server.url);
    assert.equal(await storedLanguage(c), 6);
    await context.close();
  });
});

// "HELD ON_CANVAS WRITING LARGEST_SLICE READ_BACK DECODED_ON_CALL WAITING SCANS_WITH_ROWS":
// pictures in the cache, those the canvas has a copy of, pictures waiting to be written, the most
// pixels decoded ahead in one go, a capture waiting to be read back from the GPU, pictures a screen
// decoded when it asked for them, pictures queued to be decoded ahead now,
// slices between frames that decoded rows and scanned an outline too.
const pictureStats = async (tab) =>
  (await tab.page.evaluate(() => Module.ccall("glowup_picture_stats", "string", [], []))).split(" ").map(Number);

describe("the page's frames", () => {
  test("in real-time play the pictures decoded ahead reach the canvas between frames, before a screen draws them", async () => {
    const tab = await freshTab(await freshContext());
    await loadGame(tab, server.url, "language=en&seed=1");
    // Until decoding ahead has ended and the canvas holds a copy of every picture it decoded (the
    // two can be seen in either order, so both are waited for).
    const deadline = Date.now() + 60000;
    for (;;) {
      const [held, onCanvas] = await pictureStats(tab);
      const decoded = logLines(tab).some((l) => l.startsWith("web: every picture decoded ahead"));
      if (decoded && held > 0 && onCanvas === held) break;
      if (Date.now() > deadline)
        assert.fail(`decoding ahead ended: ${decoded}; the canvas has copies of ${onCanvas} of the ${held} pictures held`);
      await new Promise((resolve) => setTimeout(resolve, 200));
    }
    // No picture was decoded in one go (the screen-sized ones are 786,432 pixels): a slice of rows
    // at a time, each within a few rows of 32,768 pixels, so a frame can stop between any two.
    const [, , , largestSlice, , , , scansWithRows] = await pictureStats(tab);
    assert.ok(largestSlice > 0 && largestSlice <= 32768 + 768 * 32, `${largestSlice} pixels decoded in one go`);
    // A picture's outline is scanned in a step of its own, never with the last slice of its rows.
    assert.equal(scansWithRows, 0, "slices that decoded rows and scanned an outline too");
    assert.deepEqual(pageErrors(tab), []);
    await tab.context.close();
  });

  test("in real-time play each scene change has the pictures of the screens that can follow decoded ahead between frames: the menu's popup opens without a decode", async () => {
    const tab = await freshTab(await freshContext());
    await loadGame(tab, server.url, "language=en&seed=1&log=all");
    const screenNow = () => tab.page.evaluate(() => Module.ccall("glowup_screen", "string", [], []));
    const until = async (what, ok) => {
      const deadline = Date.now() + 60000;
      while (!(await ok())) {
        if (Date.now() > deadline) assert.fail(`never: ${what}`);
        await new Promise((resolve) => setTimeout(resolve, 100));
      }
    };
    // The whole art in and the menu on stage (the loading screen's ten seconds), then until no
    // picture waits to be decoded ahead: those of the screens and popups the menu can open.
    await until("the whole art", () => tab.page.evaluate(() => window.glowupArtComplete === true));
    await until("the main menu", async () => (await screenNow()) === "HelloWorld");
    await until("nothing left to decode ahead", async () => (await pictureStats(tab))[6] === 0);
    const [, , , , , decodedBefore] = await pictureStats(tab);
    // The language button (the popup opens as the finger goes down; the menu logs the finger's lift):
    // the popup's pictures were decoded ahead, none is decoded at the touch.
    const touches = () => logLines(tab).filter((l) => l.startsWith("x= ")).length;
    const before = touches();
    await touch(tab, "start", 100, 500);
    await touch(tab, "end", 100, 500);
    await until("the tap reached the menu", async () => touches() > before);
    const [, , , , , decodedAfter] = await pictureStats(tab);
    assert.equal(decodedAfter - decodedBefore, 0, "pictures decoded when the language popup asked for them");
    assert.deepEqual(pageErrors(tab), []);
    await tab.context.close();
  });

  test("the captured picture is written over several frames, the old file whole until the new one is, within half a second of frames", async () => {
    const tab = await freshTab(await freshContext());
    await loadGame(tab, server.url);
    const toCamera = capture.slice(0, capture.indexOf("tap 85 750"));
    assert.equal((await playScript(tab, toCamera)).status, "done");
    // The camera tapped, a frame at a time from the touch on.
    await touch(tab, "start", 85, 750);
    const seen = [];  // per frame: writes waiting, a capture waiting to be read back, and the file's state
    for (let frame = 0; frame < 300 && !(seen.length && seen.at(-1).file === "whole"); frame++) {
      await step(tab, 1);
      if (frame === 3) await touch(tab, "end", 85, 750);
      const [, , writing, , readBack] = await pictureStats(tab);
      const bytes = await readPageFile(tab, "/data/Image_Save.png");
      let file = "none";
      if (bytes) {
        const png = readPng(bytes);
        assert.deepEqual([png.width, png.height, png.colour], [768, 1024, 6], `a broken file at frame ${frame}`);
        file = "whole";
      }
      seen.push({ writing, readBack, file });
    }
    // The capture's frame only drew it: on a GPU (WebGL) its pixels were read back at the start of
    // the next frame, which began writing them. (Without WebGL, as in Firefox headless, the page
    // draws in software and reads the picture at once: there is no GPU to wait for.)
    if (await tab.page.evaluate(() => typeof GL !== "undefined" && !!GL.currentContext)) {
      const drawn = seen.findIndex((s) => s.readBack === 1);
      assert.ok(drawn >= 0, "the capture was read back in the frame that drew it");
      assert.equal(seen[drawn].writing, 1, "the capture's write was not queued in its frame");
      assert.equal(seen[drawn + 1].readBack, 0, "the capture waited more than a frame to be read back");
    }
    const begun = seen.findIndex((s) => s.writing > 0);
    assert.ok(begun >= 0, "the capture's picture was never waiting to be written: it was written in one frame");
    assert.equal(seen[begun].file, "none", "the file was there in the frame its writing began: it was written in the frame of its capture");
    const done = seen.findIndex((s) => s.file === "whole");
    assert.ok(done > begun, "the file never came");
    assert.ok(done - begun <= 30, `the file took ${done - begun} frames`);
    assert.ok(seen.slice(done).every((s) => s.writing === 0));
    await savesSettled(tab);
    assert.deepEqual(pageErrors(tab), []);
    await tab.context.close();
  });
});

describe("the page's host object", () => {
  // Each host is set up before the page's scripts run; the game must reach its menu and say, once,
  // what was wrong with the host.
  const hostile = [
    {
      name: "a window.glowupHost getter that throws",
      setup: () => Object.defineProperty(window, "glowupHost", { get() { throw new Error("no host here"); } }),
      line: "host: the page's host could not be read (Error: no host here); the built-in host answers",
    },
    {
      name: "a Proxy whose list of keys throws",
      setup: () => { window.glowupHost = new Proxy({}, { ownKeys() { throw new Error("keys refused"); } }); },
      line: "host: the page's host could not be listed (keys refused); the built-in host answers",
    },
    {
      name: "a method whose getter throws",
      setup: () => { window.glowupHost = { get getScaleLevel() { throw new Error("not now"); } }; },
      line: "host: getScaleLevel could not be read (not now); the built-in host answers it",
    },
    {
      name: "a method that throws every frame",
      setup: () => { window.glowupHost = { getScaleLevel: () => { throw new Error("broken"); } }; },
      line: "host: getScaleLevel threw (broken); the built-in host answers it from now on",
    },
    {
      name: "a method that answers a string",
      setup: () => { window.glowupHost = { getScaleLevel: () => "0.8" }; },
      line: "host: getScaleLevel answered \"0.8\", not a number; the built-in host answers it from now on",
    },
    {
      name: "a method that answers an object whose number throws",
      setup: () => { window.glowupHost = { getScaleLevel: () => ({ valueOf() { throw new Error("no number"); } }) }; },
      line: "host: getScaleLevel answered an object, not a number; the built-in host answers it from now on",
    },
    {
      name: "a host method that steps the game from inside its call",
      setup: () => {
        window.glowupHost = { getScaleLevel: () => { Module.ccall("glowup_test_step", null, ["number"], [1]); return 1.0; } };
      },
      line: "web: glowup_test_step was called from inside a call to the page's host; refused",
      repeats: true,
    },
  ];
  for (const c of hostile) {
    test(`${c.name}: logged by name, the game plays on`, async () => {
      const tab = await freshTab(await freshContext());
      await tab.page.evaluateOnNewDocument(c.setup);
      await loadGame(tab, server.url, "test=1&language=en&seed=1&log=all", 20000);
      await step(tab, frames(12.5));
      assert.equal(await screen(tab), "HelloWorld");
      await played(tab, "tap 384 200\nwait 1.5\nexpect-screen level_screen\n");
      const seen = logLines(tab).filter((l) => l === c.line).length;
      assert.ok(c.repeats ? seen > 0 : seen === 1, `"${c.line}" logged ${seen} times: ${logLines(tab).filter((l) => l.startsWith("host:")).slice(0, 5).join(" | ")}`);
      assert.deepEqual(pageErrors(tab), []);
      await tab.context.close();
    });
  }

  test("outside test mode the calls that step the game or play scripts are refused", async () => {
    const tab = await freshTab(await freshContext());
    await tab.page.goto(`${server.url}index.html?language=en`, { waitUntil: "load" });
    await tab.page.waitForFunction(() => window.glowupReady === true, { timeout: 60000 });
    await tab.page.evaluate(() => Module.ccall("glowup_test_step", null, ["number"], [900]));
    assert.equal(await screen(tab), "Loading_Screen", "the page's own test call moved the game on");
    const answer = await tab.page.evaluate(() => Module.ccall("glowup_script_load", "string", ["string"], ["wait 20\n"]));
    assert.equal(answer, "fail refused");
    const lines = logLines(tab);
    assert.ok(lines.includes("web: glowup_test_step answers only in test mode; refused"));
    assert.ok(lines.includes("web: glowup_script_load answers only in test mode; refused"));
    await tab.context.close();
  });
});

describe("the console", () => {
  test("the host's answers of every frame are written once, unless the address asks for every line", async () => {
    for (const [query, few] of [["", true], ["&log=all", false]]) {
      const tab = await freshTab(await freshContext());
      await loadGame(tab, server.url, "test=1&language=en&seed=1" + query);
      await step(tab, frames(14));
      assert.equal(await screen(tab), "HelloWorld");
      const scale = logLines(tab).filter((l) => l === "host: getScaleLevel ()F").length;
      if (few) assert.ok(scale >= 1 && scale <= 3, `${scale} lines of the scale query`);  // once a screen
      else assert.ok(scale > 60, `only ${scale} lines of the scale query with log=all`);
      assert.deepEqual(tab.record.errors, []);
      assert.deepEqual(warnLines(tab).filter((l) => /^(storage|page|host|web):/.test(l)), []);
      await tab.context.close();
    }
  });
});

describe("installed and offline", () => {
  const worker = (tab) => tab.page.evaluate(async () => {
    const none = new Promise((_, no) => setTimeout(() => no(new Error("no service worker took the page")), 20000));
    const r = await Promise.race([navigator.serviceWorker.ready, none]);
    for (let i = 0; i < 100 && !navigator.serviceWorker.controller; i++) await new Promise((ok) => setTimeout(ok, 100));
    return { scope: r.scope, controlled: !!navigator.serviceWorker.controller, caches: await caches.keys() };
  });

  test("the manifest and the icons make the page installable", { skip: cannotRun("manifest") }, async () => {
    const tab = await freshTab(await freshContext());
    await loadGame(tab, server.url);
    const got = await worker(tab);
    assert.equal(got.scope, server.url);
    const manifest = await tab.cdp.send("Page.getAppManifest");
    assert.deepEqual(manifest.errors, []);
    const m = JSON.parse(manifest.data);
    assert.deepEqual([m.name, m.orientation, m.display, m.background_color, m.theme_color],
      ["Glowup", "portrait", "standalone", "#f7c6de", "#d35d9c"]);
    for (const icon of m.icons) {
      const png = readPng(fs.readFileSync(path.join(site, icon.src)));
      assert.equal(`${png.width}x${png.height}`, icon.sizes, icon.src);
    }
    assert.ok(m.icons.some((i) => i.sizes === "192x192") && m.icons.some((i) => i.sizes === "512x512"));
    const installable = await tab.cdp.send("Page.getInstallabilityErrors");
    // The test's browser contexts are private windows, where nothing installs; nothing else may be missing.
    assert.deepEqual(installable.installabilityErrors.filter((e) => e.errorId !== "in-incognito"), []);
    await tab.context.close();
  });

  test("after the first visit the game loads and plays with the network off", async () => {
    const tab = await freshTab(await freshContext());
    await loadGame(tab, server.url);
    assert.equal((await worker(tab)).controlled, true);
    await tab.page.setOfflineMode(true);
    tab.record.errors.length = 0;
    await loadGame(tab, server.url, undefined, 20000);
    await step(tab, frames(12.5));
    assert.equal(await screen(tab), "HelloWorld");
    assert.deepEqual(tab.record.errors, []);
    await tab.context.close();
  });

  test("a new version replaces the old one whole, once no tab runs the old one", async () => {
    const dir = fs.mkdtempSync(path.join(os.tmpdir(), "glowup-site-"));
    fs.cpSync(site, dir, { recursive: true });
    const own = await serve(dir);
    try {
      const context = await freshContext();
      const first = await freshTab(context);
      await loadGame(first, own.url);
      const old = await worker(first);
      assert.equal(old.caches.length, 1);
      // The next version: two of its files change, and its worker with them.
      const mark = (file, text) => fs.appendFileSync(path.join(dir, file), text);
      mark("glowup_host.js", "\n// the next version\n");
      mark("index.html", "<!-- the next version -->\n");
      execFileSync("python3", [path.join(root, "platform/web/make_worker.py"), path.join(root, "platform/web/shell/service_worker.js"), dir]);
      const files = (tab) => tab.page.evaluate(async () => Promise.all(["index.html", "glowup_host.js"].map(
        async (f) => (await (await fetch(f)).text()).includes("the next version"))));
      // A tab opened meanwhile still runs the old version, all of it.
      const second = await freshTab(context);
      await loadGame(second, own.url);
      assert.deepEqual(await files(second), [false, false]);
      const waiting = await second.page.evaluate(async () => {
        const r = await navigator.serviceWorker.getRegistration();
        await r.update().catch(() => {});
        for (let i = 0; i < 200 && !(r.waiting || (r.installing && r.installing.state === "installed")); i++) await new Promise((ok) => setTimeout(ok, 100));
        return !!r.waiting;
      });
      assert.equal(waiting, true, "the new version did not install");
      assert.deepEqual(await files(second), [false, false]);
      await first.page.close();
      await second.page.close();
      // With the old tabs gone, the next visit runs the new version, all of it.
      const third = await freshTab(context);
      let now = [false, false];
      for (let i = 0; i < 20 && !(now[0] && now[1]); i++) {
        await loadGame(third, own.url);
        now = await files(third);
        if (!(now[0] && now[1])) await new Promise((ok) => setTimeout(ok, 250));
      }
      assert.deepEqual(now, [true, true]);
      const caches = (await worker(third)).caches;
      assert.equal(caches.length, 1);
      assert.notEqual(caches[0], old.caches[0]);
      await context.close();
    } finally {
      own.stop();
      fs.rmSync(dir, { recursive: true, force: true });
    }
  });
});
