#!/usr/bin/env bash
# Builds the browser build and runs its tests in Debian's Chromium and then in Debian's Firefox ESR,
# headless, against the page served on 127.0.0.1. Fails (never passes quietly) when the browser build or the browser cannot run.
set -euo pipefail
cd "$(dirname "$0")/.."
for tool in emcc chromium firefox-esr node npm python3; do
  command -v "$tool" >/dev/null || { echo "web tests: FAILED, $tool is missing (scripts/install-deps.sh installs it)" >&2; exit 1; }
done
scripts/web-build.sh
# The desktop runner plays the same scripts for the pictures the browser's are compared with.
cmake --build build -j"${GLOWUP_JOBS:-$(nproc)}" --target glowup
# The test tooling (puppeteer-core), from the npm registry, at the versions of the lock file.
if [ ! -d tests/web/node_modules/puppeteer-core ] || [ tests/web/package-lock.json -nt tests/web/node_modules/.package-lock.json ]; then
  (cd tests/web && npm ci --no-audit --no-fund --loglevel=error)
fi
(cd tests/web && node --test --test-reporter=spec --test-concurrency=1 game.test.mjs page.test.mjs stream.test.mjs)
# The same cases in Debian's Firefox ESR, over WebDriver BiDi; those that need DevTools say so and are skipped.
(cd tests/web && GLOWUP_WEB_BROWSER=firefox node --test --test-reporter=spec --test-concurrency=1 game.test.mjs page.test.mjs stream.test.mjs)
