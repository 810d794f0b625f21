#!/usr/bin/env python3
"""Runs scripts/deb-src.sh on sample apt source files and checks the deb-src entries it
derives: the machine's own URIs, suites of this release only, components and keys kept,
disabled and third-party entries left out, and a failing status when nothing is left.

    check_deb_src.py DEB_SRC_SCRIPT WORK_DIR
"""
import os
import shutil
import subprocess
import sys

INLINE_KEY = """ -----BEGIN PGP PUBLIC KEY BLOCK-----
 .
 mDMEZtest
 -----END PGP PUBLIC KEY BLOCK-----"""

FILES = {
    # deb822, two stanzas, a comment inside one, a suite of another release.
    "debian.sources": """Types: deb
# the snapshot this machine was made from
URIs: http://mirror.example.org/debian
Suites: bookworm bookworm-updates trixie
Components: main contrib
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg

Types: deb
URIs: http://proxy.example.org:3142/debian-security
Suites: bookworm-security
Components: main
""",
    # Disabled, a deb-src already, a third-party suite, a key given inline.
    "other.sources": """Types: deb
URIs: http://disabled.example.org/debian
Suites: bookworm
Components: main
Enabled: no

Types: deb-src
URIs: http://src.example.org/debian
Suites: bookworm
Components: main

Types: deb
URIs: https://vendor.example.com/apt
Suites: nodistro
Components: main

Types: deb deb-src
URIs: http://inline.example.org/debian
Suites: bookworm-backports
Components: main
Signed-By:
""" + INLINE_KEY + "\n",
    # One-line format, with options, comments and a third-party line.
    "sources.list": """# deb http://commented.example.org/debian bookworm main
deb [arch=amd64 signed-by=/etc/apt/keyrings/local.gpg] http://local.example.org/debian bookworm main non-free-firmware
deb https://packages.example.com/apt cloud-sdk-bookworm main
deb-src http://src.example.org/debian bookworm main
deb   http://plain.example.org/debian   bookworm-updates   main   # tail comment
""",
}

EXPECTED = """Types: deb-src
URIs: http://mirror.example.org/debian
Suites: bookworm bookworm-updates
Components: main contrib
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg

Types: deb-src
URIs: http://proxy.example.org:3142/debian-security
Suites: bookworm-security
Components: main

Types: deb-src
URIs: http://inline.example.org/debian
Suites: bookworm-backports
Components: main
Signed-By:
""" + INLINE_KEY + """

Types: deb-src
URIs: http://local.example.org/debian
Suites: bookworm
Components: main non-free-firmware
Signed-By: /etc/apt/keyrings/local.gpg

Types: deb-src
URIs: http://plain.example.org/debian
Suites: bookworm-updates
Components: main
"""


def derive(script, *files):
    return subprocess.run(["bash", script, "bookworm", *files], capture_output=True, text=True)


def main():
    script, work = sys.argv[1:]
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work)
    paths = []
    for name, text in FILES.items():
        path = os.path.join(work, name)
        with open(path, "w") as f:
            f.write(text)
        paths.append(path)

    got = derive(script, *paths)
    assert got.returncode == 0, got.stderr
    if got.stdout != EXPECTED:
        sys.exit("derived entries differ.\n--- expected\n%s--- got\n%s" % (EXPECTED, got.stdout))

    # Nothing of this release: no entry, and a failing status rather than an empty file.
    third = os.path.join(work, "third.list")
    with open(third, "w") as f:
        f.write("deb https://packages.example.com/apt cloud-sdk-bookworm main\n")
    got = derive(script, third, os.path.join(work, "missing.list"))
    assert got.returncode == 1 and got.stdout == "", (got.returncode, got.stdout)
    print("deb-src entries derived as expected")


if __name__ == "__main__":
    main()
