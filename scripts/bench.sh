#!/usr/bin/env bash
# The benchmark suite that holds the game to its frame budget. Builds the benchmarks and the game
# (Release, in build-bench/), runs every goal's measurement, and ends with one line per goal:
#   goal NAME: MEASURED (target TARGET) met|missed (load X.XX)
# X.XX is the one-minute load average when the goal was measured. Goals about the player's
# window are measured on the game itself in its window, under an X server of our own (Xvfb,
# OpenGL on Mesa's software rasterizer), set up as the program sets itself up; the same
# measurements headless are shown beside them ("beside NAME: ..."). Ratios are measured side by
# side in one run, with the two sides' repetitions interleaved, and reported as medians. Runs in a
# few minutes; not part of the tests.
#
#   scripts/bench.sh              every goal
#   scripts/bench.sh capture ...  only the goals named
# GLOWUP_JOBS=N builds with N jobs (default: every core of the machine).
# BENCH_REPS=N sets the repetitions per measurement (more: steadier, slower).
# BENCH_CPUS=LIST runs every measurement on those cores only (taskset -c LIST), away from the
# cores that other work on the machine keeps busy.
set -uo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh

BUILD=${BENCH_BUILD_DIR:-build-bench}
BIN="$BUILD/bench"
LOGS="$BUILD/bench-logs"
RESULTS="$LOGS/goals.txt"
jobs=${GLOWUP_JOBS:-$(nproc)}  # the cores this build may use
export SDL_AUDIODRIVER=dummy

ALL_GOALS=(engine-overhead peer-sprites core-update capture startup presents growth frame-budget memory web)
TARGETS=(bench_draw_overhead bench_peer_sprites bench_engine_frame bench_capture bench_startup bench_growth bench_tour
  bench_window_play bench_plucking)
PIN=()
if [ -n "${BENCH_CPUS:-}" ]; then
  PIN=(taskset -c "$BENCH_CPUS")
fi

# --- helpers ---------------------------------------------------------------------------------------

note() { printf '\n== %s\n' "$*"; }

load_now() { cut -d' ' -f1 /proc/loadavg 2>/dev/null || echo "?"; }

# Records a goal line (and shows it at once).
record() {
  echo "$1" | tee -a "$RESULTS"
}

# Runs a benchmark binary (on the cores of BENCH_CPUS), its output to the console and to a log;
# keeps its goal lines and the figures shown beside them. Fails when it reported no goal line.
run_bench() {
  local name=$1
  shift
  local log="$LOGS/$name.txt"
  if [ ! -x "$1" ]; then
    return 1
  fi
  "${PIN[@]}" "$@" 2>&1 | grep -v "^Setting vertical sync not supported" | tee "$log"
  grep -E '^(goal|beside) ' "$log" >> "$RESULTS"
  grep -q '^goal ' "$log"
}

not_measured() {  # NAME TARGET WHY
  record "goal $1: not measured yet: $3 (target $2) missed (load $(load_now))"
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

goal_core_update() {
  note "core-update: one frame's update of 2,000 nodes, 2,000 running actions and 500 timers"
  run_bench core-update "$BIN/bench_engine_frame" || not_measured core-update "< 0.5 ms" "bench_engine_frame did not run"
}

# The game in its window plays the whole tour: frame-budget and memory come from one run.
WINDOW_PLAYED=""
window_play() {
  [ -n "$WINDOW_PLAYED" ] && return 0
  WINDOW_PLAYED=1
  if ! start_xvfb; then
    not_measured frame-budget "no frame over 16.7 ms after the loading screen" "no Xvfb"
    not_measured memory "<= 1.5 x the largest pair of consecutive screens' pictures above a bare window" "no Xvfb"
    return
  fi
  with_display run_bench window-play "$BIN/bench_window_play" play || {
    not_measured frame-budget "no frame over 16.7 ms after the loading screen" "bench_window_play did not run"
    not_measured memory "<= 1.5 x the largest pair of consecutive screens' pictures above a bare window" "bench_window_play did not run"
  }
}

goal_capture() {
  note "capture: the game's photo view in its window: the capture frame, Image_Save.png whole on disk, the first capture of 10 fresh starts"
  if start_xvfb; then
    with_display run_bench capture "$BIN/bench_window_play" capture || {
      not_measured capture-frame "<= 8 ms" "bench_window_play did not run"
      not_measured capture-file "<= 16.7 ms after the capture frame began" "bench_window_play did not run"
      not_measured capture-first "median within the others' range over 10 fresh starts" "bench_window_play did not run"
    }
  else
    not_measured capture-frame "<= 8 ms" "no Xvfb"
    not_measured capture-file "<= 16.7 ms after the capture frame began" "no Xvfb"
    not_measured capture-first "median within the others' range over 10 fresh starts" "no Xvfb"
  fi
  note "capture beside: a photo-like scene of our own, headless and in a window"
  if [ -n "$XVFB_DISPLAY" ]; then
    with_display run_bench capture-scene "$BIN/bench_capture"
  else
    env -u DISPLAY "$BIN/bench_capture"
  fi
}

goal_startup() {
  note "startup: process start to the first drawn frame of the loading screen"
  if [ ! -x "$BUILD/glowup" ]; then
    not_measured startup "<= 200 ms" "build/glowup does not build"
    return
  fi
  start_xvfb || true
  with_display run_bench startup "$BIN/bench_startup" "$BUILD/glowup" "$XVFB_DISPLAY" ||
    not_measured startup "<= 200 ms" "bench_startup did not run"
}

goal_presents() {
  note "presents: the game's own window loop without vsync, frames put on the window against frames stepped"
  if [ ! -x "$BUILD/glowup" ]; then
    not_measured presents "presents per second <= steps per second" "build/glowup does not build"
    return
  fi
  if ! start_xvfb; then
    not_measured presents "presents per second <= steps per second" "no Xvfb"
    return
  fi
  with_display run_bench presents "$BIN/bench_startup" presents "$BUILD/glowup" "$XVFB_DISPLAY" ||
    not_measured presents "presents per second <= steps per second" "bench_startup did not run"
}

goal_growth() {
  note "growth: the drawn frame and the process's memory after long play on each activity, against the same screen fresh"
  start_xvfb || true
  with_display run_bench growth "$BIN/bench_growth" ||
    not_measured growth "<= 1.05" "bench_growth did not build or run"
}

goal_frame_budget() {
  note "frame-budget: the game in its window playing the whole tour, every frame drawn and presented"
  window_play
  note "frame-budget beside: the tour headless, game+engine time of every frame"
  run_bench frame-budget-headless "$BIN/bench_tour" budget
}

goal_memory() {
  note "memory: peak RSS of the game in its window over the tour and a 20,000-event monkey run, above a bare window with the same renderer, against the largest pair of consecutive screens' pictures"
  window_play
  note "memory beside: the tour headless"
  run_bench memory-headless "$BIN/bench_tour" memory
}

goal_web() {
  note "web: the browser build in Chromium headless: first frame, the worst frame of every screen in real-time play, download size"
  run_bench web scripts/web-bench.sh || {
    not_measured web-first-frame "<= 1500 ms" "the browser build or Chromium did not run"
    not_measured web-frame-worst "<= 16.7 ms, the worst frame of every screen" "the browser build or Chromium did not run"
  }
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

note "goals ($(nproc) cores${BENCH_CPUS:+, measured on cores $BENCH_CPUS}, $(($(date +%s) - started)) s)"
grep '^beside ' "$RESULTS"
grep '^goal ' "$RESULTS"
