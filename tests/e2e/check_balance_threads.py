#!/usr/bin/env python3
"""The balance tool's tables do not depend on how many threads play the games:
twelve seeds at three gauges on four threads (each thread plays several games,
in an order set by the race for the next seed) print what one thread prints.

    check_balance_threads.py KESTRUNE_BALANCE
"""
import os
import subprocess
import sys

ARGS = ["--games", "12", "--gauges", "0,0.5,1", "--seed-base", "7"]


def table(balance, jobs):
    env = dict(os.environ, SDL_VIDEODRIVER="dummy", SDL_AUDIODRIVER="dummy")
    r = subprocess.run([balance] + ARGS + ["--jobs", str(jobs)], capture_output=True, text=True, env=env, timeout=240)
    if r.returncode != 0:
        print("FAIL: --jobs %d exited %d: %s" % (jobs, r.returncode, r.stderr[-500:]))
        sys.exit(1)
    return r.stdout


def main():
    balance = sys.argv[1]
    one, four = table(balance, 1), table(balance, 4)
    rows = [l for l in one.splitlines() if l.startswith("| 0.") or l.startswith("| 1.")]
    if len(rows) != 6:
        print("FAIL: expected three gauge rows in each of the two tables:\n" + one)
        return 1
    if one != four:
        print("FAIL: four threads print other tables than one\n--- one thread:\n%s\n--- four threads:\n%s" % (one, four))
        return 1
    print("one thread and four print the same tables")
    return 0


if __name__ == "__main__":
    sys.exit(main())
