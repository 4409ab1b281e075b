// The game on its page, in Debian's Chromium (or Firefox ESR) headless: loading, the screens, input, the host
// bridge, stored data across reloads, and pictures against the desktop runner's pictures of the
// same scripts.
import { after, before, describe, test } from "node:test";
import assert from "node:assert/strict";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import {
  backKey, cannotRun, engine, launch, loadGame, logLines, openTab, playDesktop, playScript, readPageFile, root, savesSettled, screen, serve, step, touch,
  watchSoundReads,
} from "./browser.mjs";
import { difference, readPng } from "./png.mjs";

const scripts = path.join(root, "tests/web/scripts");
const tourScript = fs.readFileSync(path.join(scripts, "tour.txt"), "utf8");
const outDir = path.join(root, engine === "chromium" ? "build-web/test-pictures" : `build-web/test-pictures-${engine}`);
// Same game, same art: the browser's WebGL and the desktop's software renderer differ in the
// rounding of edges and in how a picture drawn smaller is sampled (the popup's snapshot of the
// look, about 1.2% of its pixels); a screen with a picture missing or moved is far beyond that
// (the menu's title in two languages: 5.5%).
const kMeanLimit = 3.0;
const kDistantLimit = 0.015;

let server, chromium;
before(async () => {
  server = await serve();
  chromium = await launch();
  fs.rmSync(outDir, { recursive: true, force: true });
  fs.mkdirSync(path.join(outDir, "web"), { recursive: true });
  fs.mkdirSync(path.join(outDir, "desktop"), { recursive: true });
});
after(async () => {
  await chromium?.close();
  server?.stop();
});

// A tab in a browser context of its own: its own IndexedDB, as a first visit.
async function freshTab(options, contextOptions) {
  const context = await chromium.browser.createBrowserContext(contextOptions);
  const tab = await openTab(context, options);
  tab.context = context;
  return tab;
}

const frames = (seconds) => Math.round(seconds * 60);
const noErrors = (tab) => assert.deepEqual(tab.record.errors, [], "the console and the network reported errors");

describe("the page", () => {
  test("loads without a console error, draws the loading screen at once and plays on its own", async () => {
    const tab = await freshTab();
    await tab.page.goto(`${server.url}index.html`, { waitUntil: "load" });
    await tab.page.waitForFunction(() => window.glowupFirstFrameAt > 0, { timeout: 60000 });
    assert.equal(await tab.page.evaluate(() => document.getElementById("loading").hidden), true, "the progress bar stays up");
    assert.equal(await screen(tab), "Loading_Screen");
    // The browser's own frames move the game on, and it draws them.
    await tab.page.evaluate(() => Module.ccall("glowup_frame_stats", "string", [], []));
    await new Promise((r) => setTimeout(r, 1500));
    const drawn = Number((await tab.page.evaluate(() => Module.ccall("glowup_frame_stats", "string", [], []))).split(" ")[0]);
    assert.ok(drawn >= 30, `only ${drawn} frames drawn in 1.5 s`);
    assert.ok(logLines(tab).includes("main: native library loaded, creating the application"));
    noErrors(tab);
    await tab.context.close();
  });

  test("the canvas fills the viewport with the design stretched over it, at the screen's own pixel density", async () => {
    const cases = [
      { width: 768, height: 1024, scale: 1 },
      { width: 390, height: 844, scale: 3 },   // a phone
      { width: 1280, height: 720, scale: 1 },  // a desktop window, not 3:4: stretched, no borders
    ];
    for (const c of cases) {
      const tab = await freshTab(c);
      await loadGame(tab, server.url);
      const got = await tab.page.evaluate(() => {
        const canvas = document.getElementById("canvas");
        const r = canvas.getBoundingClientRect();
        return { cssW: r.width, cssH: r.height, pxW: canvas.width, pxH: canvas.height };
      });
      assert.deepEqual(got, { cssW: c.width, cssH: c.height, pxW: c.width * c.scale, pxH: c.height * c.scale }, JSON.stringify(c));
      // A touch at a design point lands on that design point, whatever the canvas.
      await step(tab, frames(11.5));
      await touch(tab, "start", 600, 300);
      await step(tab, 1);
      await touch(tab, "end", 600, 300);
      await step(tab, 1);
      // Within the rounding of one CSS pixel to the design's units.
      const slack = Math.max(768 / c.width, 1024 / c.height);
      const ends = logLines(tab).map((l) => /^x= ([\d.]+) {2}y = ([\d.]+)$/.exec(l)).filter(Boolean);
      assert.ok(ends.some((m) => Math.abs(m[1] - 600) <= slack && Math.abs(m[2] - 300) <= slack),
        `touch mapping on ${JSON.stringify(c)}: ${ends.map((m) => m[0]).join(", ")}`);
      noErrors(tab);
      await tab.context.close();
    }
  });
});

