#!/usr/bin/env bash
# Builds the libraries of the browser build from Debian's own source packages, with Debian's
# emscripten, into build-web/deps/prefix (static libraries, headers, CMake and pkg-config files).
#
#   scripts/web-deps.sh [BUILD_DIR]     BUILD_DIR defaults to build-web
#
# A library is built once and kept: BUILD_DIR/deps/prefix/NAME.built names the source version it
# was built from and a digest of how it was built (its flags and options, the files of this project
# it takes), and only a library whose version or build changed (or that a changed library feeds) is
# built again. Nothing is fetched from anywhere but Debian's archive.
#
# Everything the page downloads before its first frame counts on a phone's network, so each library
# is built with only what the game uses of it (see each one's options below).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build-web}
mkdir -p "$build/deps"
deps=$(cd "$build/deps" && pwd)
src="$deps/src"
prefix="$deps/prefix"
mkdir -p "$src" "$prefix"
jobs=${GLOWUP_JOBS:-$(nproc)}

# Debian's emscripten runs its JavaScript helpers (acorn) with node; they live in Debian's node folder.
export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}
command -v emcmake >/dev/null || { echo "web-deps: emscripten is not installed (scripts/install-deps.sh)" >&2; exit 1; }

say() { echo "web-deps: $*" >&2; }

# Common flags: optimised for speed where the frame loop runs the library's code (pictures decoded,
# drawn, sounds mixed); for size (-Os) where only a screen's setting up does (text, the screens'
# XML). No threads: the web build does its picture work on the main thread.
cflags="-O2"
rebuilt_any=0

# fetch NAME SOURCE_PACKAGE [BUILD_DESCRIPTION...]: sets dir and version; returns 1 when NAME is built
# from that version in that way (the flags, the description, and the files named in build_inputs)
fetch() {
    local name=$1 package=$2
    shift 2
    dir=$("$root/scripts/debian-source.sh" "$package" "$src")
    version=$(basename "$dir")
    stamp="$prefix/$name.built"
    build_digest=$( { printf '%s\n' "$cflags" "$@"; if [ -n "${build_inputs:-}" ]; then cat "$build_inputs"; fi; } |
        sha256sum | cut -c1-16)
    if [ "$rebuilt_any" = 0 ] && [ -f "$stamp" ] && [ "$(cat "$stamp")" = "$version $build_digest" ]; then
        return 1
    fi
    say "building $name from $version"
    bdir="$deps/build/$name"
    rm -rf "$bdir"
    mkdir -p "$bdir"
}

finish() {  # NAME LOG_OK
    if [ "$2" != 0 ]; then
        say "$1 failed; the last lines of $deps/build/$1.log:"
        tail -n 30 "$deps/build/$1.log" >&2
        exit 1
    fi
    echo "$version $build_digest" >"$stamp"
    rebuilt_any=1
}

# zlib's own configure script (its CMake file wants Windows resources that Debian's source leaves out).
build_zlib() {
    fetch zlib zlib || return 0
    local rc=0
    (cp -a "$dir/." "$bdir/" && cd "$bdir" &&
        emconfigure ./configure --static --prefix="$prefix" && emmake make -j"$jobs" libz.a && emmake make install) \
        >"$deps/build/zlib.log" 2>&1 || rc=1
    finish zlib $rc
}

# build_cmake NAME SOURCE_PACKAGE [cmake options...]; the function prepare_NAME, where there is one,
# runs in the configured build folder before the build (its text counts in the build's digest).
build_cmake() {
    local name=$1 package=$2
    shift 2
    local prepare=:
    declare -F "prepare_$name" >/dev/null && prepare="prepare_$name"
    fetch "$name" "$package" "$@" "$(declare -f "$prepare" 2>/dev/null)" || return 0
    if ! (cd "$bdir" &&
          emcmake cmake "$dir" -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" \
              -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_FIND_ROOT_PATH="$prefix" \
              -DCMAKE_C_FLAGS="$cflags" -DCMAKE_CXX_FLAGS="$cflags" \
              -DBUILD_SHARED_LIBS=OFF "$@" &&
          "$prepare" &&
          cmake --build . -j"$jobs" &&
          cmake --install .) >"$deps/build/$name.log" 2>&1; then
        say "$name failed; the last lines of $deps/build/$name.log:"
        tail -n 30 "$deps/build/$name.log" >&2
        exit 1
    fi
    finish "$name" 0
}

# zlib and libpng feed everything after them; SDL2 feeds its companions; FreeType feeds SDL2_ttf.
build_zlib
build_cmake libpng libpng1.6 -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF -DPNG_EXECUTABLES=OFF \
    -DPNG_BUILD_ZLIB=OFF -DZLIB_INCLUDE_DIR="$prefix/include" -DZLIB_LIBRARY="$prefix/lib/libz.a" -DM_LIBRARY=
