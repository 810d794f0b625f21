#!/usr/bin/env bash
# Start-up timing of the game, printed as one table. Builds nothing.
#
#   bench/startup.sh BUILD_DIR [RUNS] [SWITCH_RUNS]
#
# (a) Process start to the first frame of the loading scene (`--frames 1`), headless
#     and in a window, measured by hyperfine next to the least SDL program that
#     shows a frame (tools/trivial_window): goal, at most 2 times that program.
#     Headless, the yardstick is its software renderer drawing into a surface; in
#     a window, opening a window and presenting one frame. hyperfine times whole
#     processes, so both sides include their exit.
# (b) The loader's switch (minimum time over, everything ready) to the end of the
#     game scene's first frame, as the app reports it with --startup-timing:
#     goal, at most 100 ms, headless and in a window.
#
# The window runs go to $DISPLAY when it is set, otherwise to a private Xvfb
# (xvfb-run). Every run uses a data folder of its own under a temporary folder;
# nothing touches the player data of the user who runs it.
set -euo pipefail

usage() { echo "usage: $0 BUILD_DIR [RUNS] [SWITCH_RUNS]" >&2; exit 2; }
[[ $# -ge 1 ]] || usage
# The window rows run in a second copy of this script inside xvfb-run; it gets the
# work folder from the first one and leaves it for that one to clean up.
WINDOW_ONLY=
if [[ $1 == --window-part ]]; then
  WINDOW_ONLY=$2
  shift 2
fi
BUILD=$(realpath "$1")
RUNS=${2:-30}
SWITCH_RUNS=${3:-10}
APP=$BUILD/kestrune
TRIVIAL=$BUILD/tools/trivial_window/kestrune-trivial-window
for exe in "$APP" "$TRIVIAL"; do
  [[ -x $exe ]] || { echo "$0: $exe is missing; build the targets kestrune and kestrune-trivial-window" >&2; exit 1; }
done
command -v hyperfine >/dev/null || { echo "$0: hyperfine is not installed" >&2; exit 1; }

if [[ -n $WINDOW_ONLY ]]; then
  WORK=$WINDOW_ONLY
else
  WORK=$(mktemp -d)
  trap 'rm -rf "$WORK"' EXIT
fi
# 200 frames reach the game scene in either mode: the loader waits 2.2 s of game
# time and a frame adds at most 1/60 s of it headless, at most its real length in
# a window.
SWITCH_FRAMES=200

# One hyperfine run; appends "mode|label|mean|stddev|min|max" (ms) to $WORK/a.txt.
# Arguments: mode, then label/command pairs.
run_hyperfine() {
  local mode=$1; shift
  local labels=() cmds=()
  while [[ $# -gt 0 ]]; do labels+=("$1"); cmds+=("$2"); shift 2; done
  local csv=$WORK/hf-$mode.csv
  hyperfine -N --warmup 5 --runs "$RUNS" --style none --export-csv "$csv" "${cmds[@]}" >"$WORK/hf-$mode.log" 2>&1 \
    || { cat "$WORK/hf-$mode.log" >&2; echo "$0: hyperfine failed ($mode)" >&2; exit 1; }
  # hyperfine's CSV: command,mean,stddev,median,user,system,min,max (seconds), in argument order.
  local i=0
  tail -n +2 "$csv" | while IFS=, read -r _ mean sd _ _ _ min max; do
    awk -v l="${labels[$i]}" -v m="$mode" -v a="$mean" -v s="$sd" -v lo="$min" -v hi="$max" \
      'BEGIN { printf "%s|%s|%.2f|%.2f|%.2f|%.2f\n", m, l, a * 1000, s * 1000, lo * 1000, hi * 1000 }' >>"$WORK/a.txt"
    i=$((i + 1))
  done
}

# Runs the app to the game scene SWITCH_RUNS times; appends the reported ms, one a
# line. "first" gives every run a fresh data folder (a first launch, which creates
# and writes the player's profile as the game scene starts); "returning" reuses one
# that an earlier run has filled.
run_switch() {
  local mode=$1 launch=$2; shift 2
  local out=$WORK/b-$mode-$launch.txt kept=$WORK/kept-$mode
  : >"$out"
  if [[ $launch == returning && ! -d $kept ]]; then
    mkdir -p "$kept"
    "$@" --frames "$SWITCH_FRAMES" --data-dir "$kept" >/dev/null 2>&1 || true
  fi
  for _ in $(seq "$SWITCH_RUNS"); do
    local data=$kept
    [[ $launch == first ]] && data=$(mktemp -d "$WORK/data.XXXXXX")
    "$@" --frames "$SWITCH_FRAMES" --startup-timing --data-dir "$data" 2>&1 >/dev/null \
      | sed -n 's/^startup-timing: game scene first frame \([0-9.]*\) ms.*/\1/p' >>"$out" || true
  done
}

headless_part() {
  export SDL_VIDEODRIVER=dummy
  local data
  data=$(mktemp -d "$WORK/data.XXXXXX")
  run_hyperfine headless \
    "kestrune --headless --frames 1" "$APP --headless --frames 1 --data-dir $data" \
    "trivial: software renderer on a surface" "$TRIVIAL --surface" \
    "trivial: window on the dummy driver" "$TRIVIAL"
  run_switch headless first "$APP" --headless
  run_switch headless returning "$APP" --headless
}

window_part() {
  unset SDL_VIDEODRIVER
  local data
  data=$(mktemp -d "$WORK/data.XXXXXX")
  run_hyperfine window \
    "kestrune --frames 1" "$APP --frames 1 --data-dir $data" \
    "trivial: window and one frame presented" "$TRIVIAL"
  run_switch window first "$APP"
  run_switch window returning "$APP"
}

if [[ -n $WINDOW_ONLY ]]; then
  window_part
  exit 0
fi
headless_part
if [[ -n ${DISPLAY:-} ]]; then
  window_part
elif command -v xvfb-run >/dev/null; then
  xvfb-run -a -s "-screen 0 1280x1024x24" bash "$0" --window-part "$WORK" "$BUILD" "$RUNS" "$SWITCH_RUNS"
else
  echo "$0: no display and no xvfb-run: window rows skipped" >&2
fi

# --- the table ------------------------------------------------------------------
echo
echo "Start-up, build $BUILD ($RUNS runs per process, $SWITCH_RUNS runs per switch)"
echo
printf '%-44s %-9s %9s %7s %9s %9s  %s\n' "(a) process start to first frame" mode "mean ms" "± ms" "min ms" "max ms" "vs trivial (goal <= 2x)"
awk -F'|' '
  { mode[NR] = $1; label[NR] = $2; mean[NR] = $3; sd[NR] = $4; lo[NR] = $5; hi[NR] = $6
    if ($2 ~ /^trivial: software renderer/ || ($1 == "window" && $2 ~ /^trivial/)) base[$1] = $3 }
  END {
    for (i = 1; i <= NR; ++i) {
      verdict = ""
      if (label[i] ~ /^kestrune/ && base[mode[i]] > 0) {
        r = mean[i] / base[mode[i]]
        verdict = sprintf("%.2fx %s", r, r <= 2 ? "ok" : "MISSED")
      }
      printf "%-44s %-9s %9.2f %7.2f %9.2f %9.2f  %s\n", label[i], mode[i], mean[i], sd[i], lo[i], hi[i], verdict
    }
  }' "$WORK/a.txt"
echo
printf '%-44s %-9s %9s %7s %9s %9s  %s\n' "(b) loader switch to first game frame" mode "median ms" runs "min ms" "max ms" "goal <= 100 ms"
for mode in headless window; do
  for launch in first returning; do
    f=$WORK/b-$mode-$launch.txt
    [[ -f $f ]] || continue
    label="kestrune --startup-timing, $launch launch"
    if [[ ! -s $f ]]; then
      printf '%-44s %-9s %9s\n' "$label" "$mode" "no switch seen"
      continue
    fi
    sort -g "$f" | awk -v mode="$mode" -v label="$label" '
      { v[NR] = $1 }
      END {
        med = NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2
        verdict = v[NR] <= 100 ? "ok" : (med <= 100 ? "ok (median), worst run over" : "MISSED")
        printf "%-44s %-9s %9.2f %7d %9.2f %9.2f  %s\n", label, mode, med, NR, v[1], v[NR], verdict
      }'
  done
done
