// The browser side of the web tests: the page served on 127.0.0.1, Debian's Chromium headless over
// its DevTools protocol or Debian's Firefox ESR headless over WebDriver BiDi (puppeteer-core; the
// environment's GLOWUP_WEB_BROWSER=firefox picks Firefox), real touch and key events, and the
// headless runner's scripts played on the page.
import { spawn, execFileSync } from "node:child_process";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { fileURLToPath } from "node:url";
import puppeteer from "puppeteer-core";

export const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), "../..");
export const site = process.env.GLOWUP_WEB_SITE || path.join(root, "build-web/site");
export const engine = process.env.GLOWUP_WEB_BROWSER === "firefox" ? "firefox" : "chromium";

// Why a case cannot run in this browser's automation, or false where it can: the DevTools-only
// features the case needs are named by the case.
const kNotInFirefox = {
  quota: "the origin's quota is set only through DevTools (Storage.overrideQuotaForOrigin)",
  manifest: "the manifest's and installability's checks are DevTools' (Page.getAppManifest, Page.getInstallabilityErrors)",
  fingers: "two fingers at once go in through DevTools' Input.dispatchTouchEvent",
  downloads: "the downloads' folder is set through DevTools' download behaviour",
};
export const cannotRun = (feature) => (engine === "firefox" && kNotInFirefox[feature] ? `not in Firefox: ${kNotInFirefox[feature]}` : false);
// The browser from PATH (Debian's packages install /usr/bin/chromium and /usr/bin/firefox-esr).
export function browserPath() {
  for (const name of engine === "firefox" ? ["firefox-esr", "firefox"] : ["chromium", "chromium-browser"]) {
    try {
      const found = execFileSync("sh", ["-c", `command -v ${name}`], { encoding: "utf8" }).trim();
      if (found) return found;
    } catch {
      // not this name
    }
  }
  return null;
}

// The local server of scripts/web-serve.py on a free port; resolves to { url, stop }.
export function serve(dir = site) {
  return new Promise((resolve, reject) => {
    const server = spawn("python3", [path.join(root, "scripts/web-serve.py"), dir, "0"], { stdio: ["ignore", "pipe", "inherit"] });
    let text = "";
    server.stdout.on("data", (d) => {
      text += d;
      const m = /serving (http:\/\/127\.0\.0\.1:\d+\/)/.exec(text);
      if (m) resolve({ url: m[1], stop: () => server.kill() });
    });
    server.on("exit", (code) => reject(new Error(`the server ended (${code}) before it listened`)));
  });
}

// Chromium headless with a fresh profile; --no-sandbox only where the tests run as root, where
// Chromium's sandbox cannot start.
export async function launch() {
  const executablePath = browserPath();
  if (!executablePath) throw new Error(`no ${engine} on PATH (scripts/install-deps.sh installs Debian's)`);
  if (engine === "firefox") {
    const browser = await puppeteer.launch({ browser: "firefox", executablePath, headless: true, protocolTimeout: 120000 });
    return { browser, close: () => browser.close().catch(() => {}) };
  }
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), "glowup-chromium-"));
  const args = [
    "--headless", "--disable-gpu", "--disable-quic", "--no-first-run", "--disable-background-networking",
    "--disable-component-update", "--disable-sync", `--user-data-dir=${profile}`,
    // Without a GPU, WebGL runs on the software rasterizer; say so rather than rely on the fallback.
    "--enable-unsafe-swiftshader",
  ];
  if (typeof process.getuid === "function" && process.getuid() === 0) args.push("--no-sandbox");
  const browser = await puppeteer.launch({ executablePath, ignoreDefaultArgs: true, args: [...args, "about:blank"], protocolTimeout: 120000 });
  const close = async () => {
    await browser.close().catch(() => {});
    fs.rmSync(profile, { recursive: true, force: true });
  };
  return { browser, profile, close };
}

// A tab on the page at 768 x 1024 CSS pixels (the design size, so that pictures compare pixel for
// pixel), with touch, and a record of everything the console and the network said.
export async function openTab(browser, { width = 768, height = 1024, scale = 1 } = {}) {
  const page = await browser.newPage();
  const record = { console: [], errors: [], log: [] };
  page.on("console", (m) => {
    const entry = { type: m.type(), text: m.text() };
    record.console.push(entry);
    if (entry.type === "error") record.errors.push(`console error: ${entry.text}`);
  });
  page.on("pageerror", (e) => record.errors.push(`page error: ${e.message}`));
  page.on("requestfailed", (r) => record.errors.push(`request failed: ${r.url()} ${r.failure()?.errorText}`));
  page.on("response", (r) => { if (r.status() >= 400) record.errors.push(`HTTP ${r.status()}: ${r.url()}`); });
  await page.setViewport({ width, height, deviceScaleFactor: scale, hasTouch: true });
  const cdp = engine === "chromium" ? await page.createCDPSession() : null;
  return { page, cdp, record };
}

// Loads the game (in test mode by default: the driver steps it) and waits until it has started and,
// in test mode unless `wholeArt` is false, until every part of its art is in: the driver's steps run
// far ahead of real time, and a screen change would otherwise wait for the network.
export async function loadGame(tab, url, query = "test=1&language=en&seed=1", timeout = 60000, { wholeArt = true } = {}) {
  await tab.page.goto(`${url}index.html?${query}`, { waitUntil: "load" });
  await tab.page.waitForFunction(() => window.glowupReady === true, { timeout });
  if (wholeArt && /(^|&)test=1(&|$)/.test(query))
    await tab.page.waitForFunction(() => window.glowupArtComplete === true, { timeout });
}

