#!/usr/bin/env bash
# The game on a phone's CPU: cross-built for 64-bit ARM with Debian's aarch64 compiler against a
# sysroot of Debian's arm64 packages (made into build-arm64/, again only when a package changes),
# every test run under qemu-aarch64-static, and the tour played there compared with the x86-64
# build's tour (build/, which scripts/test.sh builds first; built here when it is missing).
# GLOWUP_JOBS sets how many jobs build and test at once (default: every core).
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=${GLOWUP_JOBS:-$(nproc)}
out=${GLOWUP_ARM64_DIR:-build-arm64}  # the folder of the sysroot, the build and the tour
started=$SECONDS
# The placeholder pack is the same on both CPUs: the native build makes it, the cross build copies it.
if [ ! -f build/assets/manifest.txt ]; then
  cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  cmake --build build -j"$jobs" --target assets
fi
sysroot=$(scripts/arm64-sysroot.sh "$out")
export SDL_AUDIODRIVER=dummy SDL_VIDEODRIVER=dummy
# Children that the emulated programs start find the sysroot's libraries the same way.
export QEMU_LD_PREFIX="$sysroot"
cmake -S . -B "$out/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_TOOLCHAIN_FILE=cmake/aarch64-linux-gnu.cmake \
  -DGLOWUP_SYSROOT="$sysroot" -DGLOWUP_PREBUILT_ASSETS="$PWD/build/assets" >/dev/null
cmake --build "$out/build" -j"$jobs"
# The slowest test takes under a minute here. qemu-user can hang a program that starts another from
# one of several threads: such a test is stopped after five minutes and run again, twice at most.
(cd "$out/build" && ctest --output-on-failure -j"$jobs" --timeout 300 --repeat after-timeout:3)

# The tour on both CPUs, picture by picture.
if [ ! -x build/glowup ]; then
  cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  cmake --build build -j"$jobs" --target glowup
fi
rm -rf "$out/tour"
build/glowup --tour "$out/tour/x86-64" --data "$out/tour/data-x86-64" >/dev/null
"$out/build/glowup" --tour "$out/tour/arm64" --data "$out/tour/data-arm64" >/dev/null
node tests/arm64/compare-pictures.mjs "$out/tour/x86-64" "$out/tour/arm64"
echo "arm64: built and tested in $((SECONDS - started)) s"
