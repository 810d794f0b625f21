#!/usr/bin/env python3
"""A window run on a machine without a display stops at once with exit status 1 and
one line that names the reason and the way out, and nothing else: no line from the
video libraries, no line about a headless fallback that the run does not take.

    check_no_display.py KESTRUNE_BINARY WORK_DIR
"""
import os
import shutil
import subprocess
import sys


def main():
    kestrune, work = sys.argv[1], sys.argv[2]
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(os.path.join(work, "home"))
    base = {k: v for k, v in os.environ.items()
            if k not in ("DISPLAY", "WAYLAND_DISPLAY", "XDG_RUNTIME_DIR", "SDL_VIDEODRIVER")}
    base.update(SDL_AUDIODRIVER="dummy", HOME=os.path.join(work, "home"))
    cases = [
        ("no display at all", {}),
        ("an X server that is not there", {"DISPLAY": ":99.9"}),
        ("a runtime folder without a compositor", {"XDG_RUNTIME_DIR": work}),
    ]
    failed = False
    for what, extra in cases:
        env = dict(base, **extra)
        data = os.path.join(work, "data")
        r = subprocess.run([kestrune, "--frames", "30", "--data-dir", data], capture_output=True, text=True,
                           timeout=60, env=env)
        lines = r.stderr.splitlines()
        ok = (r.returncode == 1 and len(lines) == 1 and lines[0].startswith("kestrune: no window could be opened: ")
              and "--headless" in lines[0] and r.stdout == "")
        if not ok:
            failed = True
            print("FAIL (%s): exit %d, stderr:\n%s" % (what, r.returncode, r.stderr))
    if failed:
        sys.exit(1)
    print("ok: one line and exit 1 in each of %d cases" % len(cases))


if __name__ == "__main__":
    main()
