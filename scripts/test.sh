#!/usr/bin/env bash
# The one test command, what CI runs (.ci/run):
#
#   bash scripts/test.sh           # every stage below
#   bash scripts/test.sh --quick   # setup, the default build and its tests only
#
# Stages, each building one configuration once for what it is there to show:
#   setup            installs what is missing (scripts/setup.sh --test)
#   tree, format     the layer and test-name rules; the house style (.clang-format)
#   default-*        the normal build (GCC, optimised, warnings as errors) and its tests
#   template         the template game against the installed package and nested, each
#                    run headless with a screenshot
#   release-gcc      a plain CMake Release build as a user makes it (no preset): it must
#                    compile without a warning at -O3, where GCC warns about more
#   asan-*, fuzz     one Clang build with AddressSanitizer + UndefinedBehaviorSanitizer
#                    and warnings as errors: every test, the benchmarks compiled, and the
#                    libFuzzer targets, which then run for a bounded time
#   tsan-*           a ThreadSanitizer build of the threaded parts and their tests
#   web-*            the web libraries from Debian's sources (cached; built in the
#                    background from the start), the web build, its toolchain shims
#                    under node, and the page in headless Chromium
#   web-games        the example games' pages, from the installed web package and
#                    nested, in headless Chromium (beside web-browser)
#
# A stage that fails does not stop the others; one whose input failed is not run and
# counts as failed. Each stage prints its name and time when it ends, and the last
# line counts the stages: "N passed, N failed". Exits non-zero when one failed.
#
#   KESTRUNE_FUZZ_SECONDS   seconds per fuzz target (default 60)
set -uo pipefail
cd "$(dirname "$0")/.."

quick=0
case "${1:-}" in
  "") ;;
  --quick) quick=1 ;;
  -h|--help) sed -n 2,26p "$0"; exit 0 ;;
  *) echo "test.sh: unknown argument $1" >&2; exit 2 ;;
esac

JOBS=$(nproc)
FUZZ_SECONDS=${KESTRUNE_FUZZ_SECONDS:-60}
export SDL_VIDEODRIVER=${SDL_VIDEODRIVER:-dummy}
export SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy}
# ccache hits across clones of the repository in other folders.
export CCACHE_BASEDIR="$PWD"
export CCACHE_NOHASHDIR=true

declare -A result
passed=0
failed=0
started=$SECONDS

duration() { printf '%dm %02ds' $(($1 / 60)) $(($1 % 60)); }

# finish NAME STATUS SECONDS: counts a stage that ended and prints its result line.
finish() {
  if [ "$2" -eq 0 ]; then
    result[$1]=passed
    passed=$((passed + 1))
    echo "--- $1: passed in $(duration "$3")"
  else
    result[$1]=failed
    failed=$((failed + 1))
    echo "--- $1: FAILED (status $2) after $(duration "$3")"
  fi
}

