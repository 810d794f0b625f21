#!/usr/bin/env bash
# Builds the template game (examples/minimal) the two ways a studio uses the
# framework and runs each build headless with a screenshot:
#   1. against the package installed from build/<preset> into a temporary prefix,
#   2. with the source tree nested through add_subdirectory.
# Each run must end with the game's summary line, write its picture, and keep its
# data in its own per-user folder (Minimal/Minimal), touching no other product's.
#   bash scripts/check_template.sh [preset]      (default: default; built already)
set -euo pipefail
cd "$(dirname "$0")/.."
preset=${1:-default}
root=$PWD
jobs=${KESTRUNE_JOBS:-$(nproc)}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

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

echo "=== template (package): install build/$preset, configure and build against it"
cmake --install "build/$preset" --prefix "$work/prefix" >/dev/null
cmake -S examples/minimal -B "build/template-package" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_PREFIX_PATH="$work/prefix" >/dev/null
cmake --build build/template-package -j "$jobs"
run_template package "$root/build/template-package"

# The nested build compiles the framework's libraries once more, for what only this way
# of building checks: the project's CMake as a subproject. Unoptimised, as a studio's
# debug build would be, which compiles in about half the time.
echo "=== template (subproject): configure and build with the source tree nested"
cmake -S examples/minimal -B "build/template-subproject" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
  -DKESTRUNE_SOURCE_DIR="$root" >/dev/null
cmake --build build/template-subproject -j "$jobs"
run_template subproject "$root/build/template-subproject"
