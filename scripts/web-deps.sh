#!/usr/bin/env bash
# Builds the C/C++ libraries of the web build from Debian's own source packages with
# emscripten, once, into a cache folder that later runs and other clones on this machine
# reuse. Prints the install prefix on its last line.
#
#   bash scripts/web-deps.sh            # build what is missing
#   KESTRUNE_WEB_DEPS=DIR bash ...      # cache root (default ~/.cache/kestrune/web-deps)
#
# The cache key is RECIPES below plus the emcc version: bump RECIPES when a recipe changes
# and the next run builds into a fresh folder. Two runs at once wait for each other.
set -euo pipefail

export NODE_PATH=${NODE_PATH:-/usr/share/nodejs}   # emcc's JS passes need Debian's acorn
# Every core for each library: the ones built side by side spend much of their time in
# one-process configure checks, which leave the other cores free.
JOBS=${KESTRUNE_WEB_JOBS:-$(nproc)}

RECIPES=2
# sed, not head: head leaves while emcc still writes, and emcc then fails on the closed
# pipe, which (pipefail) failed this script with no word now and then.
key=r$RECIPES-$(emcc --version 2>/dev/null | sed -n 1p | sha256sum | cut -c1-8)
root=${KESTRUNE_WEB_DEPS:-${XDG_CACHE_HOME:-${HOME:-/tmp}/.cache}/kestrune/web-deps}
cache=$root/$key
prefix=$cache/prefix
src=$cache/src
objects=$cache/objects
logs=$cache/logs
mkdir -p "$prefix/include" "$prefix/lib" "$src" "$objects" "$logs"

exec 9>"$cache/.lock"
flock 9

stamp() { echo "$cache/.done-$1"; }
have() { [ -f "$(stamp "$1")" ]; }

# Unpacks Debian's source package NAME (patches applied) under src/NAME and prints the
# folder. The deb-src entry comes from scripts/setup.sh.
fetch_source() {
  local name=$1 dir=$src/$1
  if [ ! -f "$dir/.unpacked" ]; then
    rm -rf "$dir" && mkdir -p "$dir"
    (cd "$dir" && apt-get source -q "$name" >"$logs/source-$name.log" 2>&1) || {
      echo "web-deps: apt-get source $name failed (see $logs/source-$name.log)" >&2
      return 1
    }
    touch "$dir/.unpacked"
  fi
  find "$dir" -mindepth 1 -maxdepth 1 -type d | head -1
}

cmake_dep() {   # cmake_dep NAME SOURCE_DIR [cmake options...]
  local name=$1 dir=$2; shift 2
  emcmake cmake -S "$dir" -B "$objects/$name" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_FIND_ROOT_PATH="$prefix" "$@" \
    && cmake --build "$objects/$name" -j "$JOBS" && cmake --install "$objects/$name"
}

# Each recipe runs with its output in logs/NAME.log and leaves a stamp when it installed.
# (Recipes run inside "if", where set -e is off, so each chains its steps with &&.)
run() {
  local name=$1; shift
  have "$name" && return 0
  echo "web-deps: building $name (log: $logs/$name.log)" >&2
  if "$@" >"$logs/$name.log" 2>&1; then
    touch "$(stamp "$name")"
  else
    echo "web-deps: $name failed; last lines of $logs/$name.log:" >&2
    tail -n 30 "$logs/$name.log" >&2
    return 1
  fi
}

build_zlib() {
  local s; s=$(fetch_source zlib) || return 1
  # The dfsg tarball lacks win32/, which its CMakeLists needs; its configure script works.
  rm -rf "$objects/zlib" && cp -r "$s" "$objects/zlib" \
    && (cd "$objects/zlib" && emconfigure ./configure --static --prefix="$prefix" \
    && emmake make -j "$JOBS" libz.a && emmake make install)
}

build_libpng() {
  local s; s=$(fetch_source libpng1.6) || return 1
  cmake_dep libpng "$s" -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF -DPNG_EXECUTABLES=OFF \
    -DZLIB_LIBRARY="$prefix/lib/libz.a" -DZLIB_INCLUDE_DIR="$prefix/include"
}

build_sdl2() {
  local s; s=$(fetch_source libsdl2) || return 1
  cmake_dep sdl2 "$s" -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF -DSDL_PTHREADS=OFF
}

build_freetype() {
  local s; s=$(fetch_source freetype) || return 1
  # Our zlib, not FreeType's own copy of it (whose symbols would clash with zlib's).
  cmake_dep freetype "$s" -DFT_REQUIRE_ZLIB=ON -DZLIB_LIBRARY="$prefix/lib/libz.a" \
    -DZLIB_INCLUDE_DIR="$prefix/include" -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_PNG=ON \
    -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BROTLI=ON
}

build_sdl2_ttf() {
  local s; s=$(fetch_source libsdl2-ttf) || return 1
  cmake_dep sdl2_ttf "$s" -DBUILD_SHARED_LIBS=OFF -DSDL2TTF_VENDORED=OFF -DSDL2TTF_HARFBUZZ=OFF \
    -DSDL2TTF_SAMPLES=OFF
}

build_sdl2_mixer() {
  local s; s=$(fetch_source libsdl2-mixer) || return 1
  cmake_dep sdl2_mixer "$s" -DBUILD_SHARED_LIBS=OFF -DSDL2MIXER_VENDORED=OFF -DSDL2MIXER_SAMPLES=OFF \
    -DSDL2MIXER_OPUS=OFF -DSDL2MIXER_MOD=OFF -DSDL2MIXER_MIDI=OFF -DSDL2MIXER_FLAC=OFF \
    -DSDL2MIXER_MP3=OFF -DSDL2MIXER_VORBIS=STB -DSDL2MIXER_WAVE=ON
}

# Box2D is not among them: the web build compiles our own, as the desktop build does
# (cmake/KestruneBox2D.cmake). A prefix made before still holds a libbox2d, unused.

# Side by side where they do not need each other (their configure checks run one
# process at a time, so overlap pays even on two cores).
fail=0
start() { run "$1" "build_$1" & eval "pid_$1=$!"; }
finish() { for n in "$@"; do eval "wait \$pid_$n" || fail=1; done; [ $fail -eq 0 ]; }
start zlib; start sdl2
if finish zlib; then start libpng; start freetype; fi
if finish sdl2; then start sdl2_mixer; fi
if finish freetype; then start sdl2_ttf; fi
finish libpng sdl2_mixer sdl2_ttf || { echo "web-deps: a library failed to build" >&2; exit 1; }

echo "$prefix"
