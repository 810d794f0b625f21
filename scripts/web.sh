#!/usr/bin/env bash
# The browser build.
#
#   bash scripts/web.sh                    # build the page into build/web/
#   bash scripts/web.sh --serve [PORT]     # build, then serve it on 127.0.0.1 (default 8080)
#   bash scripts/web.sh --serve PORT --bind ADDR   # another address, e.g. for a phone on the LAN
#
# Installs what is missing (scripts/setup.sh), builds the libraries from Debian's
# sources once (scripts/web-deps.sh, cached outside the tree), then the game.
set -euo pipefail
cd "$(dirname "$0")/.."

serve=0
port=8080
bind=127.0.0.1
while [ $# -gt 0 ]; do
  case "$1" in
    --serve)
      serve=1
      if [ $# -gt 1 ] && [[ "$2" =~ ^[0-9]+$ ]]; then port=$2; shift; fi ;;
    --bind) bind=${2:?--bind needs an address}; shift ;;
    -h|--help) sed -n 2,9p "$0"; exit 0 ;;
    *) echo "web.sh: unknown argument $1" >&2; exit 2 ;;
  esac
  shift
done

bash scripts/setup.sh --web
export NODE_PATH=${NODE_PATH:-/usr/share/nodejs}   # emcc's JS passes need Debian's acorn
export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=true
JOBS=${KESTRUNE_WEB_JOBS:-$(nproc)}

prefix=$(bash scripts/web-deps.sh | tail -n 1)
out=$PWD/build/web
mkdir -p build   # a fresh clone has none yet
echo "=== web: configure and build (libraries in $prefix)"
emcmake cmake -S web -B build/web-cmake -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DKESTRUNE_WEB_DEPS="$prefix" -DKESTRUNE_WEB_OUT="$out" >build/web-configure.log 2>&1 \
  || { cat build/web-configure.log; exit 1; }
cmake --build build/web-cmake -j "$JOBS"
ls -l "$out"

if [ $serve -eq 1 ]; then
  echo "=== web: serving $out on http://$bind:$port/ (Ctrl-C stops)"
  exec python3 web/serve.py --directory "$out" --bind "$bind" --port "$port"
fi
