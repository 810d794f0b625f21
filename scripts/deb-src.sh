#!/usr/bin/env bash
# Prints deb-src entries (deb822) for this machine's own Debian entries: the same URIs,
# suites, components and keys as its "deb" lines, so that a machine behind its own
# mirror or proxy fetches sources from where it fetches packages. Only suites of this
# release (CODENAME, CODENAME-updates, CODENAME-security...) are taken; third-party
# repositories seldom publish sources. Exits 1, printing nothing, when none is found.
#
#   bash scripts/deb-src.sh [CODENAME [FILE...]]
#     (default: VERSION_CODENAME of /etc/os-release, /etc/apt/sources.list and
#      /etc/apt/sources.list.d/*.list and *.sources)
set -euo pipefail

codename=${1:-}
if [ -z "$codename" ]; then
  codename=$(. /etc/os-release && echo "${VERSION_CODENAME:-}")
fi
[ -n "$codename" ] || { echo "deb-src.sh: no release codename (give one)" >&2; exit 1; }
shift || true
files=("$@")
if [ ${#files[@]} -eq 0 ]; then
  for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list /etc/apt/sources.list.d/*.sources; do
    [ -f "$f" ] && files+=("$f")
  done
fi

out=$(mktemp)
trap 'rm -f "$out"' EXIT
for f in "${files[@]}"; do
  [ -r "$f" ] || continue
  case "$f" in
    *.sources) format=deb822 ;;
    *) format=line ;;
  esac
  awk -v codename="$codename" -v format="$format" '
    function ours(suite) { return suite == codename || index(suite, codename "-") == 1 }
    # One entry: keeps the suites of this release, prints a deb-src stanza for them.
    function emit(types, uris, suites, comps, key,   n, i, s, kept) {
      if (types !~ /(^| )deb( |$)/ || uris == "" || comps == "") return
      n = split(suites, s, " "); kept = ""
      for (i = 1; i <= n; i++) if (ours(s[i])) kept = kept (kept == "" ? "" : " ") s[i]
      if (kept == "") return
      printf "Types: deb-src\nURIs: %s\nSuites: %s\nComponents: %s\n", uris, kept, comps
      if (key ~ /^\n/) printf "Signed-By:%s\n", key
      else if (key != "") printf "Signed-By: %s\n", key
      printf "\n"
    }
    function trim(t) { gsub(/^[ \t]+|[ \t]+$/, "", t); gsub(/[ \t]+/, " ", t); return t }
    function flush() {
      if (enabled != "no") emit(f["types"], f["uris"], f["suites"], f["components"], f["signed-by"])
      delete f; enabled = ""; last = ""
    }
    format == "line" {
      sub(/#.*/, "")
      if ($1 != "deb") next
      key = ""; line = $0; sub(/^[ \t]*deb[ \t]+/, "", line)
      if (line ~ /^\[/) {
        opts = substr(line, 2, index(line, "]") - 2); line = substr(line, index(line, "]") + 1)
        n = split(opts, o, " ")
        for (i = 1; i <= n; i++) if (o[i] ~ /^signed-by=/) { key = o[i]; sub(/^signed-by=/, "", key) }
      }
      n = split(trim(line), w, " ")
      if (n < 3) next
      comps = w[3]; for (i = 4; i <= n; i++) comps = comps " " w[i]
      emit("deb", w[1], w[2], comps, key)
      next
    }
    /^[ \t]*#/ { next }
    /^[ \t]*$/ { flush(); next }
    # A key given inline keeps its lines as they are; other fields are word lists.
    /^[ \t]/ { if (last == "signed-by") f[last] = f[last] "\n" $0; else if (last != "") f[last] = f[last] " " trim($0); next }
    {
      name = tolower(substr($0, 1, index($0, ":") - 1)); value = trim(substr($0, index($0, ":") + 1))
      if (name == "enabled") enabled = tolower(value)
      else { f[name] = value; last = name }
    }
    END { if (format == "deb822") flush() }
  ' "$f" >>"$out"
done

[ -s "$out" ] || exit 1
sed '$d' "$out"   # the blank line after the last entry
