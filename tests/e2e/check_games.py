#!/usr/bin/env python3
"""Runs three bot games headless on a fresh data folder and checks what a tester
would check: the analytics log, the profile file and the stored best score.

    check_games.py KESTRUNE_BINARY WORK_DIR
"""
import base64
import json
import os
import shutil
import subprocess
import sys


def fail(msg):
    print("FAIL: " + msg)
    sys.exit(1)


def main():
    binary, work = sys.argv[1], sys.argv[2]
    shutil.rmtree(work, ignore_errors=True)
    data = os.path.join(work, "data")
    os.makedirs(data)
    env = dict(os.environ, SDL_VIDEODRIVER="dummy", SDL_AUDIODRIVER="dummy", HOME=os.path.join(work, "home"))
    run = subprocess.run([binary, "--headless", "--bot", "--games", "3", "--seed", "7", "--data-dir", data],
                         capture_output=True, text=True, timeout=600, env=env)
    if run.returncode != 0:
        fail("kestrune exited with %d\n%s" % (run.returncode, run.stderr[-4000:]))
    summary = json.loads(run.stdout.strip().splitlines()[-1])
    if summary.get("games") != 3:
        fail("expected 3 games, got %r" % summary)

    events = [json.loads(line) for line in open(os.path.join(data, "analytics", "app.jsonl"), encoding="utf-8")]
    params = lambda e: [(p["name"], p["value"]) for p in e["params"]]
    levels = [(e["event"], dict(params(e))["level_name"]) for e in events if e["event"] in ("level_start", "level_end")]
    if levels != [("level_start", 1), ("level_end", 1), ("level_start", 2), ("level_end", 2), ("level_start", 3), ("level_end", 3)]:
        fail("level reports out of order: %r" % levels)
    for e in events:
        if e["event"] == "level_end" and [p["name"] for p in e["params"]] != ["level_name", "success", "timespent"]:
            fail("level_end parameters: %r" % e["params"])
    if sum(1 for e in events if e["event"] == "tutorial_complete") != 1:
        fail("tutorial_complete must come once")
    rewarded = [e for e in events if e["event"] == "ad_rewarded"]
    actions = [dict(params(e))["action"] for e in rewarded]
    if actions.count("prompt") != 3 or "start" not in actions:
        fail("ad_rewarded actions: %r" % actions)
    for e in rewarded:
        names = [p["name"] for p in e["params"]]
        if names != ["placement", "action", "is_first", "level_name", "best_score"]:
            fail("ad_rewarded parameters: %r" % names)

    text = open(os.path.join(data, "VQBzAGUAcgBEAGEAdABhAA=="), encoding="ascii").read()
    profile = json.loads(base64.b64decode(text, validate=True).decode("utf-16-le"))
    if profile["stage"] != 4:
        fail("profile stage %r, expected 4" % profile["stage"])

    prefs = json.load(open(os.path.join(data, "prefs.json"), encoding="utf-8"))
    best = prefs.get("BestPoint")
    if best is None or best != summary["bestPoint"] or best < summary["point"]:
        fail("BestPoint %r against the run's %r" % (best, summary))
    print("ok: 3 games, stage 4, best %d" % best)


if __name__ == "__main__":
    main()
