#!/usr/bin/env bash
# Makes the README's pictures again: headless runs of the game that end with a
# screenshot, written to docs/screenshots/. Run it after a change of the look.
#   bash scripts/screenshots.sh [BUILD_DIR]   (default build/default; it must be built)
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD=${1:-build/default}
GAME="$BUILD/kestrune"
OUT=docs/screenshots
[ -x "$GAME" ] || { echo "screenshots: build the game first ($GAME is missing)" >&2; exit 1; }
mkdir -p "$OUT"
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy

shot() { # NAME ARGS...: one headless run with a fresh data folder
  local name=$1; shift
  "$GAME" --headless --data-dir "$WORK/$name" --screenshot "$OUT/$name.png" "$@" > "$WORK/$name.out" 2> "$WORK/$name.err"
  echo "screenshots: $OUT/$name.png"
}
frames_of() { sed -n 's/.*"frames":\([0-9]*\).*/\1/p' "$WORK/$1.out" | tail -1; }

shot loading --frames 60
shot start --frames 200
shot play --bot --bot-gauge 0.3 --seed 3 --frames 1500
# The bot stops at the first game over; the picture is the game-over panel. Its
# frame tells the next runs when the video and the continue come.
shot gameover --bot --seed 1 --frames 200000
over=$(frames_of gameover)
shot video --bot --seed 1 --games 2 --frames $((over + 240))
shot pause --bot --bot-gauge 0.3 --seed 3 --frames 1260 --keys 1200:Escape
# The aiming cue while POWER is held, at a low and a high power.
shot aim_low --bot --bot-gauge 0.2 --seed 5 --frames 700
shot aim_high --bot --bot-gauge 0.8 --seed 5 --frames 700
