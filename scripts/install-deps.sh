#!/usr/bin/env bash
# Installs the Debian packages that Glowup needs to build, run and test.
# Only missing packages are installed; nothing is fetched from anywhere but Debian's archive.
set -euo pipefail
packages=(
  build-essential cmake pkg-config
  libsdl2-dev libsdl2-image-dev libsdl2-mixer-dev libsdl2-ttf-dev libpugixml-dev zlib1g-dev libpng-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  openjdk-17-jdk-headless
  fonts-freefont-ttf fonts-dejavu-core
  espeak-ng lame sox
  clang libclang-rt-14-dev
  xvfb
  libsfml-dev
  emscripten node-acorn nodejs chromium firefox-esr python3 dpkg-dev brotli
  g++-aarch64-linux-gnu qemu-user-static
)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
# npm comes with some builds of nodejs; Debian's own nodejs has it in a package of its own.
command -v npm >/dev/null || missing+=(npm)
if [ ${#missing[@]} -gt 0 ]; then
  echo "installing: ${missing[*]}"
  SUDO=""
  if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
  export DEBIAN_FRONTEND=noninteractive
  # Another apt run (an update, an unattended upgrade) may hold apt's lock: wait for it, up to 10 minutes.
  "$(dirname "$0")/apt-update.sh"
  $SUDO apt-get -o DPkg::Lock::Timeout=600 install -y -qq --no-install-recommends "${missing[@]}"
fi

# libpng's PNG test suite (contrib/pngsuite and contrib/testpngs of its source package), which the
# picture decoder's conformance test reads from the build tree. Without it that test is skipped.
sources="$(cd "$(dirname "$0")/.." && pwd)/build/debian-sources"
if ! "$(dirname "$0")/debian-source.sh" libpng1.6 "$sources" >/dev/null; then
  echo "install-deps: libpng1.6's source could not be fetched; the PNG suite test will be skipped" >&2
fi