describe("input", () => {
  test("a second finger is a second touch, the mouse is a finger, Escape and Backspace are the back key", { skip: cannotRun("fingers") }, async () => {
    const tab = await freshTab();
    await loadGame(tab, server.url);
    await step(tab, frames(11.5));
    assert.equal(await screen(tab), "HelloWorld");
    const soundOn = "audio: sound on after the first touch";
    assert.ok(!logLines(tab).includes(soundOn), "sound before any gesture");
    await playScript(tab, "tap 384 200\nwait 1.5\n");
    assert.equal(await screen(tab), "level_screen");
    // The first touch opened the sound and started the music the game asked for at start.
    assert.ok(logLines(tab).includes(soundOn));
    assert.deepEqual(logLines(tab).filter((l) => l.startsWith("audio: no") || l.startsWith("audio: cannot")), []);

    // Two fingers on the hub's background: each ends as a touch of its own.
    const a = { x: 200, y: 1024 - 150 }, b = { x: 500, y: 1024 - 120 };  // CSS pixels of the 768 x 1024 tab
    await tab.cdp.send("Input.dispatchTouchEvent", { type: "touchStart", touchPoints: [{ ...a, id: 0 }] });
    await tab.cdp.send("Input.dispatchTouchEvent", { type: "touchStart", touchPoints: [{ ...a, id: 0 }, { ...b, id: 1 }] });
    await step(tab, 1);
    await tab.cdp.send("Input.dispatchTouchEvent", { type: "touchEnd", touchPoints: [{ ...a, id: 0 }] });
    await tab.cdp.send("Input.dispatchTouchEvent", { type: "touchEnd", touchPoints: [] });
    await step(tab, 1);
    const lines = logLines(tab);
    assert.ok(lines.includes("x= 200.000000  y = 150.000000"), "the first finger's end");
    assert.ok(lines.includes("x= 500.000000  y = 120.000000"), "the second finger's end");

    // The mouse.
    await tab.page.mouse.move(250, 1024 - 100);
    await tab.page.mouse.down();
    await step(tab, 1);
    await tab.page.mouse.up();
    await step(tab, 1);
    assert.ok(logLines(tab).includes("x= 250.000000  y = 100.000000"), "a click is a touch");

    // The back keys, from the hub back to the menu, each time.
    for (const key of ["Escape", "Backspace"]) {
      await playScript(tab, "tap 384 200\nwait 1.5\n");
      assert.equal(await screen(tab), "level_screen");
      await tab.page.keyboard.press(key);
      await step(tab, frames(0.5));
      assert.equal(await screen(tab), "HelloWorld", `${key} goes back`);
    }
    noErrors(tab);
    await tab.context.close();
  });

  test("a hidden page sends the game to the background; showing it brings it back", async () => {
    const tab = await freshTab();
    await loadGame(tab, server.url);
    const setHidden = (hidden) => tab.page.evaluate((h) => {
      Object.defineProperty(document, "hidden", { configurable: true, get: () => h });
      Object.defineProperty(document, "visibilityState", { configurable: true, get: () => (h ? "hidden" : "visible") });
      document.dispatchEvent(new Event("visibilitychange"));
    }, hidden);
    await setHidden(true);
    await step(tab, frames(12));
    assert.equal(await screen(tab), "Loading_Screen", "no game time passes in the background");
    await setHidden(false);
    await step(tab, frames(11));
    assert.equal(await screen(tab), "HelloWorld", "the loading screen's time goes on in the foreground");
    noErrors(tab);
    await tab.context.close();
  });

  test("the first touch opens the sound through the page's own sound, made before the first frame and silent until then", async () => {
    const tab = await freshTab();
    // Every sound context the page makes, and whether the game had drawn its first frame by then.
    await tab.page.evaluateOnNewDocument(() => {
      const Real = window.AudioContext;
      window.soundsMade = [];
      window.AudioContext = class extends Real {
        constructor(...args) {
          super(...args);
          window.soundsMade.push(window.glowupFirstFrameAt > 0 ? "after the first frame" : "before it");
        }
      };
    });
    await loadGame(tab, server.url);
    await step(tab, frames(11.5));
    assert.equal(await screen(tab), "HelloWorld");
    const made = () => tab.page.evaluate(() => window.soundsMade);
    assert.deepEqual(await made(), ["before it"]);
    assert.notEqual(await tab.page.evaluate(() => Module.SDL2.audioContext.state), "running", "sound before any gesture");
    await playScript(tab, "tap 384 200\nwait 1.5\n");
    assert.equal(await screen(tab), "level_screen");
    assert.ok(logLines(tab).includes("audio: sound on after the first touch"));
    // The touch made no context of its own: the page's is the one the game's sound plays through.
    assert.deepEqual(await made(), ["before it"]);
    assert.ok(await tab.page.evaluate(() => Module.SDL2.audio.scriptProcessorNode.context === Module.SDL2.audioContext));
    // Firefox headless has no sound device: its context stays held whatever the gesture.
    if (engine === "chromium") assert.equal(await tab.page.evaluate(() => Module.SDL2.audioContext.state), "running");
    noErrors(tab);
    await tab.context.close();
  });

  test("in real-time play the sound is opened and its effects loaded between frames: the first touch loads no effect", async () => {
    const tab = await freshTab();
    await loadGame(tab, server.url, "language=en&seed=1");
    // Every sound file the game opens from now on.
    await watchSoundReads(tab);
    // Every effect of the art, once the whole art is in (a local server brings it within the
    // loading screen's first seconds; the effects that come later are loaded ahead as they come).
    await tab.page.waitForFunction(() => window.glowupArtComplete === true, { timeout: 60000 });
    const effects = await tab.page.evaluate(() =>
      FS.readdir("/assets").filter((f) => /\.(mp3|wav)$/.test(f) && f !== "Moonfest.mp3").map((f) => `/assets/${f}`));
    assert.ok(effects.length > 10);
    // Before any gesture, on the loading screen: each effect loaded, the sound opened on the page's
    // context, still silent.
    await tab.page.waitForFunction((all) => all.every((f) => window.soundsOpened.includes(f)), { timeout: 60000 }, effects);
    assert.ok(await tab.page.evaluate(() => Module.SDL2.audio.scriptProcessorNode.context === Module.SDL2.audioContext));
    assert.notEqual(await tab.page.evaluate(() => Module.SDL2.audioContext.state), "running", "sound before any gesture");
    await tab.page.waitForFunction(() => Module.ccall("glowup_screen", "string", [], []) === "HelloWorld", { timeout: 60000 });
    // The language button: its click sound plays at the touch. The music starts there too and
    // streams from its file; no effect is loaded.
    const before = await tab.page.evaluate(() => window.soundsOpened.length);
    await touch(tab, "start", 100, 500);
    await new Promise((resolve) => setTimeout(resolve, 50));
    await touch(tab, "end", 100, 500);
    await new Promise((resolve) => setTimeout(resolve, 500));
    const opened = await tab.page.evaluate((n) => window.soundsOpened.slice(n), before);
    assert.deepEqual(opened.filter((f) => !f.endsWith("/Moonfest.mp3")), [], "effects loaded at the touch");
    if (engine === "chromium") assert.equal(await tab.page.evaluate(() => Module.SDL2.audioContext.state), "running");
    noErrors(tab);
    await tab.context.close();
  });

  test("in real-time play no frame decodes or converts a whole effect: the browser decodes each, its samples come a slice at a time", async () => {
    const tab = await freshTab();
    await loadGame(tab, server.url, "language=en&seed=1");
    await tab.page.waitForFunction(() => window.glowupArtComplete === true, { timeout: 60000 });
    const effects = await tab.page.evaluate(() => FS.readdir("/assets").filter((f) => /\.(mp3|wav)$/.test(f) && f !== "Moonfest.mp3").length);
    // The effects of the art's later parts are loaded as their parts come, after the first ones:
    // the stats are read once every effect has been loaded, one way or the other.
    const stats = async () => (await tab.page.evaluate(() => Module.ccall("glowup_sound_stats", "string", [], []))).split(" ").map(Number);
    const deadline = Date.now() + 60000;
    let [inSlices, whole, largest] = await stats();
    while (inSlices + whole < effects && Date.now() < deadline) {
      await new Promise((resolve) => setTimeout(resolve, 200));
      [inSlices, whole, largest] = await stats();
    }
    // Every effect from the browser's decoder (the mp3 ones and the wav one), none loaded whole in a
    // frame; a slice is at most 8,192 frames of the mixer's two channels.
    assert.deepEqual([inSlices, whole], [effects, 0]);
    assert.ok(largest > 0 && largest <= 8192 * 2, `${largest} samples taken over in one go`);
    // They play: the click of the language button at the first touch, with nothing logged against it.
    await tab.page.waitForFunction(() => Module.ccall("glowup_screen", "string", [], []) === "HelloWorld", { timeout: 60000 });
    const taps = () => logLines(tab).filter((l) => l.startsWith("x= ")).length;
    const tapsBefore = taps();
    await touch(tab, "start", 100, 500);
    await touch(tab, "end", 100, 500);
    while (taps() === tapsBefore) await new Promise((resolve) => setTimeout(resolve, 50));
    assert.deepEqual(logLines(tab).filter((l) => l.startsWith("audio: no") || l.startsWith("audio: cannot")), []);
    noErrors(tab);
    await tab.context.close();
  });
});

