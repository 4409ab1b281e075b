#!/usr/bin/env bash
# Fetches and unpacks one of Debian's source packages, for the parts of the build that need a
# library's or a corpus's source rather than its binary package.
#
#   scripts/debian-source.sh NAME DEST    prints the unpacked source folder (under DEST) on stdout
#
# Source entries for Debian's own archive are enabled once (beside the binary ones the machine
# has). The newest version is tried first; when the archive no longer holds its description
# (a security revision can go missing while its upstream tarball stays), older versions are tried,
# and failing those the upstream tarball alone is unpacked. A folder unpacked before is reused:
# DEST/NAME.version names the version it holds.
set -euo pipefail
name=${1:?usage: debian-source.sh NAME DEST}
dest=${2:?usage: debian-source.sh NAME DEST}
mkdir -p "$dest"
dest=$(cd "$dest" && pwd)
here=$(cd "$(dirname "$0")" && pwd)

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi

say() { echo "debian-source: $*" >&2; }

enable_sources() {
    local list=/etc/apt/sources.list.d/glowup-deb-src.sources
    if apt-cache showsrc "$name" 2>/dev/null | grep -q '^Version:'; then return 0; fi
    if [ ! -f "$list" ]; then
        local binary=/etc/apt/sources.list.d/debian.sources
        if [ -f "$binary" ]; then
            sed 's/^Types: deb$/Types: deb-src/' "$binary" | $SUDO tee "$list" >/dev/null
        else
            grep -h '^deb ' /etc/apt/sources.list 2>/dev/null | grep -i debian | sed 's/^deb /deb-src /' |
                $SUDO tee /etc/apt/sources.list.d/glowup-deb-src.list >/dev/null
        fi
    fi
    "$here/apt-update.sh" >&2
}

# The newest version that unpacks is kept; a stamp file remembers which one it is.
stamp="$dest/$name.version"
if [ -f "$stamp" ]; then
    read -r kept_version kept_dir <"$stamp" || true
    if [ -n "${kept_dir:-}" ] && [ -d "$dest/$kept_dir" ]; then
        echo "$dest/$kept_dir"
        exit 0
    fi
fi

command -v dpkg-source >/dev/null || { export DEBIAN_FRONTEND=noninteractive; $SUDO apt-get -o DPkg::Lock::Timeout=600 install -y -qq dpkg-dev >&2; }
enable_sources
mapfile -t versions < <(apt-cache showsrc "$name" | sed -n 's/^Version: //p' | sort -u -r -V)
[ ${#versions[@]} -gt 0 ] || { say "no source package named $name"; exit 1; }

work=$(mktemp -d "$dest/.fetch.XXXXXX")
trap 'rm -rf "$work" "$work/../.orig.$$"' EXIT
cd "$work"
unpack_to() {  # folder name, version
    rm -rf "${dest:?}/$1"
    mv "$2" "$dest/$1"
    echo "$3 $1" >"$stamp"
    echo "$dest/$1"
}
orig_version=""
for v in "${versions[@]}"; do
    rm -rf "${work:?}"/* 2>/dev/null || true
    if apt-get source --download-only "$name=$v" >/dev/null 2>&1; then
        dpkg-source --no-check -x "$(ls ./*.dsc | head -n1)" unpacked >/dev/null
        unpack_to "$name-$v" unpacked "$v"
        exit 0
    fi
    # The description is gone; keep the first upstream tarball that did arrive, in case no
    # version is whole.
    orig=$(ls ./*.orig.tar.* 2>/dev/null | grep -v '\.asc$' | head -n1 || true)
    if [ -n "$orig" ] && [ -z "$orig_version" ]; then
        mkdir -p "$work/../.orig.$$" && mv "$orig" "$work/../.orig.$$/" && orig_version=$v
    fi
done
if [ -n "$orig_version" ]; then
    say "$name: no version is whole in the archive; using the upstream tarball of $orig_version"
    mkdir unpacked
    tar -xf "$work/../.orig.$$"/*.orig.tar.* -C unpacked
    rm -rf "$work/../.orig.$$"
    inner=$(find unpacked -mindepth 1 -maxdepth 1 -type d | head -n1)
    unpack_to "$name-$orig_version-orig" "${inner:-unpacked}" "$orig_version"
    exit 0
fi
say "could not fetch any version of $name"
exit 1
