// Benchmarks of the game in Chromium headless on 127.0.0.1, each ending in a goal line:
//   goal NAME: MEASURED (target TARGET) met|missed (load X.XX)
// X.XX is the one-minute load average when the goal was measured.
// - web-first-frame: from navigation to the first drawn frame of the loading screen (median of
//   several loads, each a first visit);
// - web-frame-worst: the game's worst frame on every screen of the tour script, played in real time
//   on a first visit as a child plays it (touches and keys as browser events, the page's own frame
//   loop, nothing decoded before it is asked for): a frame's whole work on the page (input, steps,
//   drawing, and between frames the pictures let go, uploaded and decoded ahead, the captured
//   picture's rows and its save to the page's storage), screen changes and the capture included;
//   the browser's rasterizing (software here, there is no GPU) comes after and is reported apart,
//   as the interval of the browser's own frames; each screen's line says where its worst frame's
//   time went, piece by piece (input, the read-back of a capture, steps, drawing, saving, and the
//   work between frames: pictures let go and uploaded, the capture's rows, decoding ahead, sound);
// - web-download-size: what a player downloads before the first frame (the page, its scripts, the
//   wasm, the art's first part) and in all, plain, gzip-compressed and as the server sends it;
// - at a mobile link (1.6 Mbit/s down, 150 ms latency, throttled through the DevTools protocol),
//   each load a first visit: web-mobile-first-frame, from navigation to the loading screen's first
//   frame (median of several loads); web-mobile-menu-ready, how long the main menu waited for its
//   art when the loading screen's ten seconds ended (the game's own line), and whether any picture
//   was missing; web-mobile-activities, for each activity a child who goes straight there from the
//   menu (every tap as soon as it can be made): how long its screen change waited for its art, and
//   whether any picture was missing.
import fs from "node:fs";
import path from "node:path";
import zlib from "node:zlib";
import os from "node:os";
import { backKey, launch, loadGame, openTab, root, savesSettled, serve, site, touch } from "./browser.mjs";

const reps = Number(process.env.BENCH_REPS || 7);
// BENCH_WEB_GOALS=first,frames,mobile,size runs only those parts (default: all of them).
const parts = (process.env.BENCH_WEB_GOALS || "first,frames,mobile,size").split(",");
const runs = (part) => parts.includes(part);
const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];
const load = () => os.loadavg()[0].toFixed(2);
const goal = (name, measured, target, met) =>
  console.log(`goal ${name}: ${measured} (target ${target}) ${met ? "met" : "missed"} (load ${load()})`);
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
const mobileReps = Number(process.env.BENCH_MOBILE_REPS || 3);
// 1.6 Mbit/s down, 150 ms latency: DevTools' throttling of the tab's network (bytes per second).
const kMobile = { latency: 150, download: 1.6e6 / 8, upload: 0.75e6 / 8 };

// Plays a script of the headless runner on the page in real time: its waits are waited, its
// touches and keys are the browser's events; what only a test driver can do (pictures, log and
// screen expectations, the background) is left out.
async function playInRealTime(tab, text) {
  for (const line of text.split("\n")) {
    const [command, ...rest] = line.trim().split(/\s+/);
    const n = rest.map(Number);
    if (command === "wait") await sleep(n[0] * 1000);
    else if (command === "tap") {
      await touch(tab, "start", n[0], n[1]);
      await sleep(50);
      await touch(tab, "end", n[0], n[1]);
    } else if (command === "down") await touch(tab, "start", n[0], n[1]);
    else if (command === "move") {
      await touch(tab, "move", n[0], n[1]);
      await sleep(17);
    } else if (command === "up") await touch(tab, "end", n[0], n[1]);
    else if (command === "drag") {
      const [x1, y1, x2, y2, seconds] = n;
      const steps = Math.max(1, Math.round(seconds * 60));
      await touch(tab, "start", x1, y1);
      for (let i = 1; i <= steps; i++) {
        await touch(tab, "move", x1 + ((x2 - x1) * i) / steps, y1 + ((y2 - y1) * i) / steps);
        await sleep((seconds * 1000) / steps);
      }
      await touch(tab, "end", x2, y2);
    } else if (command === "key" && rest[0] === "back") await backKey(tab);
  }
}

