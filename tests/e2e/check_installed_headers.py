#!/usr/bin/env python3
"""What a plain install of the build gives a game: installs it into a scratch prefix
and lists every installed header. The install holds the libraries, the package and
the public headers, and nothing of the ball game (which is installed only as its own
component); every framework include of an installed header is installed too, and no
installed header needs a library that the package links privately.

    check_installed_headers.py BUILD_DIR WORK_DIR
"""
import os
import re
import shutil
import subprocess
import sys

PRIVATE = re.compile(r'#include\s*<(box2d/|SDL|png\.h|curl/)')
OURS = re.compile(r'#include\s*"((?:engine|sdk|framework)/[^"]+)"')


def main():
    build, work = sys.argv[1], sys.argv[2]
    shutil.rmtree(work, ignore_errors=True)
    prefix = os.path.join(work, "prefix")
    subprocess.run(["cmake", "--install", build, "--prefix", prefix], check=True, capture_output=True)
    include = os.path.join(prefix, "include", "kestrune")
    headers = sorted(os.path.relpath(os.path.join(d, f), include)
                     for d, _, files in os.walk(include) for f in files)
    print("\n".join(headers))
    print(f"{len(headers)} headers installed")
    problems = []
    for other in ("bin", os.path.join("share", "kestrune")):
        if os.path.exists(os.path.join(prefix, other)):
            problems.append(f"{other}/ is installed without the game's component being asked for")
    for h in headers:
        if h.startswith("box2d/"):
            continue  # Box2D's own headers, which the package carries beside ours
        text = open(os.path.join(include, h), encoding="utf-8").read()
        for m in PRIVATE.finditer(text):
            problems.append(f"{h} includes <{m.group(1)}...>, which the package links privately")
        for m in OURS.finditer(text):
            if not os.path.exists(os.path.join(include, m.group(1))):
                problems.append(f"{h} includes {m.group(1)}, which is not installed")
    for p in problems:
        print("FAIL: " + p)
    return 1 if problems or not headers else 0


if __name__ == "__main__":
    sys.exit(main())
