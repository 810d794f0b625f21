#!/usr/bin/env bash
# Builds the template game (examples/minimal) the two ways a studio uses the
# framework and runs each build headless with a screenshot:
#   1. against the package installed from build/<preset> into a temporary prefix,
#   2. with the source tree nested through add_subdirectory.
# Each run must end with the game's summary line, write its picture, and keep its
# data in its own per-user folder (Minimal/Minimal), touching no other product's.
# With --web it then builds the template's browser page the same two ways (against
# the web package installed from build/web-cmake, and nested) and plays each in
# headless Chromium, where it must end with the counters of the desktop's run. The
# pages build and play side by side, each one's output printed whole when it ends.
#   bash scripts/check_template.sh [preset] [--web|--web-only]
#     preset: default by default, built already; --web: after bash scripts/web.sh;
#     --web-only: the pages only, on the desktop builds that a run before left
set -euo pipefail
cd "$(dirname "$0")/.."
preset=default
web=0
desktop=1
for arg in "$@"; do
  case "$arg" in
    --web) web=1 ;;
    --web-only) web=1; desktop=0 ;;
    *) preset=$arg ;;
  esac
done
root=$PWD
jobs=${KESTRUNE_JOBS:-$(nproc)}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# Each package build forgets the package an earlier run found (-UKestrune_DIR): that
# run's temporary prefix may still be there, with another tree's package in it.

run_template() {
  local name=$1 build=$2
  local home=$work/$name-home
  mkdir -p "$home"
  echo "=== template ($name): run headless"
  local out
  out=$(cd "$work" && env -u XDG_DATA_HOME -u KESTRUNE_DATA_DIR -u KESTRUNE_ASSETS_DIR HOME="$home" \
        SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy \
        "$build/minimal" --headless --frames 600 --seed 3 --autoplay --screenshot "$work/$name.png" 2>"$work/$name.err")
  local summary
  summary=$(printf '%s\n' "$out" | tail -n 1)
  echo "$summary"
  python3 - "$summary" "$work/$name.png" "$home" "$work/$name.err" <<'PY'
import json, os, sys
summary, png, home, err = sys.argv[1:]
s = json.loads(summary)
assert s["frames"] == 600 and s["scene"] == 1 and s["seed"] == 3, s
assert s["score"] > 0 and s["best"] == s["score"], "autoplay popped nothing: %s" % s
with open(png, "rb") as f:
    assert f.read(8) == b"\x89PNG\r\n\x1a\n", "no PNG screenshot"
share = os.path.join(home, ".local", "share")
assert sorted(os.listdir(share)) == ["Minimal"], os.listdir(share)
with open(os.path.join(share, "Minimal", "Minimal", "prefs.json")) as f:
    assert json.load(f)["BestScore"] == s["best"]
errors = [l for l in open(err) if "[Error]" in l or "[Exception]" in l]
assert not errors, "error lines:\n" + "".join(errors)
PY
}

