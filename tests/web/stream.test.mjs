// The art streamed in parts: the loading screen drawn with the first part alone, the parts coming in
// the order a child reaches their screens, a screen change that waits for a late part and then shows
// the real pictures, every part kept for offline play after the first visit, and a new version's
// parts taking the old ones' place.
import { after, before, describe, test } from "node:test";
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import fs from "node:fs";
import http from "node:http";
import os from "node:os";
import path from "node:path";
import zlib from "node:zlib";
import { launch, loadGame, logLines, openTab, playScript, readPageFile, root, screen, serve, site, step, touch, watchSoundReads } from "./browser.mjs";

let server, chromium;
before(async () => {
  server = await serve();
  chromium = await launch();
});
after(async () => {
  await chromium?.close();
  server?.stop();
});

const index = () => {
  const text = fs.readFileSync(path.join(site, "glowup_art.js"), "utf8");
  return JSON.parse(text.slice(text.indexOf("=") + 1).trim().replace(/;$/, ""));
};
const partOf = (art, screenName) => art.parts.findIndex((p) => p.screen === screenName);
const missingPictures = (tab) => logLines(tab).filter((l) => l.startsWith("Cannot load image"));

// Until the offline copy has taken the page (a test fails rather than waits for ever).
const workerReady = (tab) => tab.page.evaluate(async () => {
  const none = new Promise((_, no) => setTimeout(() => no(new Error("no service worker took the page")), 30000));
  await Promise.race([navigator.serviceWorker.ready, none]);
  for (let i = 0; i < 200 && !navigator.serviceWorker.controller; i++) await new Promise((ok) => setTimeout(ok, 100));
});

async function freshTab() {
  const context = await chromium.browser.createBrowserContext();
  const tab = await openTab(context);
  tab.context = context;
  return tab;
}

