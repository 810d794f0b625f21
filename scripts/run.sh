#!/usr/bin/env bash
# Installs what is missing, builds the game and opens it in a window.
# Any arguments go to kestrune (for example --headless --frames 600 --seed 1).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake --preset default >/dev/null
cmake --build --preset default -j "$(nproc)" --target kestrune
exec ./build/default/kestrune "$@"
