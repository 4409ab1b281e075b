#!/usr/bin/env bash
# The browser build's benchmarks (tests/web/bench.mjs): first frame, the worst frame of every screen
# in real-time play, download size; each goal line with the load average.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/web-build.sh >/dev/null
if [ ! -d tests/web/node_modules/puppeteer-core ]; then (cd tests/web && npm ci --no-audit --no-fund --loglevel=error); fi
node tests/web/bench.mjs
