#!/usr/bin/env bash
# The one test command: installs what is missing, checks the layer and naming rules,
# then builds and runs every test in a normal build, builds the template game both
# ways a studio would (installed package, nested source tree) and runs it, builds
# the project as a plain CMake Release build with GCC and with Clang, builds and
# runs every test in an
# AddressSanitizer + UndefinedBehaviorSanitizer build and in a ThreadSanitizer
# build of the threaded utilities, and runs the fuzz targets for a bounded time.
# Exits non-zero when anything fails.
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

# A plain Release build, as a CMake user builds (no preset, warnings not errors):
# it must compile, and without a warning.
plain_release() {
  local cc=$1 cxx=$2 dir=build/release-$1
  echo "=== plain Release build with $cxx"
  CC=$cc CXX=$cxx cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=Release >/dev/null
  local status=0
  cmake --build "$dir" -j "$JOBS" >"$dir/build.log" 2>&1 || status=$?
  grep -E -A3 "warning:|error:" "$dir/build.log" || true
  if [ "$status" -ne 0 ]; then
    tail -n 30 "$dir/build.log"
    echo "=== plain Release build with $cxx failed"
    return 1
  fi
  if grep -q "warning:" "$dir/build.log"; then
    echo "=== plain Release build with $cxx has warnings"
    return 1
  fi
}

echo "=== tree: layers and test names"
python3 scripts/check_tree.py
echo "=== tree: house style (.clang-format)"
bash scripts/format.sh --check

run_preset default
# The template game, against the package installed from the default build and
# with the source tree nested, each run headless with a screenshot.
KESTRUNE_JOBS=$JOBS bash scripts/check_template.sh default
plain_release gcc g++
plain_release clang clang++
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
echo "=== web: the example games' pages, from the installed web package and nested, in headless Chromium"
KESTRUNE_JOBS=$JOBS bash scripts/check_template.sh default --web

echo "=== all test runs passed"
