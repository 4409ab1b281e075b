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
//   as the interval of the browser's own frames;
// - web-download-size: what a player downloads (wasm, JavaScript, data), plain and gzip-compressed.
import fs from "node:fs";
import path from "node:path";
import zlib from "node:zlib";
import os from "node:os";
import { backKey, launch, loadGame, openTab, root, savesSettled, serve, site, touch } from "./browser.mjs";

const reps = Number(process.env.BENCH_REPS || 7);
const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];
const load = () => os.loadavg()[0].toFixed(2);
const goal = (name, measured, target, met) =>
  console.log(`goal ${name}: ${measured} (target ${target}) ${met ? "met" : "missed"} (load ${load()})`);
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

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

  // --- the worst frame by screen, the tour played in real time on a first visit ---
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
    const [name, frames, mean, max] = l.split(" ");
    return { name, frames: Number(frames), mean: Number(mean), max: Number(max) };
  });
  for (const r of rows) console.log(`  ${r.name}: ${r.frames} frames, mean ${r.mean.toFixed(2)} ms, worst ${r.max.toFixed(2)} ms`);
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

  // --- download size ---
  const parts = ["glowup.wasm", "glowup.js", "glowup.data", "index.html", "glowup_page.js", "glowup_host.js"].map((f) => {
    const bytes = fs.readFileSync(path.join(site, f));
    return { f, size: bytes.length, gz: zlib.gzipSync(bytes, { level: 9 }).length };
  });
  const kb = (n) => `${(n / 1024).toFixed(0)} kB`;
  for (const p of parts) console.log(`  ${p.f}: ${kb(p.size)} (gzip ${kb(p.gz)})`);
  const total = parts.reduce((s, p) => s + p.size, 0), gz = parts.reduce((s, p) => s + p.gz, 0);
  const of = (f) => parts.find((p) => p.f === f);
  goal("web-download-size", `${kb(total)} (wasm ${kb(of("glowup.wasm").size)}, js ${kb(of("glowup.js").size)}, ` +
    `data ${kb(of("glowup.data").size)}; gzip ${kb(gz)})`, "reported", true);
} finally {
  await chromium.close();
  server.stop();
}
