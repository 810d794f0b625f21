#!/usr/bin/env python3
"""Plants includes in a small tree and checks that scripts/check_tree.py reports
exactly the ones that climb or cross a layer, and the misnamed test files.

    check_tree_plants.py CHECK_TREE_SCRIPT WORK_DIR
"""
import os
import shutil
import subprocess
import sys

# path -> includes written in it
TREE = {
    "engine/core/World.h": [],
    "engine/core/World.cpp": ['"engine/core/World.h"', "<vector>", '"game/GameManager.h"'],
    "engine/core/Prefab.cpp": ['"./engine/core/World.h"', '"engine/../framework/core/App.h"'],
    "sdk/Services.cpp": ['"engine/core/World.h"', '"../framework/core/User.h"'],
    "framework/core/User.h": ['"sdk/Services.h"'],
    "framework/core/User.cpp": ['<game/GameManager.h>', '"User.h"'],
    "game/GameManager.h": ['"framework/core/User.h"', '"engine/core/World.h"'],
    "game/GameUi.cpp": ['"app/Options.h"'],
    "app/Options.h": [],
    "app/main.cpp": ['"game/GameManager.h"', '"app/Options.h"', '"tools/balance/Table.h"'],
    "tools/balance/Table.h": [],
    "bench/frame.cpp": ['"game/GameManager.h"', '"app/Options.h"'],
    "tests/support/TempDir.h": ['"engine/core/World.h"'],
    "tests/support/TempDir.cpp": ['"support/TempDir.h"'],
    "tests/engine_physics/contacts_test.cpp": ['"support/TempDir.h"', '"framework/core/User.h"'],
    "tests/game/GameFixture.h": ['"framework/core/User.h"', '"game/GameManager.h"'],
    "tests/game/RulesTest.cpp": ['"GameFixture.h"'],
    "tests/game/bad_Name.h": [],
}

EXPECTED = [
    "engine/core/World.cpp:3: engine includes game/GameManager.h, which is above it: game",
    "engine/core/Prefab.cpp:2: engine includes engine/../framework/core/App.h, which is above it: framework",
    "sdk/Services.cpp:2: sdk includes ../framework/core/User.h, which is above it: framework",
    "framework/core/User.cpp:1: framework includes game/GameManager.h, which is above it: game",
    "game/GameUi.cpp:1: game includes app/Options.h, which is above it: app",
    "app/main.cpp:3: app includes tools/balance/Table.h, which is beside it: tools",
    "tests/engine_physics/contacts_test.cpp:2: engine includes framework/core/User.h, which is above it: framework",
    "tests/game/RulesTest.cpp: a test source is named in snake_case and ends in _test.cpp",
    "tests/game/bad_Name.h: a test header is named in PascalCase, as the sources are",
]


def main():
    script, work = sys.argv[1], sys.argv[2]
    shutil.rmtree(work, ignore_errors=True)
    for path, includes in TREE.items():
        full = os.path.join(work, path)
        os.makedirs(os.path.dirname(full), exist_ok=True)
        with open(full, "w") as f:
            f.writelines("#include %s\n" % i for i in includes)
    run = subprocess.run([sys.executable, script, work], capture_output=True, text=True)
    lines = run.stdout.splitlines()
    reported = sorted(lines[:-1])
    failures = []
    if run.returncode != 1:
        failures.append("expected exit code 1, got %d" % run.returncode)
    if reported != sorted(EXPECTED):
        failures.append("missed: %s" % sorted(set(EXPECTED) - set(reported)))
        failures.append("reported wrongly: %s" % sorted(set(reported) - set(EXPECTED)))
    # The same tree without its breaches passes.
    for line in EXPECTED:
        path = line.split(":")[0]
        full = os.path.join(work, path)
        if os.path.basename(path) in ("RulesTest.cpp", "bad_Name.h"):
            os.remove(full)
            continue
        number = int(line.split(":")[1])
        with open(full) as f:
            kept = [l for i, l in enumerate(f, 1) if i != number]
        with open(full, "w") as f:
            f.writelines(kept)
    clean = subprocess.run([sys.executable, script, work], capture_output=True, text=True)
    if clean.returncode != 0:
        failures.append("the tree without its breaches fails:\n" + clean.stdout)
    if failures:
        print("FAIL:\n" + "\n".join(failures) + "\noutput:\n" + run.stdout)
        return 1
    print("check_tree reports every planted breach and passes the clean tree")
    return 0


if __name__ == "__main__":
    sys.exit(main())
