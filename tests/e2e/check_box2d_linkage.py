#!/usr/bin/env python3
"""Checks that a program runs our static Box2D and nothing else: it needs no shared
libbox2d, exports no Box2D symbol (which a shared Box2D could bind to), and no
Kestrune library defines a Box2D function or variable of its own (a copy that would
shadow or be shadowed by the library's).

    check_box2d_linkage.py PROGRAM BOX2D_ARCHIVE KESTRUNE_ARCHIVE...
"""
import re
import subprocess
import sys

# Demangled names of Box2D's own entities: b2Foo, b2Foo::Bar, b2_fooBar, and the
# vtables and type infos of its classes.
BOX2D = re.compile(r"^(?:(?:vtable|typeinfo|typeinfo name) for )?b2[A-Z_]")


def strong_box2d_definitions(path, dynamic=False):
    args = ["nm", "-C", "--defined-only"] + (["-D"] if dynamic else []) + [path]
    out = subprocess.run(args, capture_output=True, text=True, check=True).stdout
    found = set()
    for line in out.splitlines():
        parts = line.split(" ", 2)
        if len(parts) == 3 and parts[1] in "TDBRG" + ("WV" if dynamic else "") and BOX2D.match(parts[2]):
            found.add(parts[2])
    return found


def main():
    program, box2d, archives = sys.argv[1], sys.argv[2], sys.argv[3:]
    failures = []
    needed = subprocess.run(["readelf", "-d", program], capture_output=True, text=True, check=True).stdout
    failures += ["%s needs %s" % (program, l.split()[-1]) for l in needed.splitlines() if "NEEDED" in l and "box2d" in l]
    exported = strong_box2d_definitions(program, dynamic=True)
    if exported:
        failures.append("%s exports Box2D symbols: %s" % (program, sorted(exported)[:5]))
    if not strong_box2d_definitions(box2d) >= {"b2Distance(b2DistanceOutput*, b2SimplexCache*, b2DistanceInput const*)",
                                               "b2_gjkCalls", "b2_toiCalls"}:
        failures.append("%s does not define b2Distance, b2_gjkCalls and b2_toiCalls" % box2d)
    for archive in archives:
        own = strong_box2d_definitions(archive)
        if own:
            failures.append("%s defines Box2D's own symbols: %s" % (archive, sorted(own)[:5]))
    if failures:
        print("FAIL:\n" + "\n".join(failures))
        return 1
    print("the program runs the static Box2D only")
    return 0


if __name__ == "__main__":
    sys.exit(main())
