#!/usr/bin/env bash
# Builds Glowup and runs it: a window when there is a display, otherwise a headless tour of every screen.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$(nproc)"
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  exec build/glowup "$@"
else
  exec build/glowup --tour "${GLOWUP_TOUR_DIR:-build/tour}" "$@"
fi