describe("the screens, as on the desktop", () => {
  let tab, played;
  before(async () => {
    tab = await freshTab();
    await loadGame(tab, server.url);
    played = await playScript(tab, tourScript, { shotsDir: path.join(outDir, "web") });
    playDesktop(tourScript, path.join(outDir, "desktop"));
  });
  after(async () => tab?.context.close());

  test("the tour script runs to its end in the browser, every expectation met", () => {
    assert.equal(played.status, "done");
    assert.equal(Object.keys(played.shots).length, 10);
    noErrors(tab);
  });

  test("every picture matches the desktop runner's picture of the same moment", () => {
    const report = [];
    for (const [file, bytes] of Object.entries(played.shots)) {
      const web = readPng(bytes);
      const desktop = readPng(fs.readFileSync(path.join(outDir, "desktop", file)));
      assert.equal(web.width, 768, file);
      assert.equal(web.height, 1024, file);
      const d = difference(web, desktop);
      report.push(`${file}: mean ${d.mean.toFixed(3)}, far ${(100 * d.distantShare).toFixed(3)}%`);
      assert.ok(d.mean < kMeanLimit && d.distantShare < kDistantLimit, `${file} differs: ${report.at(-1)}`);
    }
    fs.writeFileSync(path.join(outDir, "differences.txt"), report.join("\n") + "\n");
  });

  test("the capture is Image_Save.png, 768 x 1024 with alpha, the desktop's picture, kept in IndexedDB across a reload", async () => {
    const saved = await readPageFile(tab, "/data/Image_Save.png");
    assert.ok(saved, "no Image_Save.png in the data folder");
    const png = readPng(saved);
    assert.deepEqual([png.width, png.height, png.colour], [768, 1024, 6]);
    // The look the desktop runner captured at the same moment.
    const d = difference(png, readPng(fs.readFileSync(path.join(outDir, "desktop", "Image_Save.png"))));
    assert.ok(d.mean < kMeanLimit && d.distantShare < kDistantLimit,
      `Image_Save.png differs from the desktop's: mean ${d.mean.toFixed(3)}, far ${(100 * d.distantShare).toFixed(3)}%`);
    await savesSettled(tab);
    await loadGame(tab, server.url);
    const again = await readPageFile(tab, "/data/Image_Save.png");
    assert.ok(again && again.equals(saved), "the picture did not come back after the reload");
    noErrors(tab);
  });
});

