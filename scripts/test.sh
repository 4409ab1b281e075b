#!/usr/bin/env bash
# Builds Glowup and runs every test: plain, with address + undefined-behaviour sanitizers, cross-built
# for a phone's ARM64 CPU under emulation, and the browser build in Chromium and Firefox.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
jobs=${GLOWUP_JOBS:-$(nproc)}  # the cores the builds and the tests may use
export SDL_AUDIODRIVER=dummy SDL_VIDEODRIVER=dummy
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$jobs"
(cd build && ctest --output-on-failure -j"$jobs" --timeout 600)
# The sanitizer build also runs the fuzz targets for a bounded time, where clang is there to build them.
fuzz=""; command -v clang++ >/dev/null && fuzz="-DGLOWUP_FUZZ=ON"
cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DGLOWUP_SANITIZE=ON $fuzz >/dev/null
cmake --build build-asan -j"$jobs"
(cd build-asan && ASAN_OPTIONS=detect_leaks=1 ctest --output-on-failure -j"$jobs" --timeout 900)
# The game cross-built for a phone's CPU, every test under emulation.
scripts/arm64-test.sh
# The browser build, in Debian's Chromium and Firefox headless.
scripts/web-test.sh
