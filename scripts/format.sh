#!/usr/bin/env bash
# Formats the C++ sources that git tracks with the house style in .clang-format.
#   bash scripts/format.sh           rewrites the files in place
#   bash scripts/format.sh --check   changes nothing; lists the files that differ and fails if any do
set -euo pipefail
cd "$(dirname "$0")/.."
FORMAT=$(command -v clang-format-14 || command -v clang-format || true)
if [ -z "$FORMAT" ]; then
  echo "format: clang-format is not installed (apt-get install clang-format)" >&2
  exit 2
fi
mapfile -t files < <(git ls-files '*.cpp' '*.h' '*.hpp')
if [ "${1:-}" = "--check" ]; then
  differ=0
  for f in "${files[@]}"; do
    if ! "$FORMAT" --dry-run -Werror "$f" >/dev/null 2>&1; then
      echo "$f"
      differ=$((differ + 1))
    fi
  done
  echo "format: $differ of ${#files[@]} files differ from .clang-format"
  [ "$differ" -eq 0 ]
else
  "$FORMAT" -i "${files[@]}"
  echo "format: ${#files[@]} files formatted"
fi