describe("the host bridge", () => {
  // To the photo popup, and its share button.
  const photo = "wait 11.5\ntap 384 200\nwait 1.5\ntap 700 220\nwait 1\ntap 700 220\nwait 1\ntap 700 220\nwait 1\n" +
    "tap 384 500\nwait 3\nexpect-screen photo_view_playarea\ntap 85 750\nwait 3\n" +
    "tap 260 280\nwait 0.5\nexpect-log host: shareFb ()V\nexpect-log ShareFb\n";
  const hostEvents = (tab) => tab.page.evaluate(() => (window.glowupHostEvents || []).map((e) => `${e.method} ${e.action}`));

  test("Cancel while the gate's button is held ends the hold: the three seconds pass and nothing leaves the game", async () => {
    const tab = await freshTab();
    await loadGame(tab, server.url);
    assert.equal((await playScript(tab, photo)).status, "done");
    const box = await (await tab.page.$("#gate-hold")).boundingBox();
    await tab.page.mouse.move(box.x + box.width / 2, box.y + box.height / 2);
    await tab.page.mouse.down();
    await new Promise((r) => setTimeout(r, 1000));
    await tab.page.evaluate(() => document.querySelector("#dialog-buttons button").click());
    await new Promise((r) => setTimeout(r, 2600));
    await tab.page.mouse.up();
    assert.deepEqual(await hostEvents(tab), ["shareFb gate shown", "shareFb cancelled"], "a hold went on after Cancel");
    noErrors(tab);
    await tab.context.close();
  });

  test("share from the photo popup goes through the parental gate, then offers the picture as a download", { skip: cannotRun("downloads") }, async () => {
    const downloads = fs.mkdtempSync(path.join(os.tmpdir(), "glowup-downloads-"));
    const tab = await freshTab({}, { downloadBehavior: { policy: "allow", downloadPath: downloads } });
    await loadGame(tab, server.url);
    assert.equal((await playScript(tab, photo)).status, "done");
    const events = () => tab.page.evaluate(() => (window.glowupHostEvents || []).map((e) => `${e.method} ${e.action}`));
    assert.deepEqual(await events(), ["shareFb gate shown"], "nothing may leave the game before the gate");

    const hold = async (ms) => {
      const box = await (await tab.page.$("#gate-hold")).boundingBox();
      await tab.page.mouse.move(box.x + box.width / 2, box.y + box.height / 2);
      await tab.page.mouse.down();
      await new Promise((r) => setTimeout(r, ms));
      await tab.page.mouse.up();
    };
    await hold(1000);  // a child's short press
    assert.deepEqual(await events(), ["shareFb gate shown"]);
    // The back key cancels the gate and stays out of the game; the share button opens it again.
    await tab.page.keyboard.press("Escape");
    await step(tab, 2);
    assert.equal(await screen(tab), "photo_view_playarea");
    assert.deepEqual(await events(), ["shareFb gate shown", "shareFb cancelled"]);
    assert.equal((await playScript(tab, "tap 260 280\nwait 0.5\n")).status, "done");
    await hold(3600);  // a grown-up's hold
    await tab.page.waitForFunction(() => (window.glowupHostEvents || []).some((e) => e.action === "download"));
    assert.deepEqual(await events(), ["shareFb gate shown", "shareFb cancelled", "shareFb gate shown", "shareFb gate passed", "shareFb download"]);
    const file = path.join(downloads, "Image_Save.png");
    for (let i = 0; i < 100 && !fs.existsSync(file); i++) await new Promise((r) => setTimeout(r, 100));
    const png = readPng(fs.readFileSync(file));
    assert.deepEqual([png.width, png.height, png.colour], [768, 1024, 6]);
    noErrors(tab);
    fs.rmSync(downloads, { recursive: true, force: true });
    await tab.context.close();
  });

  test("a host object of the page answers by name and signature, as over JNI", async () => {
    const tab = await freshTab();
    await tab.page.evaluateOnNewDocument(() => {
      const sig = (fn, s) => Object.assign(fn, { signature: s });
      window.glowupHost = {
        getScaleLevel: sig(() => 0.8, "()F"),    // found: the screens shrink to 0.8
        extiDialog: sig(() => { window.exitAsked = true; }, "()F"),  // another signature: not found
        shareApp: (a, b) => {},                    // more parameters than its signature: not offered
        displayVideoAds: () => {},                 // no signature: the game's own, "()V"
        mystery: () => {},                         // a method the game does not call, no signature
      };
    });
    await loadGame(tab, server.url);
    await step(tab, frames(11.5));
    assert.equal(await screen(tab), "HelloWorld");
    await step(tab, frames(1.1));
    await backKey(tab);
    await step(tab, 2);
    const lines = logLines(tab);
    const expected = [
      "host: shareApp takes 2 arguments, its signature ()V has 0; not offered",
      "host: mystery is not a method the game calls and has no signature; not offered",
      "web: the page's host offers 3 methods",
      "host: getScaleLevel ()F",
      "Get Scale Height 0.800000",
      "not zero call= 0.800000",
      "host lookup: static method extiDialog ()V not found in org/glowup/app/AppActivity",
    ];
    for (const line of expected) assert.ok(lines.includes(line), `missing log line: ${line}`);
    assert.equal(await tab.page.evaluate(() => window.exitAsked === true), false);
    noErrors(tab);
    await tab.context.close();
  });
});

