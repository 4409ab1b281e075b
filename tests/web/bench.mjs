// Benchmarks of the game in Chromium headless on 127.0.0.1, each ending in a goal line:
//   goal NAME: MEASURED (target TARGET) met|missed
// - web-first-frame: from navigation to the first drawn frame of the loading screen (median of
//   several loads, each a first visit);
// - web-frame-time: the game's own work per frame (its steps and its drawing calls) on the busiest
//   screen of the tour script, every frame drawn; the browser's rasterizing (software here, there is
//   no GPU) comes after and is reported apart, as the interval of the browser's own frames;
// - web-download-size: what a player downloads (wasm, JavaScript, data), plain and gzip-compressed.
import fs from "node:fs";
import path from "node:path";
import zlib from "node:zlib";
import { launch, loadGame, openTab, playScript, root, serve, site } from "./browser.mjs";

const reps = Number(process.env.BENCH_REPS || 7);
const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];
const goal = (name, measured, target, met) => console.log(`goal ${name}: ${measured} (target ${target}) ${met ? "met" : "missed"}`);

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

  // --- frame time by screen, the tour played with every frame drawn ---
  const context = await chromium.browser.createBrowserContext();
  const tab = await openTab(context);
  await loadGame(tab, server.url);
  await tab.page.evaluate(() => Module.ccall("glowup_bench_frames", null, ["number"], [1]));
  const tour = fs.readFileSync(path.join(root, "tests/web/scripts/tour.txt"), "utf8");
  const played = await playScript(tab, tour);
  if (played.status !== "done") throw new Error(`the tour did not play: ${played.status}`);
  const report = await tab.page.evaluate(() => Module.ccall("glowup_bench_report", "string", [], []));
  const rows = report.trim().split("\n").map((l) => {
    const [name, frames, mean, max] = l.split(" ");
    return { name, frames: Number(frames), mean: Number(mean), max: Number(max) };
  });
  for (const r of rows) console.log(`  ${r.name}: ${r.frames} frames, mean ${r.mean.toFixed(2)} ms, worst ${r.max.toFixed(2)} ms`);
  const busiest = rows.reduce((a, b) => (b.mean > a.mean ? b : a));
  goal("web-frame-time", `${busiest.mean.toFixed(2)} ms mean, ${busiest.max.toFixed(2)} ms worst on ${busiest.name}`,
    "<= 16.7 ms mean on the busiest screen", busiest.mean <= 16.7);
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
    ` (software rasterizing, the game idle in test mode): ${interval.toFixed(2)} ms`);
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
