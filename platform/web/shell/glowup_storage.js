// The game's saved files in the page's own IndexedDB: one record per file ("settings.ini",
// "Image_Save.png"), each written in a transaction of its own, so a full quota for the picture never
// costs the settings, and a save that fails is logged once and tried afresh with the next one.
//
// A record is { name, bytes: Uint8Array, time: ms since 1970 of the change it holds }. Two tabs of
// the game share the records: a tab writes only the files it changed (nothing is ever deleted), and
// a tab never replaces a record with an older change than the one already stored.
"use strict";
window.GlowupStorage = (function () {
  const DB = "glowup";
  const STORE = "files";
  const SAVE_TIMEOUT_MS = 10000;
  const OPEN_TIMEOUT_MS = 10000;
  const say = (text) => console.warn("storage: " + text);
  const reason = (e) => {
    if (!e) return "no reason given";
    if (e.name === "QuotaExceededError") return "quota exceeded";
    if (e.name === "TimeoutError") return "timed out";
    return e.name && e.message ? `${e.name}: ${e.message}` : String(e.name || e.message || e);
  };

  let db = null;         // the open connection, or null
  let opening = null;    // the promise of the connection being opened
  const files = {};      // name -> { time of the change being held, busy, again, generation }
  const stats = { saves: 0, failures: 0, saving: 0 };

  // Opens the database with its store, creating the store in a version of its own when the database
  // exists without it; resolves to the connection.
  function open() {
    if (db) return Promise.resolve(db);
    if (opening) return opening;
    const attempt = (version) => new Promise((resolve, reject) => {
      let request;
      try {
        request = version ? indexedDB.open(DB, version) : indexedDB.open(DB);
      } catch (e) {
        reject(e);
        return;
      }
      const timer = setTimeout(() => reject(Object.assign(new Error("the database did not open"), { name: "TimeoutError" })), OPEN_TIMEOUT_MS);
      request.onupgradeneeded = () => {
        try {
          if (!request.result.objectStoreNames.contains(STORE)) request.result.createObjectStore(STORE);
        } catch (e) {
          // reported by the request's error below
        }
      };
      request.onsuccess = () => {
        clearTimeout(timer);
        const got = request.result;
        if (got.objectStoreNames.contains(STORE)) {
          resolve(got);
          return;
        }
        const next = got.version + 1;
        got.close();
        attempt(next).then(resolve, reject);
      };
      request.onerror = (ev) => {
        clearTimeout(timer);
        if (ev && ev.preventDefault) ev.preventDefault();
        reject(request.error);
      };
      request.onblocked = () => {};  // waits for the other tab; the timer ends a wait that lasts
    });
    opening = attempt(0).then((got) => {
      opening = null;
      db = got;
      // Another tab asking for a newer version: let it, and open again at the next save.
      db.onversionchange = () => { db.close(); db = null; };
      db.onclose = () => { db = null; };
      return db;
    }, (e) => {
      opening = null;
      throw e;
    });
    return opening;
  }

  function validRecord(name, r) {
    return r && typeof r === "object" && r.name === name && r.bytes instanceof Uint8Array &&
      typeof r.time === "number" && Number.isFinite(r.time);
  }

  // Reads every saved file into the folder dir of the page's file system; a record of the wrong
  // shape is moved aside under "aside/NAME/TIME" and logged. Calls done() in every case.
  function load(FS, dir, done) {
    let finished = false;
    const finish = () => { if (!finished) { finished = true; done(); } };
    const fail = (e) => { say(`the saved files could not be read (${reason(e)}); starting afresh`); finish(); };
    open().then((d) => {
      const tx = d.transaction(STORE, "readonly");
      const store = tx.objectStore(STORE);
      const found = [];
      const cursor = store.openCursor();
      cursor.onsuccess = () => {
        const c = cursor.result;
        if (!c) return;
        found.push([c.key, c.value]);
        c.continue();
      };
      tx.oncomplete = () => {
        const aside = [];
        for (const [key, value] of found) {
          if (typeof key === "string" && key.startsWith("aside/")) continue;
          if (typeof key !== "string" || !/^[A-Za-z0-9_.-]+$/.test(key) || !validRecord(key, value)) {
            say(`the saved record ${JSON.stringify(String(key))} is not a saved file; set aside`);
            aside.push([key, value]);
            continue;
          }
          try {
            FS.writeFile(`${dir}/${key}`, value.bytes);
            files[key] = { time: value.time, busy: false, again: false, generation: 0 };
          } catch (e) {
            say(`the saved ${key} could not be put back (${reason(e)})`);
          }
        }
        if (aside.length) setAside(aside);
        if (found.length) finish();
        else bringOver(FS, dir).then(finish, finish);
      };
      tx.onabort = () => fail(tx.error);
    }).catch(fail);
    setTimeout(() => { if (!finished) fail({ name: "TimeoutError" }); }, OPEN_TIMEOUT_MS + 2000);
  }

  // The page before this one mirrored the data folder into the database "/data" (store
  // "FILE_DATA", keys "/data/NAME", the bytes in `contents`): on the first visit with an empty store,
  // its files are read back and saved as records of their own. The old database is left as it was.
  function bringOver(FS, dir) {
    const listed = indexedDB.databases ? indexedDB.databases() : Promise.resolve([]);
    return listed.then((dbs) => {
      if (!dbs.some((d) => d.name === "/data")) return undefined;
      return new Promise((resolve) => {
        const r = indexedDB.open("/data");
        r.onerror = (ev) => { if (ev && ev.preventDefault) ev.preventDefault(); resolve(); };
        r.onblocked = () => resolve();
        r.onsuccess = () => {
          const old = r.result;
          if (!old.objectStoreNames.contains("FILE_DATA")) { old.close(); resolve(); return; }
          const tx = old.transaction("FILE_DATA", "readonly");
          const store = tx.objectStore("FILE_DATA");
          const got = {};
          for (const name of ["settings.ini", "Image_Save.png"]) {
            const q = store.get(`/data/${name}`);
            q.onsuccess = () => { got[name] = q.result; };
          }
          tx.oncomplete = () => {
            old.close();
            for (const [name, value] of Object.entries(got)) {
              if (value === undefined) continue;
              if (!value || !(value.contents instanceof Uint8Array)) {
                say(`the earlier page's saved ${name} is not a saved file; left alone`);
                continue;
              }
              try {
                FS.writeFile(`${dir}/${name}`, value.contents);
                save(name, value.contents);
              } catch (e) {
                say(`the earlier page's saved ${name} could not be put back (${reason(e)})`);
              }
            }
            resolve();
          };
          tx.onabort = () => { old.close(); resolve(); };
        };
      });
    });
  }

  function setAside(records) {
    open().then((d) => {
      const tx = d.transaction(STORE, "readwrite");
      const store = tx.objectStore(STORE);
      const now = Date.now();
      for (const [key, value] of records) {
        store.put(value, `aside/${String(key)}/${now}`);
        store.delete(key);
      }
      tx.onabort = () => say(`a record could not be set aside (${reason(tx.error)})`);
    }).catch(() => {});
  }

  // Writes the file's bytes as changed now. A write of the same file still on its way is followed by
  // this one; a write that fails or does not end within SAVE_TIMEOUT_MS is one line in the log.
  function save(name, bytes) {
    const f = files[name] || (files[name] = { time: 0, busy: false, again: false, generation: 0 });
    f.bytes = bytes;
    f.time = Math.max(Date.now(), f.time + 1);
    if (f.busy) { f.again = true; return; }
    write(name, f);
  }

  function write(name, f) {
    f.busy = true;
    f.again = false;
    const generation = ++f.generation;
    const record = { name, bytes: f.bytes, time: f.time };
    stats.saving++;
    let ended = false;
    let tx = null;
    const end = (error) => {
      if (ended) return;
      ended = true;
      clearTimeout(timer);
      stats.saving--;
      if (error) {
        stats.failures++;
        say(`could not save ${name} (${reason(error)})`);
      } else {
        stats.saves++;
      }
      if (generation !== f.generation) return;
      f.busy = false;
      if (f.again) write(name, f);
    };
    const timer = setTimeout(() => {
      try { if (tx) tx.abort(); } catch (e) { /* already over */ }
      end({ name: "TimeoutError" });
    }, SAVE_TIMEOUT_MS);
    open().then((d) => {
      if (ended) return;
      tx = d.transaction(STORE, "readwrite");
      const store = tx.objectStore(STORE);
      const stored = store.get(name);
      stored.onsuccess = () => {
        const there = stored.result;
        // Another tab saved a newer change of this file since: it stays.
        if (validRecord(name, there) && there.time > record.time) {
          f.time = there.time;
          return;
        }
        store.put(record, name);
      };
      // A request's error aborts the transaction: it is told once, by onabort.
      tx.oncomplete = () => end(null);
      tx.onabort = () => end(tx.error || { name: "AbortError", message: "the write was cancelled" });
    }).catch((e) => {
      db = null;  // opened again for the next save
      end(e);
    });
  }

  return { load, save, stats };
})();