describe("stored data", () => {
  const chooseLanguage = (n) => {
    const spots = [[180, 740], [380, 740], [580, 740], [180, 570], [380, 570], [580, 570], [180, 400], [380, 400],
      [580, 400], [180, 235], [380, 235]];
    const [x, y] = spots[n - 1];
    return `wait 11.5\ntap 100 500\nwait 2.2\ntap ${x} ${y}\n`;
  };
  const storedLanguage = async (tab) => {
    const text = (await readPageFile(tab, "/data/settings.ini"))?.toString("utf8") ?? "";
    const m = /^set_language=(\d+)$/m.exec(text);
    return m ? Number(m[1]) : 0;
  };

  test("a language chosen before a reload is the language after it", async () => {
    const tab = await freshTab();
    await loadGame(tab, server.url);
    assert.equal((await playScript(tab, chooseLanguage(5) + "wait 0.5\nexpect-log lang_id4\n")).status, "done");
    await savesSettled(tab);
    await loadGame(tab, server.url);
    assert.equal(await storedLanguage(tab), 5);
    const menu = await playScript(tab, "wait 11.5\nexpect-screen HelloWorld\nwait 1.5\nshot after_reload.png\n");
    assert.equal(menu.status, "done");
    // The desktop's menu after the same choice and a restart, and its menu of the device language.
    const dir = path.join(outDir, "desktop-language");
    fs.mkdirSync(dir, { recursive: true });
    playDesktop(chooseLanguage(5) + "wait 0.5\nquit\n", dir, ["--language", "en", "--seed", "1", "--data", path.join(dir, "data")]);
    playDesktop("wait 11.5\nwait 1.5\nshot after_reload.png\n", dir, ["--language", "en", "--seed", "1", "--data", path.join(dir, "data")]);
    playDesktop("wait 11.5\nwait 1.5\nshot english.png\n", dir, ["--language", "en", "--seed", "1"]);
    const web = readPng(menu.shots["after_reload.png"]);
    fs.writeFileSync(path.join(outDir, "web", "after_reload.png"), menu.shots["after_reload.png"]);
    const chosen = difference(web, readPng(fs.readFileSync(path.join(dir, "after_reload.png"))));
    // The language's name under the title: the one part of the menu that the choice changes.
    const name = { x0: 280, y0: 160, x1: 490, y1: 210 };
    const english = difference(web, readPng(fs.readFileSync(path.join(dir, "english.png"))), 48, name);
    assert.ok(chosen.mean < kMeanLimit && chosen.distantShare < kDistantLimit, `the chosen language's menu: ${JSON.stringify(chosen)}`);
    assert.ok(english.distantShare > 0.04, `the menu after the reload looks like the device language's: ${JSON.stringify(english)}`);
    noErrors(tab);
    await tab.context.close();
  });

  test("reloading around a language choice, many times, leaves the old or the new language, never a broken file", async () => {
    const rounds = Number(process.env.GLOWUP_WEB_ROUNDS || 24);
    const tab = await freshTab();
    let before = 0, kept = 0, changed = 0;
    for (let i = 0; i < rounds; i++) {
      await loadGame(tab, server.url);
      const now = await storedLanguage(tab);
      assert.ok(now === before || now === (i === 0 ? 0 : ((i - 1) % 11) + 1), `round ${i}: the stored language is ${now}`);
      if (i > 0) (now === before ? kept++ : changed++);
      before = now;
      const lines = logLines(tab);
      assert.ok(!lines.some((l) => l.startsWith("settings:")), `round ${i}: ${lines.find((l) => l.startsWith("settings:"))}`);
      const choice = (i % 11) + 1;
      assert.equal((await playScript(tab, chooseLanguage(choice))).status, "done");
      // The reload comes while the save may still be on its way to IndexedDB, at a different
      // moment every round (a fixed sequence, so that a failure can be replayed).
      await new Promise((r) => setTimeout(r, (i * 7) % 23));
      tab.record.console.length = 0;
    }
    await loadGame(tab, server.url);
    fs.writeFileSync(path.join(outDir, "durability.txt"), `${rounds} reloads: ${kept} kept the old language, ${changed} the new one\n`);
    noErrors(tab);
    await tab.context.close();
  });
});