# ready NAME NEEDS: whether every stage in NEEDS (A,B) passed; if not, NAME counts as
# failed, not run.
ready() {
  local n
  for n in ${2//,/ }; do
    if [ "${result[$n]:-}" != passed ]; then
      echo "--- $1: not run ($n did not pass)"
      result[$1]=failed
      failed=$((failed + 1))
      return 1
    fi
  done
}

# stage NAME [--needs A,B] COMMAND...: runs COMMAND with errexit, in a subshell.
stage() {
  local name=$1 needs=""
  shift
  if [ "$1" = "--needs" ]; then needs=$2; shift 2; fi
  ready "$name" "$needs" || return 0
  echo "=== $name"
  local t0=$SECONDS
  (
    set -euo pipefail
    "$@"
  )
  finish "$name" $? $((SECONDS - t0))
}

# stage_start NAME [--needs A,B] COMMAND...: the same in the background, beside the
# stages started after it, with its output kept in build/stages/NAME.log; stage_join
# prints each one's output whole, with its result line, as it ends.
declare -A running
stage_start() {
  local name=$1 needs=""
  shift
  if [ "$1" = "--needs" ]; then needs=$2; shift 2; fi
  ready "$name" "$needs" || return 0
  mkdir -p build/stages
  echo "=== $name: started (its output follows when it ends)"
  local t0=$SECONDS
  (
    (
      set -euo pipefail
      "$@"
    )
    status=$?
    echo $((SECONDS - t0)) >"build/stages/$name.seconds"
    exit $status
  ) >"build/stages/$name.log" 2>&1 &
  running[$name]=$!
}
stage_join() {
  local pid status name
  while [ ${#running[@]} -gt 0 ]; do
    status=0
    wait -n -p pid "${running[@]}" || status=$?
    for name in "${!running[@]}"; do
      [ "${running[$name]}" = "$pid" ] && break
    done
    unset "running[$name]"
    echo "=== $name (output)"
    cat "build/stages/$name.log"
    finish "$name" "$status" "$(cat "build/stages/$name.seconds")"
  done
}

build_preset() {
  cmake --preset "$1" >/dev/null
  cmake --build --preset "$1" -j "$JOBS"
}
test_preset() { ctest --preset "$1" -j "$JOBS"; }

# A plain Release build, as a CMake user builds (no preset, warnings not errors): it
# must compile, and without a warning.
plain_release() {
  local cc=$1 cxx=$2 dir=build/release-$1
  CC=$cc CXX=$cxx cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=Release >/dev/null
  local status=0
  cmake --build "$dir" -j "$JOBS" >"$dir/build.log" 2>&1 || status=$?
  grep -E -A3 "warning:|error:" "$dir/build.log" || true
  if [ "$status" -ne 0 ]; then
    tail -n 30 "$dir/build.log"
    echo "plain Release build with $cxx failed (log: $dir/build.log)"
    return 1
  fi
  if grep -q "warning:" "$dir/build.log"; then
    echo "plain Release build with $cxx has warnings (log: $dir/build.log)"
    return 1
  fi
}

# Each target for FUZZ_SECONDS on a core of its own, as many at once as there are cores.
fuzz_runs() {
  local targets=() target
  for target in build/asan/fuzz/fuzz_*; do
    [ -x "$target" ] && targets+=("$target")
  done
  [ ${#targets[@]} -gt 0 ] || { echo "no fuzz targets in build/asan/fuzz"; return 1; }
  local work
  work=$(mktemp -d)
  local i=0 pids=() names=() status=0
  for target in "${targets[@]}"; do
    local name corpus
    name=$(basename "$target")
    corpus=fuzz/corpus/${name#fuzz_}
    mkdir -p "$work/$name"
    [ -d "$corpus" ] && cp -r "$corpus"/. "$work/$name"/
    echo "fuzz: $name for ${FUZZ_SECONDS}s"
    "$target" -max_total_time="$FUZZ_SECONDS" -rss_limit_mb=2048 -print_final_stats=1 "$work/$name" \
      >"$work/$name.log" 2>&1 &
    pids+=($!)
    names+=("$name")
    i=$((i + 1))
    if [ $((i % JOBS)) -eq 0 ] || [ $i -eq ${#targets[@]} ]; then
      local k
      for k in "${!pids[@]}"; do
        if ! wait "${pids[$k]}"; then
          echo "fuzz: ${names[$k]} FAILED"
          status=1
        fi
        echo "fuzz: ${names[$k]}"
        tail -n 5 "$work/${names[$k]}.log"
      done
      pids=()
      names=()
    fi
  done
  rm -rf "$work"
  return $status
}

# The web libraries build in the background from the start: much of their time goes to
# downloads and one-process configure checks, which the other stages' compiles fill.
web_libraries_start() {
  mkdir -p build
  rm -f build/web-deps.status
  (
    status=0
    bash scripts/web-deps.sh >build/web-deps.log 2>&1 || status=$?
    echo $status >build/web-deps.status
  ) &
}
web_libraries() {
  while [ ! -s build/web-deps.status ]; do sleep 1; done
  local status
  status=$(cat build/web-deps.status)
  [ "$status" -eq 0 ] || tail -n 40 build/web-deps.log
  return "$status"
}
web_compat() { node build/web-cmake/kestrune_compat_test.js; }
web_browser() { /usr/bin/python3 tests/web/browser_test.py --page build/web --desktop build/default/kestrune; }

stage setup bash scripts/setup.sh --test
if [ $quick -eq 0 ]; then
  [ "${result[setup]}" = passed ] && web_libraries_start
  stage tree python3 scripts/check_tree.py
  stage format bash scripts/format.sh --check
fi
stage default-build build_preset default
stage default-tests --needs default-build test_preset default
if [ $quick -eq 0 ]; then
  stage template --needs default-build env KESTRUNE_JOBS="$JOBS" bash scripts/check_template.sh default
  stage release-gcc plain_release gcc g++
  stage asan-build build_preset asan
  stage asan-tests --needs asan-build test_preset asan
  stage fuzz --needs asan-build fuzz_runs
  stage tsan-build build_preset tsan
  stage tsan-tests --needs tsan-build test_preset tsan
  stage web-libraries --needs setup web_libraries
  stage web-build --needs web-libraries bash scripts/web.sh
  stage web-compat --needs web-build web_compat
  # The two browser stages side by side: much of their time is a page playing in real
  # time or waiting on the browser, which leaves cores free.
  stage_start web-browser --needs web-build,default-build web_browser
  stage_start web-games --needs web-build,template env KESTRUNE_JOBS="$JOBS" bash scripts/check_template.sh default --web-only
  stage_join
fi

echo "=== all stages in $(duration $((SECONDS - started)))"
echo "$passed passed, $failed failed"
[ $failed -eq 0 ]
