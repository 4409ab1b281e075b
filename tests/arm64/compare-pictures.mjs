// The arm64 build's tour against the x86-64 build's: the same game, the same art, the same
// software renderer, on another CPU. Its pictures may differ only as far as the browser's may
// from the desktop's (the limits of tests/web/game.test.mjs): rounding, not a picture missing or moved.
// Usage: node tests/arm64/compare-pictures.mjs X86_DIR ARM64_DIR
import fs from "node:fs";
import path from "node:path";
import { difference, readPng } from "../web/png.mjs";

const kMeanLimit = 3.0;
const kDistantLimit = 0.015;

const [expectedDir, actualDir] = process.argv.slice(2);
const files = fs.readdirSync(expectedDir).filter((f) => f.endsWith(".png")).sort();
let failed = 0, worstMean = 0, worstFar = 0;
if (files.length === 0) {
  console.error(`no pictures in ${expectedDir}`);
  process.exit(1);
}
for (const file of files) {
  const other = path.join(actualDir, file);
  if (!fs.existsSync(other)) {
    console.error(`${file}: missing from ${actualDir}`);
    failed++;
    continue;
  }
  const d = difference(readPng(fs.readFileSync(path.join(expectedDir, file))), readPng(fs.readFileSync(other)));
  worstMean = Math.max(worstMean, d.mean);
  worstFar = Math.max(worstFar, d.distantShare);
  const ok = d.mean < kMeanLimit && d.distantShare < kDistantLimit;
  if (!ok) failed++;
  console.log(`${file}: mean ${d.mean.toFixed(3)}, far ${(100 * d.distantShare).toFixed(3)}%${ok ? "" : "  (beyond the limits)"}`);
}
console.log(`${files.length} pictures, worst mean ${worstMean.toFixed(3)}, worst far ${(100 * worstFar).toFixed(3)}%` +
  ` (limits ${kMeanLimit}, ${(100 * kDistantLimit).toFixed(1)}%)`);
process.exit(failed ? 1 : 0);
