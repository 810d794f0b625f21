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
# The bot stops at the first game over; its frame tells the video's run when the
# video and the continue come.
shot first-over --bot --seed 1 --frames 200000
over=$(frames_of first-over)
rm -f "$OUT/first-over.png"
shot video --bot --seed 1 --games 2 --frames $((over + 240))
# A game played to its end with the gauge at 0, left on the game-over panel: the
# coins counted up, the x3 video beside them, the stage reached.
shot gameover --keys 200:Space --frames 5000
# The first session's hint: the hand on POWER.
shot tutorial --keys 200:Space --frames 330
# Five games of a bot that takes the x3 video and shops, then the shop opened with
# the keys on that profile, and a game with the skin it wears.
"$GAME" --headless --bot --bot-shop --bot-triple --bot-gauge 0.5 --games 5 --seed 4 --data-dir "$WORK/shop" > /dev/null 2>&1
cp -r "$WORK/shop" "$WORK/skin"
"$GAME" --headless --data-dir "$WORK/shop" --keys 250:Tab,260:Space --frames 330 --screenshot "$OUT/shop.png" > /dev/null 2>&1
echo "screenshots: $OUT/shop.png"
"$GAME" --headless --data-dir "$WORK/skin" --bot --bot-gauge 1 --frames 1100 --screenshot "$OUT/skin.png" > /dev/null 2>&1
echo "screenshots: $OUT/skin.png"
shot pause --bot --bot-gauge 0.3 --seed 3 --frames 1260 --keys 1200:Escape
# The aiming cue while POWER is held, at a low and a high power.
shot aim_low --bot --bot-gauge 0.2 --seed 5 --frames 700
shot aim_high --bot --bot-gauge 0.8 --seed 5 --frames 700
