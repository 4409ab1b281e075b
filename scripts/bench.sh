#!/usr/bin/env bash
# The benchmark suite that holds the game to its frame budget. Builds the benchmarks and the game
# (Release, in build-bench/), runs every goal's measurement, and ends with one line per goal:
#   goal NAME: MEASURED (target TARGET) met|missed
# Ratios are measured side by side in one run, with the two sides' repetitions interleaved, and
# reported as medians. Runs in a few minutes; not part of the tests.
#
#   scripts/bench.sh              every goal
#   scripts/bench.sh capture ...  only the goals named
# BENCH_REPS=N sets the repetitions per measurement (more: steadier, slower).
set -uo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh

BUILD=${BENCH_BUILD_DIR:-build-bench}
BIN="$BUILD/bench"
LOGS="$BUILD/bench-logs"
RESULTS="$LOGS/goals.txt"
jobs=$(nproc)
[ "$jobs" -gt 8 ] && jobs=8
export SDL_AUDIODRIVER=dummy

ALL_GOALS=(engine-overhead peer-sprites capture startup growth frame-budget memory web)
TARGETS=(bench_draw_overhead bench_peer_sprites bench_capture bench_startup bench_growth bench_tour)

# --- helpers ---------------------------------------------------------------------------------------

note() { printf '\n== %s\n' "$*"; }

# Records a goal line (and shows it at once).
record() {
  echo "$1" | tee -a "$RESULTS"
}

# Runs a benchmark binary, its output to the console and to a log; keeps its goal lines.
run_bench() {
  local name=$1
  shift
  local log="$LOGS/$name.txt"
  if [ ! -x "$1" ]; then
    return 1
  fi
  "$@" 2>&1 | grep -v "^Setting vertical sync not supported" | tee "$log"
  grep '^goal ' "$log" >> "$RESULTS"
  grep -q '^goal ' "$log"
}

not_measured() {  # NAME TARGET WHY
  record "goal $1: not measured yet: $3 (target $2) missed"
}

XVFB_PID=""
XVFB_DISPLAY=""
# An X server of our own on a free display number (Xvfb picks it), with GLX on Mesa.
start_xvfb() {
  [ -n "$XVFB_DISPLAY" ] && return 0
  command -v Xvfb >/dev/null || return 1
  local fifo
  fifo=$(mktemp -u)
  mkfifo "$fifo"
  Xvfb -displayfd 3 -screen 0 1280x1100x24 -nolisten tcp +extension GLX 3>"$fifo" >"$LOGS/xvfb.txt" 2>&1 &
  XVFB_PID=$!
  local n=""
  read -r -t 10 n <"$fifo" || true
  rm -f "$fifo"
  if [ -z "$n" ]; then
    stop_xvfb
    return 1
  fi
  XVFB_DISPLAY=":$n"
  echo "Xvfb on display $XVFB_DISPLAY (pid $XVFB_PID)"
}

stop_xvfb() {
  if [ -n "$XVFB_PID" ]; then
    kill "$XVFB_PID" 2>/dev/null
    wait "$XVFB_PID" 2>/dev/null
  fi
  XVFB_PID=""
  XVFB_DISPLAY=""
}
trap stop_xvfb EXIT

with_display() { DISPLAY="$XVFB_DISPLAY" "$@"; }

# --- the goals -------------------------------------------------------------------------------------

goal_engine_overhead() {
  note "engine-overhead: our update+draw of N image nodes against SDL's renderer, software"
  run_bench engine-overhead "$BIN/bench_draw_overhead" --benchmark_filter=BM_Overhead ||
    not_measured engine-overhead "<= 1.10" "bench_draw_overhead did not run"
}

