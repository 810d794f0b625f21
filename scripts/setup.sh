#!/usr/bin/env bash
# Installs the Debian packages that are missing. Idempotent: when everything is present
# it only checks and returns.
#
#   bash scripts/setup.sh           # building and playing the game (scripts/run.sh)
#   bash scripts/setup.sh --web     # ... and the browser build (scripts/web.sh)
#   bash scripts/setup.sh --test    # ... and everything the test command uses
set -euo pipefail
cd "$(dirname "$0")/.."

# Building and playing, and the tools beside the game. dpkg-dev: sources come from
# Debian's source packages (apt-get source).
PLAY=(
  build-essential cmake ninja-build ccache pkg-config git python3 dpkg-dev
  libsdl2-dev libsdl2-ttf-dev libsdl2-mixer-dev libpng-dev
  nlohmann-json3-dev libcurl4-openssl-dev
  libboost1.81-dev libutfcpp-dev libstb-dev fonts-dejavu-core
)
# The browser build: the toolchain, what subsets the fonts and encodes the page's
# sounds, and Chromium for the page's test.
WEB=(
  emscripten chromium python3-websocket
  python3-fonttools python3-brotli vorbis-tools
)
# The tests, the sanitizer builds, the fuzz targets, the benchmarks, the house style,
# and the tools of the adversarial and screenshot scripts.
TEST=(
  libgtest-dev libgmock-dev libbenchmark-dev libcpp-httplib-dev
  clang libclang-rt-14-dev clang-format
  xvfb xauth imagemagick hyperfine strace
)

PACKAGES=("${PLAY[@]}")
case "${1:-}" in
  "") ;;
  --web) PACKAGES+=("${WEB[@]}") ;;
  --test) PACKAGES+=("${WEB[@]}" "${TEST[@]}") ;;
  -h|--help) sed -n 2,7p "$0"; exit 0 ;;
  *) echo "setup.sh: unknown argument $1" >&2; exit 2 ;;
esac

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive

# apt-get source needs deb-src entries next to the deb ones. They are derived from the
# machine's own deb entries (scripts/deb-src.sh), so that a machine behind its own
# mirror or proxy keeps fetching from there.
SRC_LIST=/etc/apt/sources.list.d/kestrune-deb-src.sources
need_update=0
if ! grep -rqs '^Types:.*deb-src\|^deb-src ' /etc/apt/sources.list /etc/apt/sources.list.d/; then
  if entries=$(bash scripts/deb-src.sh); then
    echo "setup: adding source entries for this machine's Debian entries ($SRC_LIST)"
    printf '%s\n' "$entries" | $SUDO tee "$SRC_LIST" >/dev/null
    need_update=1
  else
    echo "setup: no Debian deb entry of this release found in /etc/apt; add a deb-src entry" >&2
    echo "setup: for your mirror by hand (apt-get source needs one)" >&2
    exit 1
  fi
fi

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  [ $need_update -eq 1 ] && $SUDO apt-get update -q
  echo "setup: all ${#PACKAGES[@]} packages present"
  exit 0
fi

echo "setup: installing ${missing[*]}"
$SUDO apt-get update -q
$SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