// From now on, every sound file the game reads is listed in window.soundsOpened (read, not written:
// the art's parts are written into the asset folder through the same call).
export const watchSoundReads = (tab) =>
  tab.page.evaluate(() => {
    window.soundsOpened = [];
    const open = FS.open;
    FS.open = function (path, flags, ...rest) {
      const reading = flags === undefined || flags === "r" || (typeof flags === "number" && (flags & 3) === 0);
      if (reading && typeof path === "string" && /\.(mp3|wav)$/.test(path)) window.soundsOpened.push(path);
      return open.call(this, path, flags, ...rest);
    };
  });

// Waits until every file the game saved has gone to the page's storage (or failed to).
export async function savesSettled(tab, atLeast = 1) {
  await tab.page.waitForFunction((n) => {
    const s = window.GlowupStorage && GlowupStorage.stats;
    return s && s.saves + s.failures >= n && s.saving === 0;
  }, { timeout: 30000 }, atLeast);
}

export const logLines = (tab) => tab.record.console.filter((c) => c.type === "log").map((c) => c.text);
export const warnLines = (tab) => tab.record.console.filter((c) => c.type === "warn" || c.type === "warning").map((c) => c.text);

const call = (page, name, ret = "string", types = [], args = []) =>
  page.evaluate((n, r, t, a) => Module.ccall(n, r, t, a), name, ret, types, args);

export const step = (tab, frames) => call(tab.page, "glowup_test_step", null, ["number"], [frames]);
export const screen = (tab) => call(tab.page, "glowup_screen");

// Where a design point (origin bottom left) is on the page, in CSS pixels.
async function client(tab, x, y) {
  return tab.page.evaluate((dx, dy) => {
    const r = document.getElementById("canvas").getBoundingClientRect();
    return { x: r.left + (dx / 768) * r.width, y: r.top + ((1024 - dy) / 1024) * r.height };
  }, x, y);
}

export async function touch(tab, kind, x, y, id = 0) {
  const type = { start: "touchStart", move: "touchMove", end: "touchEnd" }[kind];
  const p = await client(tab, x, y);
  if (!tab.cdp) {
    const finger = tab.page.touchscreen;
    if (kind === "start") await finger.touchStart(p.x, p.y);
    else if (kind === "move") await finger.touchMove(p.x, p.y);
    else await finger.touchEnd();
    return;
  }
  await tab.cdp.send("Input.dispatchTouchEvent", { type, touchPoints: kind === "end" ? [] : [{ x: p.x, y: p.y, id }] });
}

export async function backKey(tab) {
  if (!tab.cdp) {
    await tab.page.keyboard.press("Escape");
    return;
  }
  const key = { key: "Escape", code: "Escape", windowsVirtualKeyCode: 27, nativeVirtualKeyCode: 27 };
  await tab.cdp.send("Input.dispatchKeyEvent", { type: "rawKeyDown", ...key });
  await tab.cdp.send("Input.dispatchKeyEvent", { type: "keyUp", ...key });
}

// A file of the page's file system, as a Buffer.
export async function readPageFile(tab, file) {
  const b64 = await tab.page.evaluate((f) => {
    let bytes;
    try { bytes = FS.readFile(f); } catch { return null; }
    let s = "";
    for (let i = 0; i < bytes.length; i += 0x8000) s += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
    return btoa(s);
  }, file);
  return b64 === null ? null : Buffer.from(b64, "base64");
}

// Plays a script of the headless runner on the page; touches and keys go in as browser events.
// Returns { status: "done" | "fail ...", shots: { FILE: Buffer } }.
export async function playScript(tab, text, { shotsDir } = {}) {
  const error = await call(tab.page, "glowup_script_load", "string", ["string"], [text]);
  if (error) throw new Error(`bad script: ${error}`);
  const shots = {};
  for (;;) {
    const next = await call(tab.page, "glowup_script_next");
    const words = next.split(" ");
    if (words[0] === "touch") {
      await touch(tab, words[1], Number(words[2]), Number(words[3]));
    } else if (next === "key back") {
      await backKey(tab);
    } else if (words[0] === "shot") {
      const file = next.slice(5);
      shots[file] = await readPageFile(tab, `/shots/${file}`);
      if (shotsDir) fs.writeFileSync(path.join(shotsDir, file), shots[file]);
    } else {
      return { status: next, shots };
    }
  }
}

// The same script played by the desktop program's headless runner; its pictures land in dir, and
// so does its captured picture (Image_Save.png), when it took one.
export function playDesktop(script, dir, args = ["--language", "en", "--seed", "1"]) {
  const program = path.join(root, "build/glowup");
  const data = fs.mkdtempSync(path.join(os.tmpdir(), "glowup-desktop-data-"));
  const file = path.join(dir, "script.txt");
  fs.writeFileSync(file, script);
  try {
    execFileSync(program, ["--headless", "--data", data, ...args, "--script", file], {
      cwd: dir, env: { ...process.env, SDL_AUDIODRIVER: "dummy", SDL_VIDEODRIVER: "dummy" }, stdio: ["ignore", "ignore", "pipe"],
    });
    const captured = path.join(data, "Image_Save.png");
    if (fs.existsSync(captured)) fs.copyFileSync(captured, path.join(dir, "Image_Save.png"));
  } finally {
    fs.rmSync(data, { recursive: true, force: true });
  }
}