goal_peer_sprites() {
  note "peer-sprites: our window frame against SFML's, same X server, same OpenGL (llvmpipe)"
  if [ ! -x "$BIN/bench_peer_sprites" ]; then
    not_measured peer-sprites "<= 1.00 of SFML's time" "built without SFML"
    return
  fi
  if ! start_xvfb; then
    not_measured peer-sprites "<= 1.00 of SFML's time" "no Xvfb"
    return
  fi
  with_display run_bench peer-sprites "$BIN/bench_peer_sprites" ||
    not_measured peer-sprites "<= 1.00 of SFML's time" "bench_peer_sprites did not run"
}

goal_capture() {
  note "capture: the photo view's capture frame and the time until Image_Save.png is whole on disk"
  start_xvfb || true
  if [ -n "$XVFB_DISPLAY" ]; then
    with_display run_bench capture "$BIN/bench_capture"
  else
    env -u DISPLAY "$BIN/bench_capture"
  fi || not_measured capture "frame <= 16.7 ms" "bench_capture did not run"
}

goal_startup() {
  note "startup: process start to the first drawn frame of the loading screen"
  if [ ! -x "$BUILD/glowup" ]; then
    not_measured startup "<= 300 ms" "build/glowup does not build yet (screens not on main)"
    return
  fi
  start_xvfb || true
  with_display run_bench startup "$BIN/bench_startup" "$BUILD/glowup" "$XVFB_DISPLAY" ||
    not_measured startup "<= 300 ms" "bench_startup did not run"
}

# The three goals below play the game's screens; they need every screen.
goal_growth() {
  note "growth: frame cost after long play against the same screen fresh"
  run_bench growth "$BIN/bench_growth" ||
    not_measured growth "<= 1.05" "bench_growth did not build or run (screens on main?)"
}

goal_frame_budget() {
  note "frame-budget: the full tour, game+engine time of every frame"
  run_bench frame-budget "$BIN/bench_tour" budget ||
    not_measured frame-budget "no frame over 16.7 ms of game+engine time" "bench_tour did not build or run (screens on main?)"
}

goal_memory() {
  note "memory: peak RSS of the full tour against the decoded size of the textures alive then"
  run_bench memory "$BIN/bench_tour" memory ||
    not_measured memory "<= 1.5" "bench_tour did not build or run (screens on main?)"
}

goal_web() {
  note "web: the browser build in Chromium headless: first frame, frame time, download size"
  run_bench web scripts/web-bench.sh ||
    not_measured web-first-frame "<= 1500 ms" "the browser build or Chromium did not run"
}

# --- main ------------------------------------------------------------------------------------------

goals=("$@")
[ ${#goals[@]} -eq 0 ] && goals=("${ALL_GOALS[@]}")
for g in "${goals[@]}"; do
  case " ${ALL_GOALS[*]} " in *" $g "*) ;; *) echo "unknown goal $g (goals: ${ALL_GOALS[*]})" >&2; exit 2 ;; esac
done

started=$(date +%s)
mkdir -p "$LOGS"
: >"$RESULTS"
note "building (Release, $BUILD)"
cmake -S . -B "$BUILD" -DCMAKE_BUILD_TYPE=Release -DGLOWUP_BENCH=ON >"$LOGS/configure.txt" 2>&1 || {
  cat "$LOGS/configure.txt"
  exit 2
}
known_targets=$(cmake --build "$BUILD" --target help 2>/dev/null)
for t in "${TARGETS[@]}"; do
  # A benchmark left out by the configuration (SFML missing) has no target; say nothing about it.
  if grep -qw -- "$t" <<<"$known_targets"; then
    cmake --build "$BUILD" -j"$jobs" --target "$t" >>"$LOGS/build.txt" 2>&1 || echo "could not build $t (see $LOGS/build.txt)"
  fi
done
# The game itself, for the goals that run it; it links only once every screen is there.
cmake --build "$BUILD" -j"$jobs" --target glowup >>"$LOGS/build.txt" 2>&1 || echo "build/glowup does not link yet"

for g in "${goals[@]}"; do
  "goal_${g//-/_}"
done
stop_xvfb

note "goals ($(nproc) cores, $(($(date +%s) - started)) s)"
cat "$RESULTS"
