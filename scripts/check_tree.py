#!/usr/bin/env python3
"""Checks two house rules that a compiler does not see whole, and exits non-zero
with one line per breach:

1. Layers: engine <- sdk <- framework <- game <- app, tools. A file may include its
   own layer and the layers below it, never one above or beside it. Includes are
   written from the source root ("engine/core/World.h"); a relative one
   ("../game/X.h") is resolved from the including file, and every one is
   normalised ("engine/../game/X.h" is in game). A test folder
   tests/<layer>[_<part>]/ counts as its layer. (The build enforces the same for
   what it compiles: each library sees only the include folders of the layers it
   links. This check also covers files no target compiles, relative includes and
   ".." inside an include, which the include folders let through, and says at
   once which line is wrong.)
2. Test file names: every test source is snake_case and ends in _test.cpp; test
   headers are PascalCase, as the sources are.

    python3 scripts/check_tree.py [--layers | --names] [ROOT]

With --layers or --names only that rule is checked.
"""
import os
import posixpath
import re
import sys

RANKS = {"engine": 0, "sdk": 1, "framework": 2, "game": 3, "app": 4, "tools": 4}
SOURCE_SUFFIXES = (".h", ".hpp", ".cpp", ".cc", ".inl")
INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')
TEST_SOURCE = re.compile(r"^[a-z0-9]+(_[a-z0-9]+)*_test\.cpp$")
TEST_HEADER = re.compile(r"^[A-Z][A-Za-z0-9]*\.h$")
# Folders under tests/ that hold no test program of a layer.
TEST_SHARED = {"support", "fixtures", "e2e"}


def layer_of(relative):
    """The layer a path of the tree belongs to, or None (bench/, fuzz/, ...)."""
    parts = relative.split("/")
    if parts[0] in RANKS:
        return parts[0]
    if parts[0] == "tests" and len(parts) > 2 and parts[1] not in TEST_SHARED:
        return parts[1].split("_")[0] if parts[1].split("_")[0] in RANKS else None
    return None


def included_layer(root, including, target, quoted):
    """The layer that an include names, or None for anything outside the layers."""
    # Normalised first: "engine/../framework/X.h" reaches framework/ through the
    # engine's include folder (its link resolves ".." in the source tree).
    first = posixpath.normpath(target.replace("\\", "/")).split("/")[0]
    if first in RANKS:
        return first
    if quoted:
        # A quoted include is looked for beside the including file first.
        resolved = os.path.normpath(os.path.join(os.path.dirname(including), target))
        if os.path.isfile(resolved):
            relative = os.path.relpath(resolved, root).replace(os.sep, "/")
            if not relative.startswith("../"):
                return layer_of(relative) if relative.split("/")[0] != "tests" else None
    return None


def check_layers(root, files):
    errors = []
    for path in files:
        relative = os.path.relpath(path, root).replace(os.sep, "/")
        layer = layer_of(relative)
        if layer is None:
            continue
        with open(path, encoding="utf-8", errors="replace") as f:
            for number, line in enumerate(f, 1):
                m = INCLUDE.match(line)
                if not m:
                    continue
                target = included_layer(root, path, m.group(2), m.group(1) == '"')
                if target is None or target == layer:
                    continue
                if RANKS[target] >= RANKS[layer]:
                    errors.append("%s:%d: %s includes %s, which is %s %s" % (
                        relative, number, layer, m.group(2),
                        "above it:" if RANKS[target] > RANKS[layer] else "beside it:", target))
    return errors


def check_test_names(root, files):
    errors = []
    for path in files:
        relative = os.path.relpath(path, root).replace(os.sep, "/")
        parts = relative.split("/")
        if parts[0] != "tests" or len(parts) < 3 or parts[1] in ("fixtures", "e2e"):
            continue
        name = parts[-1]
        if name.endswith(".cpp") and parts[1] != "support" and not TEST_SOURCE.match(name):
            errors.append("%s: a test source is named in snake_case and ends in _test.cpp" % relative)
        if name.endswith(".h") and not TEST_HEADER.match(name):
            errors.append("%s: a test header is named in PascalCase, as the sources are" % relative)
    return errors


def main():
    args = sys.argv[1:]
    only = args.pop(0) if args and args[0] in ("--layers", "--names") else None
    root = os.path.abspath(args[0] if args else os.path.join(os.path.dirname(__file__), ".."))
    files = []
    for top in list(RANKS) + ["tests"]:
        for folder, dirs, names in os.walk(os.path.join(root, top)):
            dirs.sort()
            files.extend(os.path.join(folder, n) for n in sorted(names) if n.endswith(SOURCE_SUFFIXES))
    errors = []
    if only != "--names":
        errors += check_layers(root, files)
    if only != "--layers":
        errors += check_test_names(root, files)
    for e in errors:
        print(e)
    if errors:
        print("check_tree: %d breach(es) of the layer and naming rules" % len(errors))
        return 1
    print("check_tree: %s hold in %d files" % ({"--layers": "layers", "--names": "test names"}.get(only, "layers and test names"), len(files)))
    return 0


if __name__ == "__main__":
    sys.exit(main())
