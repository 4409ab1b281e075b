#!/usr/bin/env bash
# Builds Glowup and runs it: a window when there is a display, otherwise a headless tour of every screen.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
# --web: the browser build, served on 127.0.0.1 until stopped.
if [ "${1:-}" = "--web" ]; then
  scripts/web-build.sh
  echo "Glowup for the browser: open the address below (Ctrl-C stops the server)"
  exec python3 scripts/web-serve.py build-web/site "${2:-0}"
fi
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"${GLOWUP_JOBS:-$(nproc)}"
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  exec build/glowup "$@"
else
  exec build/glowup --tour "${GLOWUP_TOUR_DIR:-build/tour}" "$@"
fi
