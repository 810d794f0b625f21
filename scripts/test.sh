#!/usr/bin/env bash
# The one test command: installs what is missing, then builds and runs every test in
# a normal build, in an AddressSanitizer + UndefinedBehaviorSanitizer build and in a
# ThreadSanitizer build of the threaded utilities, and runs the fuzz targets for a
# bounded time. Exits non-zero when anything fails.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh

JOBS=$(nproc)
FUZZ_SECONDS=${KESTRUNE_FUZZ_SECONDS:-60}
export SDL_VIDEODRIVER=${SDL_VIDEODRIVER:-dummy}
export SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy}
# ccache hits across clones of the repository in other folders.
export CCACHE_BASEDIR="$PWD"
export CCACHE_NOHASHDIR=true

run_preset() {
  local preset=$1
  echo "=== $preset: configure and build"
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" -j "$JOBS"
  echo "=== $preset: test"
  ctest --preset "$preset" -j "$JOBS"
}

run_preset default
run_preset asan
run_preset tsan

if [ -d fuzz ] && ls fuzz/*.cpp >/dev/null 2>&1; then
  echo "=== fuzz: build"
  cmake --preset fuzz >/dev/null
  cmake --build --preset fuzz -j "$JOBS"
  for target in build/fuzz/fuzz/fuzz_*; do
    [ -x "$target" ] || continue
    name=$(basename "$target")
    corpus=fuzz/corpus/${name#fuzz_}
    work=$(mktemp -d)
    [ -d "$corpus" ] && cp -r "$corpus"/. "$work"/
    echo "=== fuzz: $name for ${FUZZ_SECONDS}s"
    "$target" -max_total_time="$FUZZ_SECONDS" -rss_limit_mb=2048 -print_final_stats=1 "$work" 2>&1 | tail -n 5
    rm -rf "$work"
  done
fi
echo "=== web: build (libraries cached in ~/.cache/kestrune) and test in headless Chromium"
bash scripts/web.sh
node build/web-cmake/kestrune_compat_test.js
/usr/bin/python3 tests/web/browser_test.py --page build/web --desktop build/default/kestrune

echo "=== all test runs passed"
