#!/usr/bin/env bash
# Builds the browser build into build-web/site: index.html, glowup.js, glowup.wasm, the art's parts.
# The asset pack comes from the desktop build's generator (build/assets), the record of which screen
# uses which of its files from the desktop build's art_record (build/art_record.txt); the libraries from
# scripts/web-deps.sh (built once from Debian's sources, kept in build-web/deps).
set -euo pipefail
cd "$(dirname "$0")/.."
# GLOWUP_JOBS=N sets the builds' parallel jobs (the default: the cores).
jobs=${GLOWUP_JOBS:-$(nproc)}
export GLOWUP_JOBS=$jobs
export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$jobs" --target assets web_icons art_record_file
scripts/web-deps.sh build-web
emcmake cmake -S . -B build-web -DCMAKE_BUILD_TYPE=Release -DGLOWUP_WEB_ASSETS="$PWD/build/assets" >/dev/null
cmake --build build-web -j"$jobs"