cflags="-Os" build_cmake pugixml pugixml -DPUGIXML_BUILD_TESTS=OFF
# FreeType: the game's fonts are TrueType files with hinting of their own, drawn anti-aliased. Only
# the modules for them (platform/web/freetype/ftmodule.h, found before FreeType's own list), and none
# of the options for font kinds the game has none of: variable fonts, colour layers, SVG glyphs, the
# Mac's resource-fork fonts, BDF properties, LZW-compressed fonts, fonts loaded incrementally. The
# TrueType hinting and its interpreter's version are left as they are: the text is drawn as on the
# desktop.
prepare_freetype() {
    cp "$root/platform/web/freetype/ftmodule.h" include/freetype/config/ftmodule.h &&
    sed -i -E 's@^#define (TT_CONFIG_OPTION_GX_VAR_SUPPORT|TT_CONFIG_OPTION_COLOR_LAYERS|TT_CONFIG_OPTION_BDF|FT_CONFIG_OPTION_SVG|FT_CONFIG_OPTION_MAC_FONTS|FT_CONFIG_OPTION_USE_LZW|FT_CONFIG_OPTION_INCREMENTAL)\b.*$@/* & (not built in) */@' \
        include/freetype/config/ftoption.h &&
    ! grep -qE '^#define (TT_CONFIG_OPTION_GX_VAR_SUPPORT|FT_CONFIG_OPTION_SVG)\b' include/freetype/config/ftoption.h
}
cflags="-Os" build_inputs="$root/platform/web/freetype/ftmodule.h" build_cmake freetype freetype \
    -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_BROTLI=ON -DFT_DISABLE_PNG=ON -DFT_REQUIRE_ZLIB=ON \
    -DZLIB_INCLUDE_DIR="$prefix/include" -DZLIB_LIBRARY="$prefix/lib/libz.a"
# SDL2: no joysticks, haptics, HID devices, sensors or battery state (the game reads none), no disk
# or offscreen drivers, no YUV pixel formats or run-length-encoded surfaces (the game makes neither:
# its pictures are RGBA), and SDL's own character-set conversion (the few UTF encodings SDL needs)
# instead of the C library's, whose tables for Asian character sets would come along. The page
# draws with WebGL; where a browser has none (Firefox headless among them) it falls back on the
# software renderer, which stays with SDL's specialised blitters: without them it draws far slower.
sdl_lean="-DSDL_HAVE_YUV=0 -DSDL_HAVE_RLE=0"
cflags="$cflags $sdl_lean" build_cmake SDL2 libsdl2 -DSDL_STATIC=ON -DSDL_SHARED=OFF \
    -DSDL_TEST=OFF -DSDL_PTHREADS=OFF -DSDL_THREADS=OFF -DSDL_JOYSTICK=OFF -DSDL_HAPTIC=OFF -DSDL_HIDAPI=OFF \
    -DSDL_SENSOR=OFF -DSDL_POWER=OFF -DSDL_DISKAUDIO=OFF -DSDL_OFFSCREEN=OFF -DSDL_SYSTEM_ICONV=OFF
build_cmake SDL2_image libsdl2-image -DSDL2IMAGE_VENDORED=OFF -DSDL2IMAGE_DEPS_SHARED=OFF -DSDL2IMAGE_SAMPLES=OFF \
    -DSDL2IMAGE_BACKEND_STB=OFF -DSDL2IMAGE_PNG=ON -DSDL2IMAGE_PNG_SAVE=OFF -DSDL2IMAGE_JPG=OFF -DSDL2IMAGE_AVIF=OFF \
    -DSDL2IMAGE_JXL=OFF -DSDL2IMAGE_TIF=OFF -DSDL2IMAGE_WEBP=OFF -DSDL2IMAGE_SVG=OFF \
    -DPNG_PNG_INCLUDE_DIR="$prefix/include" -DPNG_LIBRARY="$prefix/lib/libpng16.a" \
    -DZLIB_INCLUDE_DIR="$prefix/include" -DZLIB_LIBRARY="$prefix/lib/libz.a"
# The game's sounds are ".mp3" and ".wav": the mixer's own WAV reader and its built-in MP3 decoder
# (dr_mp3, which Debian's source keeps) cover both; every other codec is left out.
build_cmake SDL2_mixer libsdl2-mixer -DSDL2MIXER_VENDORED=OFF -DSDL2MIXER_DEPS_SHARED=OFF -DSDL2MIXER_SAMPLES=OFF \
    -DSDL2MIXER_WAVE=ON -DSDL2MIXER_MP3=ON -DSDL2MIXER_MP3_DRMP3=ON -DSDL2MIXER_MP3_MPG123=OFF \
    -DSDL2MIXER_OPUS=OFF -DSDL2MIXER_VORBIS=OFF -DSDL2MIXER_FLAC=OFF -DSDL2MIXER_MOD=OFF -DSDL2MIXER_MIDI=OFF \
    -DSDL2MIXER_CMD=OFF
cflags="-Os" build_cmake SDL2_ttf libsdl2-ttf -DSDL2TTF_VENDORED=OFF -DSDL2TTF_HARFBUZZ=OFF -DSDL2TTF_SAMPLES=OFF \
    -DFREETYPE_INCLUDE_DIRS="$prefix/include/freetype2" -DFREETYPE_LIBRARY="$prefix/lib/libfreetype.a"
# SDL2's companions install no pkg-config files when built with CMake; the game's build finds every
# library through one, so they are written here, with what a static link of each needs.
write_pc() {  # NAME VERSION_STAMP LIBS
    local version
    version=$(cut -d' ' -f1 "$prefix/$1.built")
    cat >"$prefix/lib/pkgconfig/$1.pc" <<PC
prefix=$prefix
libdir=\${prefix}/lib
includedir=\${prefix}/include

Name: $1
Description: $1 for the browser build ($version)
Version: $(echo "$version" | sed -E 's/^.*-([0-9][^-]*)-[^-]*$/\1/')
Requires: sdl2
Libs: -L\${libdir} $2
Cflags: -I\${includedir}/SDL2
PC
}
write_pc SDL2_image "-lSDL2_image -lpng16 -lz"
write_pc SDL2_mixer "-lSDL2_mixer"
write_pc SDL2_ttf "-lSDL2_ttf -lfreetype -lz"
say "libraries ready in $prefix"