desktop_half() {
echo "=== template (package): install build/$preset, configure and build against it"
cmake --install "build/$preset" --prefix "$work/prefix" >/dev/null
cmake -S examples/minimal -B "build/template-package" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_PREFIX_PATH="$work/prefix" -UKestrune_DIR >/dev/null
cmake --build build/template-package -j "$jobs"
run_template package "$root/build/template-package"

# The second example (examples/dodge) on the same installed package: a headless run
# whose runs end, with the best score in the profile's game section.
echo "=== dodge (package): configure and build against it, run headless"
cmake -S examples/dodge -B "build/dodge-package" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_PREFIX_PATH="$work/prefix" -UKestrune_DIR >/dev/null
cmake --build build/dodge-package -j "$jobs"
mkdir -p "$work/dodge-home"
dodge_summary=$(cd "$work" && env -u XDG_DATA_HOME -u KESTRUNE_DATA_DIR -u KESTRUNE_ASSETS_DIR HOME="$work/dodge-home" \
  SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy \
  "$root/build/dodge-package/dodge" --headless --frames 3600 --seed 3 --lives 2 2>"$work/dodge.err" | tail -n 1)
echo "$dodge_summary"
python3 - "$dodge_summary" "$work/dodge-home" "$work/dodge.err" <<'PY'
import base64, json, os, sys
summary, home, err = sys.argv[1:]
s = json.loads(summary)
assert s["frames"] == 3600 and s["runs"] > 0 and s["best"] > 0, s
folder = os.path.join(home, ".local", "share", "Dodge", "Dodge")
profile = json.loads(base64.b64decode(open(os.path.join(folder, "VQBzAGUAcgBEAGEAdABhAA==")).read()).decode("utf-16-le"))
assert profile["game"]["best"] == s["best"], profile.get("game")
events = [json.loads(l)["event"] for l in open(os.path.join(folder, "analytics", "app.jsonl"))]
assert events.count("dodge_run_end") == s["runs"], events
errors = [l for l in open(err) if "[Error]" in l or "[Exception]" in l]
assert not errors, "error lines:\n" + "".join(errors)
PY

# The nested build compiles the framework's libraries once more, for what only this way
# of building checks: the project's CMake as a subproject. Unoptimised, as a studio's
# debug build would be, which compiles in about half the time.
echo "=== template (subproject): configure and build with the source tree nested"
cmake -S examples/minimal -B "build/template-subproject" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
  -DKESTRUNE_SOURCE_DIR="$root" >/dev/null
cmake --build build/template-subproject -j "$jobs"
run_template subproject "$root/build/template-subproject"
}
if [ $desktop -eq 1 ]; then
  desktop_half
else
  for binary in build/template-subproject/minimal build/dodge-package/dodge; do
    [ -x "$binary" ] || { echo "check_template: no $binary: run it once without --web-only"; exit 1; }
  done
fi
[ $web -eq 1 ] || exit 0
export NODE_PATH=${NODE_PATH:-/usr/share/nodejs}   # emcc's JS passes need Debian's acorn
deps=$(bash scripts/web-deps.sh | tail -n 1) || { echo "check_template: scripts/web-deps.sh failed"; exit 1; }
play_page() {
  local name=$1 page=$2
  echo "=== template page ($name): play in headless Chromium"
  /usr/bin/python3 tests/web/game_page_test.py --page "$page" --desktop "$root/build/template-subproject/minimal" \
    --query "seed=3&autoplay" --frames 600 --keys score,best,waves
}

# Each page's build and play in the background, with its output in a log of its own.
pids=()
logs=()
start_page() {
  local log=$work/page-$1.log
  shift
  ("$@") >"$log" 2>&1 &
  pids+=($!)
  logs+=("$log")
}

template_package_page() {
  emcmake cmake -S examples/minimal -B build/template-web-package -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_PREFIX_PATH="$work/web-prefix" -UKestrune_DIR -DCMAKE_FIND_ROOT_PATH="$work/web-prefix" >/dev/null
  cmake --build build/template-web-package -j "$jobs"
  play_page package "$root/build/template-web-package"
}
dodge_package_page() {
  emcmake cmake -S examples/dodge -B build/dodge-web-package -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_PREFIX_PATH="$work/web-prefix" -UKestrune_DIR -DCMAKE_FIND_ROOT_PATH="$work/web-prefix" >/dev/null
  cmake --build build/dodge-web-package -j "$jobs"
  echo "=== dodge page (package): play in headless Chromium"
  /usr/bin/python3 tests/web/game_page_test.py --page "$root/build/dodge-web-package" --desktop "$root/build/dodge-package/dodge" \
    --query "seed=3&lives=2" --frames 3600 --keys dodged,runs,best,score
}
template_subproject_page() {
  echo "=== template page (subproject): configure and build with the source tree nested"
  emcmake cmake -S examples/minimal -B build/template-web-subproject -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DKESTRUNE_SOURCE_DIR="$root" -DKESTRUNE_WEB_DEPS="$deps" >/dev/null
  cmake --build build/template-web-subproject -j "$jobs"
  play_page subproject "$root/build/template-web-subproject"
}

# The nested build compiles the most: it starts first.
start_page subproject template_subproject_page
echo "=== template page (package): install build/web-cmake, configure and build against it"
cmake --install build/web-cmake --prefix "$work/web-prefix" >/dev/null
start_page package template_package_page
start_page dodge dodge_package_page
status=0
for i in "${!pids[@]}"; do
  wait "${pids[$i]}" || status=1
  cat "${logs[$i]}"
done
exit $status
