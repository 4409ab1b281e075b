#!/usr/bin/env bash
# Makes the arm64 sysroot of the cross build from Debian's arm64 packages: the game's libraries,
# GoogleTest and the JDK (its jni.h, and a Java VM for the host tests), with everything they need.
# Apt runs on a private state inside the build tree (the machine's own package sources, an empty
# list of installed packages), and each package is unpacked with dpkg-deb -x: nothing is installed
# on the machine. The sysroot is made again only when the set of packages or a version changes.
# Usage: scripts/arm64-sysroot.sh OUT_DIR     (prints the sysroot's path)
set -euo pipefail
out=$(mkdir -p "$1" && cd "$1" && pwd)
state="$out/apt"
sysroot="$out/sysroot"
packages=(
  libc6-dev libstdc++-12-dev
  libsdl2-dev libsdl2-image-dev libsdl2-mixer-dev libsdl2-ttf-dev libpugixml-dev zlib1g-dev libpng-dev
  libgtest-dev libgmock-dev openjdk-17-jdk-headless fonts-dejavu-core fonts-freefont-ttf
)
mkdir -p "$state/etc/apt/sources.list.d" "$state/etc/apt/preferences.d" "$state/lists/partial" \
  "$state/archives/partial" "$state/dpkg"
: > "$state/dpkg/status"
# The machine's own Debian sources, binary packages only.
for f in /etc/apt/sources.list.d/*.sources; do
  if grep -Eq '^Types:(.* )?deb( |$)' "$f"; then sed 's/deb-src//' "$f" > "$state/etc/apt/sources.list.d/$(basename "$f")"; fi
done
[ -f /etc/apt/sources.list ] && grep '^deb ' /etc/apt/sources.list > "$state/etc/apt/sources.list" || true
apt_private=(
  -o Dir::Etc="$state/etc/apt" -o Dir::Etc::SourceList="$state/etc/apt/sources.list"
  -o Dir::Etc::SourceParts="$state/etc/apt/sources.list.d" -o Dir::Etc::Parts="$state/etc/apt/apt.conf.d"
  -o Dir::Etc::Preferences="$state/etc/apt/preferences" -o Dir::Etc::PreferencesParts="$state/etc/apt/preferences.d"
  -o Dir::State="$state" -o Dir::State::Lists="$state/lists" -o Dir::State::status="$state/dpkg/status"
  -o Dir::Cache="$state" -o Dir::Cache::Archives="$state/archives"
  -o APT::Architecture=arm64 -o APT::Architectures::=arm64
  -o APT::Install-Recommends=false -o Debug::NoLocking=true -o Acquire::Languages=none
  -o APT::Sandbox::User=root
)
apt-get "${apt_private[@]}" -qq update >&2
# Every package the set needs, by name, version and architecture: the sysroot's fingerprint.
apt-get "${apt_private[@]}" -s install -y "${packages[@]}" | sed -n 's/^Inst \([^ ]*\) (\([^ ]*\) [^[]*\[\([^]]*\)\].*/\1 \2 \3/p' \
  | sort > "$state/packages.new"
[ -s "$state/packages.new" ] || { echo "arm64-sysroot: apt found no packages" >&2; exit 1; }
if [ -f "$out/sysroot.stamp" ] && cmp -s "$state/packages.new" "$out/sysroot.stamp" && [ -d "$sysroot/usr" ]; then
  echo "$sysroot"
  exit 0
fi
echo "arm64-sysroot: unpacking $(wc -l < "$state/packages.new") packages" >&2
apt-get "${apt_private[@]}" -qq --download-only install -y "${packages[@]}" >&2
rm -rf "$sysroot"
mkdir -p "$sysroot"
while read -r name version arch; do
  dpkg-deb -x "$state/archives/${name}_${version//:/%3a}_${arch}.deb" "$sysroot"
done < "$state/packages.new"
# Links that point at absolute paths would leave the sysroot: made relative to their own folder.
find "$sysroot" -type l -lname '/*' | while read -r link; do
  target=$(readlink "$link")
  ln -sfn "$(realpath -m --relative-to="$(dirname "$link")" "$sysroot$target")" "$link"
done
mv "$state/packages.new" "$out/sysroot.stamp"
echo "$sysroot"