const server = await serve();
const chromium = await launch();
try {
  // --- navigation to the first frame ---
  if (runs("first")) {
    const firsts = [];
    for (let i = 0; i < reps; i++) {
      const context = await chromium.browser.createBrowserContext();
      const tab = await openTab(context);
      await tab.page.goto(`${server.url}index.html`, { waitUntil: "load" });
      await tab.page.waitForFunction(() => window.glowupFirstFrameAt > 0, { timeout: 60000 });
      firsts.push(await tab.page.evaluate(() => window.glowupFirstFrameAt));
      await context.close();
    }
    console.log(`first frame after navigation, ms: ${firsts.map((t) => t.toFixed(0)).join(" ")}`);
    goal("web-first-frame", `${median(firsts).toFixed(0)} ms median of ${reps}`, "<= 1500 ms", median(firsts) <= 1500);
  }

  // --- the worst frame by screen, the tour played in real time on a first visit ---
  if (runs("frames")) {
    const context = await chromium.browser.createBrowserContext();
    const tab = await openTab(context);
    await loadGame(tab, server.url, "language=en&seed=1");
    await tab.page.evaluate(() => Module.ccall("glowup_bench_frames", null, ["number"], [1]));
    const tour = fs.readFileSync(path.join(root, "tests/web/scripts/tour.txt"), "utf8");
    await playInRealTime(tab, tour);
    await savesSettled(tab);  // the capture's save to the page's storage is part of the play
    await sleep(500);
    const report = await tab.page.evaluate(() => Module.ccall("glowup_bench_report", "string", [], []));
    const rows = report.trim().split("\n").map((l) => {
      const [name, frames, mean, max, pieces] = l.split(" ");
      return { name, frames: Number(frames), mean: Number(mean), max: Number(max), pieces };
    });
    // Where the worst frame's time went: its pieces of 0.5 ms or more.
    const big = (pieces) => (pieces || "").split(",").filter((p) => Number(p.split("=")[1]) >= 0.5).join(" ") || "none of 0.5 ms";
    for (const r of rows)
      console.log(`  ${r.name}: ${r.frames} frames, mean ${r.mean.toFixed(2)} ms, worst ${r.max.toFixed(2)} ms (${big(r.pieces)})`);
    const worst = rows.reduce((a, b) => (b.max > a.max ? b : a));
    const photo = rows.find((r) => r.name === "photo_view_playarea");
    const reached = rows.length;
    goal("web-frame-worst", `${worst.max.toFixed(2)} ms on ${worst.name} (${reached} screens; capture screen ` +
      `${photo ? photo.max.toFixed(2) + " ms" : "not reached"})`, "<= 16.7 ms, the worst frame of every screen",
      worst.max <= 16.7 && photo !== undefined);
    console.log(`beside web-frame-mean: ${rows.reduce((a, b) => (b.mean > a.mean ? b : a)).mean.toFixed(2)} ms on the busiest screen (load ${load()})`);
    // The browser's own frames on that screen, rasterizing included (in real time, not stepped).
    await tab.page.evaluate(() => Module.ccall("glowup_bench_frames", null, ["number"], [0]));
    const interval = await tab.page.evaluate(() => new Promise((resolve) => {
      const times = [];
      const tick = (t) => {
        times.push(t);
        if (times.length < 121) requestAnimationFrame(tick);
        else resolve((times.at(-1) - times[0]) / (times.length - 1));
      };
      requestAnimationFrame(tick);
    }));
    console.log(`browser frame interval on ${await tab.page.evaluate(() => Module.ccall("glowup_screen", "string", [], []))}` +
      ` (software rasterizing, the game playing): ${interval.toFixed(2)} ms`);
    await context.close();
  }

  // --- at a mobile link, first visits ---
  if (runs("mobile")) {
    const mobileTab = async () => {
      const ctx = await chromium.browser.createBrowserContext();
      const t = await openTab(ctx);
      await t.page.setCacheEnabled(false);  // a first visit: nothing from the browser's cache of an earlier load
      await t.page.emulateNetworkConditions(kMobile);
      t.context = ctx;
      return t;
    };
    const screenNow = (t) => t.page.evaluate(() => (window.Module && Module.ccall && window.glowupReady ? Module.ccall("glowup_screen", "string", [], []) : ""));
    const until = async (t, name, timeoutMs = 90000) => {
      const start = performance.now();
      while (performance.now() - start < timeoutMs) {
        if ((await screenNow(t)) === name) return performance.now();
        await sleep(20);
      }
      return NaN;
    };
    const missing = (t) => t.record.console.filter((c) => c.text.startsWith("Cannot load image")).length;
    // How long the game's change to `name` waited for its art, by its own log line (game time); 0 when
    // it did not wait.
    const waited = (t, name) => {
      const line = t.record.console.map((c) => c.text).find((l) => l.startsWith(`art: ${name} waited `));
      return line ? Number(line.split(" ")[3]) : 0;
    };
    const mobileFirsts = [], menuWaits = [];
    for (let i = 0; i < mobileReps; i++) {
      const t = await mobileTab();
      const navigated = performance.now();
      await t.page.goto(`${server.url}index.html?language=en&seed=1`, { waitUntil: "domcontentloaded" });
      await t.page.waitForFunction(() => window.glowupFirstFrameAt > 0, { timeout: 120000, polling: 20 });
      const first = await t.page.evaluate(() => window.glowupFirstFrameAt);
      mobileFirsts.push(first);
      const firstAt = navigated + first;
      const menuAt = await until(t, "HelloWorld");
      await sleep(200);
      menuWaits.push(waited(t, "HelloWorld") + (missing(t) ? Infinity : 0));
      console.log(`  menu on screen ${((menuAt - firstAt) / 1000).toFixed(2)} s after the first frame, by polling (load ${load()})`);
      await t.context.close();
    }
    console.log(`mobile first frame after navigation, ms: ${mobileFirsts.map((x) => x.toFixed(0)).join(" ")}`);
    goal("web-mobile-first-frame", `${median(mobileFirsts).toFixed(0)} ms median of ${mobileReps} at 1.6 Mbit/s, 150 ms`, "<= 5000 ms",
      median(mobileFirsts) <= 5000);
    goal("web-mobile-menu-ready", `${Math.max(...menuWaits).toFixed(2)} s waited for the menu's art after the loading screen's ten ` +
      `seconds, worst of ${mobileReps} (${menuWaits.map((w) => w.toFixed(2)).join(" ")})`, "no wait, no picture missing",
      Math.max(...menuWaits) === 0);
    // A child who goes straight to each activity: play as soon as the menu is there, the level screen's
    // next button as often as the activity's page needs (once its slide is over), the entry.
    const activities = [["spa_screen_playarea", 0], ["Makeup_screen_playarea", 1], ["Dressup_playarea", 2], ["photo_view_playarea", 3]];
    const straight = [];
    for (const [name, nexts] of activities) {
      const t = await mobileTab();
      await t.page.goto(`${server.url}index.html?language=en&seed=1`, { waitUntil: "domcontentloaded" });
      await until(t, "HelloWorld", 120000);
      // The waits the game's own input pauses ask for (as in the tests' scripts), no more.
      await playInRealTime(t, "wait 1.5\ntap 384 200\nwait 1.5");
      for (let n = 0; n < nexts; n++) await playInRealTime(t, "tap 700 220\nwait 1");
      await playInRealTime(t, "tap 384 500");
      const tapped = performance.now();
      const came = await until(t, name, 120000);
      await sleep(1500);  // the activity's first pictures asked for
      const wait = waited(t, name);
      straight.push({ name, wait, missing: missing(t) });
      console.log(`  straight to ${name}: waited ${wait.toFixed(2)} s for its art (on screen ${((came - tapped) / 1000).toFixed(2)} s ` +
        `after the tap, by polling), ${missing(t)} pictures missing (load ${load()})`);
      await t.context.close();
    }
    const worstStraight = straight.reduce((a, b) => (b.wait > a.wait ? b : a));
    goal("web-mobile-activities", `worst ${worstStraight.wait.toFixed(2)} s on ${worstStraight.name}, ` +
      `${straight.reduce((n, x) => n + x.missing, 0)} pictures missing`, "no picture missing, no wait over 1 s",
      worstStraight.wait <= 1 && straight.every((x) => x.missing === 0));
  }

  // --- download size ---
  if (runs("size")) {
    const art = JSON.parse(fs.readFileSync(path.join(site, "glowup_art.js"), "utf8").replace(/^[^=]*=/s, "").trim().replace(/;$/, ""));
    const firstFiles = ["index.html", "glowup_host.js", "glowup_storage.js", "glowup_art.js", "glowup_stream.js", "glowup_page.js",
      "glowup.js", "glowup.wasm", art.parts[0].file];
    // As the server sends each file to a browser that takes brotli: the build's brotli copy where
    // there is one, the art's parts as they are (compressed pictures and sounds).
    const sized = (f) => {
      const file = path.join(site, f);
      const bytes = fs.readFileSync(file);
      const gz = zlib.gzipSync(bytes, { level: 9 }).length;
      const sent = fs.existsSync(`${file}.br`) ? fs.statSync(`${file}.br`).size : /\.(wasm|js|html|webmanifest|json)$/.test(f) ? gz : bytes.length;
      return { f, size: bytes.length, gz, sent };
    };
    const kb = (n) => `${(n / 1024).toFixed(0)} kB`;
    const first = firstFiles.map(sized), rest = art.parts.slice(1).map((p) => sized(p.file));
    for (const p of [...first, ...rest]) console.log(`  ${p.f}: ${kb(p.size)} (gzip ${kb(p.gz)}, sent ${kb(p.sent)})`);
    const sum = (xs, k) => xs.reduce((s, p) => s + p[k], 0);
    const of = (f) => first.find((p) => p.f === f);
    goal("web-download-size", `first ${kb(sum(first, "size"))} (wasm ${kb(of("glowup.wasm").size)}, js ${kb(of("glowup.js").size)}, ` +
      `art ${kb(of(art.parts[0].file).size)}; gzip ${kb(sum(first, "gz"))}; sent ${kb(sum(first, "sent"))}), ` +
      `all ${kb(sum(first, "size") + sum(rest, "size"))} (gzip ${kb(sum(first, "gz") + sum(rest, "gz"))}; ` +
      `sent ${kb(sum(first, "sent") + sum(rest, "sent"))}) in ${art.parts.length} parts of art`, "reported", true);
  }
} finally {
  await chromium.close();
  server.stop();
}