// Holds back the answers to the art's parts that `held(file)` names until release(); the others go.
async function holdParts(tab, held) {
  const waiting = [];
  const asked = [];
  await tab.page.setRequestInterception(true);
  tab.page.on("request", (r) => {
    const file = new URL(r.url()).pathname.replace(/^\//, "");
    if (file.startsWith("art/")) asked.push(file);
    if (file.startsWith("art/") && held(file)) waiting.push(r);
    else r.continue();
  });
  return {
    asked,
    release: async () => {
      held = () => false;
      for (const r of waiting.splice(0)) await r.continue();
    },
  };
}

describe("the art, streamed", () => {
  test("the loading screen is drawn with the first part alone; the others come after it, in the order a child reaches their screens", async () => {
    const art = index();
    assert.deepEqual(art.parts.slice(0, 4).map((p) => p.screen), ["Loading_Screen", "Loading_Screen_sounds", "HelloWorld", "level_screen"]);
    assert.ok(art.parts[0].files.some(([f]) => f === "Loading_Background.png"));
    assert.ok(!art.parts[0].files.some(([f]) => f === "main_bg.png"), "the menu's pictures are not the loading screen's");
    // Only pictures before the first frame: the loading screen's music comes right after it.
    assert.deepEqual(art.parts[0].files.filter(([f]) => /\.(mp3|wav|ogg)$/.test(f)), []);
    assert.deepEqual(art.parts[1].files.map(([f]) => f), ["Moonfest.mp3"]);
    assert.deepEqual(art.screens.Loading_Screen, [0]);
    const tab = await freshTab();
    const hold = await holdParts(tab, (file) => file !== art.parts[0].file);
    await tab.page.goto(`${server.url}index.html?language=en`, { waitUntil: "load" });
    await tab.page.waitForFunction(() => window.glowupFirstFrameAt > 0, { timeout: 60000 });
    assert.deepEqual(await tab.page.evaluate(() => GlowupStream.arrivals), [0], "the first frame waited for more than the first part");
    assert.deepEqual(missingPictures(tab), []);
    await hold.release();
    await tab.page.waitForFunction(() => window.glowupArtComplete === true, { timeout: 60000 });
    assert.deepEqual(await tab.page.evaluate(() => GlowupStream.arrivals), art.parts.map((_, i) => i));
    assert.deepEqual(hold.asked, art.parts.map((p) => p.file), "each part once, in order");
    await tab.context.close();
  });

  test("the music asked for at start, its part late after the first touch, starts when the part comes", async () => {
    const art = index();
    const music = art.parts.findIndex((p) => p.files.some(([f]) => f === "Moonfest.mp3"));
    assert.ok(music > 0, "the music comes after the first part");
    const tab = await freshTab();
    const hold = await holdParts(tab, (file) => file === art.parts[music].file);
    await loadGame(tab, server.url, "language=en&seed=1", 60000, { wholeArt: false });
    await watchSoundReads(tab);
    // The child's first touch on the loading screen: the sound goes on, the music's file is not in.
    await touch(tab, "start", 384, 700);
    await new Promise((ok) => setTimeout(ok, 50));
    await touch(tab, "end", 384, 700);
    await tab.page.waitForFunction(() => window.glowupFirstFrameAt > 0, { timeout: 60000 });
    const on = Date.now() + 10000;
    while (!logLines(tab).includes("audio: sound on after the first touch") && Date.now() < on)
      await new Promise((ok) => setTimeout(ok, 50));
    assert.ok(logLines(tab).includes("audio: sound on after the first touch"));
    assert.ok(!(await tab.page.evaluate((i) => GlowupStream.arrivals.includes(i), music)), "the music's part came before the touch");
    await hold.release();
    await tab.page.waitForFunction(() => window.soundsOpened.includes("/assets/Moonfest.mp3"), { timeout: 30000 });
    assert.deepEqual(logLines(tab).filter((l) => l.startsWith("audio: no") || l.startsWith("audio: cannot")), []);
    await tab.context.close();
  });

  test("a screen whose part is late waits on the screen before, then shows its real pictures", async () => {
    const art = index();
    const spa = partOf(art, "spa_screen_playarea");
    const needs = art.screens.spa_screen_playarea;
    const tab = await freshTab();
    const hold = await holdParts(tab, (file) => art.parts.findIndex((p) => p.file === file) >= spa);
    await loadGame(tab, server.url, "test=1&language=en&seed=1", 60000, { wholeArt: false });
    await tab.page.waitForFunction((n) => GlowupStream.arrivals.length === n, { timeout: 60000 }, spa);
    assert.equal((await playScript(tab, "wait 11.5\nexpect-screen HelloWorld\ntap 384 200\nwait 1.5\nexpect-screen level_screen\n" +
      "tap 384 500\nwait 3\n")).status, "done");
    assert.equal(await screen(tab), "level_screen", "the spa came before its pictures");
    await hold.release();
    await tab.page.waitForFunction((parts) => parts.every((i) => GlowupStream.arrivals.includes(i)), { timeout: 60000 }, needs);
    await step(tab, 2);
    assert.equal(await screen(tab), "spa_screen_playarea");
    await step(tab, 60);
    assert.deepEqual(missingPictures(tab), []);
    await tab.context.close();
  });

  test("the sound effects of a part that comes late are loaded ahead as it comes, before their first play", async () => {
    const art = index();
    const spa = partOf(art, "spa_screen_playarea");
    const late = art.parts[spa].files.map(([f]) => f).filter((f) => /\.(mp3|wav)$/.test(f) && f !== "Moonfest.mp3");
    assert.ok(late.length > 0, "the spa's part brings sounds of its own");
    const tab = await freshTab();
    const hold = await holdParts(tab, (file) => art.parts.findIndex((p) => p.file === file) >= spa);
    await loadGame(tab, server.url, "language=en&seed=1", 60000, { wholeArt: false });
    // The sound opened ahead and the effects there loaded (as the log says, or ten seconds at most
    // where the console says nothing): only then does the spa's part come.
    const until = Date.now() + 10000;
    while (!logLines(tab).some((l) => l.startsWith("web: the sound ready ahead")) && Date.now() < until)
      await new Promise((ok) => setTimeout(ok, 100));
    await watchSoundReads(tab);
    await hold.release();
    await tab.page.waitForFunction(() => window.glowupArtComplete === true, { timeout: 60000 });
    await tab.page.waitForFunction((all) => all.every((f) => window.soundsOpened.includes(`/assets/${f}`)), { timeout: 30000 }, late);
    await tab.context.close();
  });

  test("after the first visit every part comes from the offline copy: the activities' pictures with the network off", async () => {
    const tab = await freshTab();
    await loadGame(tab, server.url);
    await workerReady(tab);
    const kept = await tab.page.evaluate(async () => (await (await caches.open((await caches.keys())[0])).keys()).map((r) => new URL(r.url).pathname));
    for (const p of index().parts) assert.ok(kept.includes(`/${p.file}`), `${p.file} is not kept for offline play`);
    await tab.page.setOfflineMode(true);
    await loadGame(tab, server.url, undefined, 20000);
    // The photo view, the last activity: its pictures are in the last parts a child reaches.
    assert.equal((await playScript(tab, "wait 11.5\ntap 384 200\nwait 1.5\ntap 700 220\nwait 1\ntap 700 220\nwait 1\n" +
      "tap 700 220\nwait 1\ntap 384 500\nwait 3\nexpect-screen photo_view_playarea\n")).status, "done");
    assert.deepEqual(missingPictures(tab), []);
    await tab.context.close();
  });

  test("a new version's parts replace the old ones: a changed picture comes in a part of a new name", async () => {
    const dir = fs.mkdtempSync(path.join(os.tmpdir(), "glowup-site-"));
    const assets = fs.mkdtempSync(path.join(os.tmpdir(), "glowup-assets-"));
    fs.cpSync(site, dir, { recursive: true });
    fs.cpSync(path.join(root, "build/assets"), assets, { recursive: true });
    const own = await serve(dir);
    try {
      const tab = await freshTab();
      await loadGame(tab, own.url);
      await workerReady(tab);
      const before = index();
      // The next version: the level screen's background is drawn anew.
      const file = "level_Background.png";
      fs.appendFileSync(path.join(assets, file), Buffer.from("the next version"));
      execFileSync("python3", [path.join(root, "platform/web/make_art_parts.py"), path.join(root, "build/art_record.txt"), assets, dir]);
      execFileSync("python3", [path.join(root, "platform/web/make_worker.py"), path.join(root, "platform/web/shell/service_worker.js"), dir]);
      const level = partOf(before, "level_screen");
      const text = fs.readFileSync(path.join(dir, "glowup_art.js"), "utf8");
      const after = JSON.parse(text.slice(text.indexOf("=") + 1).trim().replace(/;$/, ""));
      assert.notEqual(after.parts[level].file, before.parts[level].file);
      await tab.page.evaluate(async () => {
        const r = await navigator.serviceWorker.getRegistration();
        await r.update().catch(() => {});
        for (let i = 0; i < 300 && !r.waiting; i++) await new Promise((ok) => setTimeout(ok, 100));
      });
      await tab.page.close();
      // With the old tab gone, the next visit runs the new version and its parts only.
      const next = await openTab(tab.context);
      let picture = null;
      for (let i = 0; i < 20; i++) {
        await loadGame(next, own.url);
        picture = await readPageFile(next, `/assets/${file}`);
        if (picture && picture.toString("latin1").endsWith("the next version")) break;
        await new Promise((ok) => setTimeout(ok, 250));
      }
      assert.ok(picture.toString("latin1").endsWith("the next version"), "the page still shows the old picture");
      const kept = await next.page.evaluate(async () => {
        const names = await caches.keys();
        return { names, files: (await (await caches.open(names[0])).keys()).map((r) => new URL(r.url).pathname) };
      });
      assert.equal(kept.names.length, 1);
      assert.ok(kept.files.includes(`/${after.parts[level].file}`));
      assert.ok(!kept.files.includes(`/${before.parts[level].file}`), "the old part is still kept");
      await tab.context.close();
    } finally {
      own.stop();
      fs.rmSync(dir, { recursive: true, force: true });
      fs.rmSync(assets, { recursive: true, force: true });
    }
  });
});

// One GET of `file` with the Accept-Encoding `accept`, its body as sent (not decoded).
const getRaw = (url, file, accept) => new Promise((resolve, reject) => {
  http.get(`${url}${file}`, { headers: { "Accept-Encoding": accept } }, (res) => {
    const chunks = [];
    res.on("data", (c) => chunks.push(c));
    res.on("end", () => resolve({ coding: res.headers["content-encoding"] || "identity", body: Buffer.concat(chunks) }));
  }).on("error", reject);
});
const decode = { br: zlib.brotliDecompressSync, gzip: zlib.gunzipSync, identity: (b) => b };

describe("the download", () => {
  test("the program, scripts and page go brotli-compressed where the browser takes it, gzip otherwise, never a copy that is not the file's", async () => {
    const dir = fs.mkdtempSync(path.join(os.tmpdir(), "glowup-site-"));
    fs.cpSync(site, dir, { recursive: true, preserveTimestamps: true });
    // A script changed after its copy was written, and a copy that is not its file's (written later).
    const later = new Date(Date.now() + 60000);
    fs.appendFileSync(path.join(dir, "glowup_page.js"), "\n// the next version\n");
    fs.writeFileSync(path.join(dir, "glowup_host.js.br"), zlib.brotliCompressSync(Buffer.from("not the host's script")));
    fs.utimesSync(path.join(dir, "glowup_host.js.br"), later, later);
    const own = await serve(dir);
    try {
      const cases = [
        ["glowup.wasm", "gzip, deflate, br", "br"],
        ["glowup.js", "gzip, deflate, br, zstd", "br"],
        ["index.html", "br", "br"],
        ["service_worker.js", "deflate, gzip;q=1.0, *;q=0.5", "br"],
        ["glowup.wasm", "gzip, deflate", "gzip"],
        ["glowup.wasm", "gzip, br;q=0", "gzip"],
        ["glowup_page.js", "gzip, br", "gzip"],
        ["glowup_host.js", "gzip, br", "gzip"],
        ["glowup.wasm", "identity", "identity"],
      ];
      for (const [file, accept, coding] of cases) {
        const got = await getRaw(own.url, file, accept);
        assert.equal(got.coding, coding, `${file} for "${accept}"`);
        assert.ok(decode[got.coding](got.body).equals(fs.readFileSync(path.join(dir, file))), `${file} for "${accept}" is not the file`);
      }
      // The program, the largest download before the first frame, is smaller than gzip makes it.
      const br = await getRaw(own.url, "glowup.wasm", "br"), gz = await getRaw(own.url, "glowup.wasm", "gzip");
      assert.ok(br.body.length < gz.body.length, `brotli ${br.body.length} bytes, gzip ${gz.body.length}`);
      // The copies are the server's, not files of the site: the offline copy lists none of them.
      assert.ok(!/\.br"/.test(fs.readFileSync(path.join(dir, "service_worker.js"), "utf8")));
    } finally {
      own.stop();
      fs.rmSync(dir, { recursive: true, force: true });
    }
  });
});
