#!/usr/bin/env bash
# Installs what building and playing needs, builds the game and its tools
# (kestrune-profile, kestrune-balance) and opens the game in a window.
# Any arguments go to kestrune (for example --headless --frames 600 --seed 1).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake --preset default >/dev/null
cmake --build --preset default -j "$(nproc)" --target kestrune kestrune-profile kestrune-balance
exec ./build/default/kestrune "$@"
