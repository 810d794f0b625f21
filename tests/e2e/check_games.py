#!/usr/bin/env python3
"""Runs three bot games headless on a fresh data folder and checks what a tester
would check: the analytics log, the profile file and the stored best score. Then
a longer run that takes the x3 coins video and shops before every game, and checks
that every coin earned and spent is reported and that the balance adds up.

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
    rewarded = [e for e in events if e["event"] == "ad_rewarded" and dict(params(e))["placement"] == "levelend"]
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
    coins = coin_balance(events, {"LevelEnd"}, set())
    if coins != profile["coin"] or coins != summary["coins"] or coins < summary["point"]:
        fail("coins reported %d, profile %r, summary %r" % (coins, profile["coin"], summary))
    print("ok: 3 games, stage 4, best %d, %d coins" % (best, coins))
    shop_run(binary, work, env)


def coin_balance(events, earned_as, spent_as):
    """The balance that the coin reports add up to; fails on a report under another name."""
    total = 0
    for e in events:
        if e["event"] not in ("earn_virtual_currency", "spend_virtual_currency"):
            continue
        p = dict((q["name"], q["value"]) for q in e["params"])
        names = earned_as if e["event"] == "earn_virtual_currency" else spent_as
        if p["placement"] not in names or p["Virtual_currency_name"] != "coin" or p["value"] <= 0:
            fail("coin report %r" % p)
        total += p["value"] if e["event"] == "earn_virtual_currency" else -p["value"]
    return total


def shop_run(binary, work, env):
    data = os.path.join(work, "shop")
    os.makedirs(data)
    run = subprocess.run([binary, "--headless", "--bot", "--bot-shop", "--bot-triple", "--bot-gauge", "0.5",
                          "--games", "6", "--seed", "3", "--data-dir", data],
                         capture_output=True, text=True, timeout=900, env=env)
    if run.returncode != 0:
        fail("the shop run exited with %d\n%s" % (run.returncode, run.stderr[-4000:]))
    summary = json.loads(run.stdout.strip().splitlines()[-1])
    events = [json.loads(line) for line in open(os.path.join(data, "analytics", "app.jsonl"), encoding="utf-8")]
    if sum(1 for e in events if e["event"] == "visit_shop") != 6:
        fail("visit_shop should come once a game: %d" % sum(1 for e in events if e["event"] == "visit_shop"))
    tripled = [e for e in events if e["event"] == "earn_virtual_currency"
               and dict((q["name"], q["value"]) for q in e["params"])["placement"] == "LevelendAd3x"]
    spent = [e for e in events if e["event"] == "spend_virtual_currency"]
    if not tripled or not spent:
        fail("the run should take the video and buy: %d x3, %d buys" % (len(tripled), len(spent)))
    coins = coin_balance(events, {"LevelEnd", "LevelendAd3x"}, {"RandomUnlock"})
    text = open(os.path.join(data, "VQBzAGUAcgBEAGEAdABhAA=="), encoding="ascii").read()
    profile = json.loads(base64.b64decode(text, validate=True).decode("utf-16-le"))
    unlocked = [i for i, on in enumerate(profile["skin_unlock"]) if on]
    if coins != profile["coin"] or coins != summary["coins"]:
        fail("coins reported %d, profile %r, summary %r" % (coins, profile["coin"], summary))
    if len(unlocked) < len(spent) or summary["skin"] not in unlocked or profile["skin"] != summary["skin"]:
        fail("bought %d, unlocked %r, wearing %r (profile %r)" % (len(spent), unlocked, summary["skin"], profile["skin"]))
    print("ok: 6 games with the shop, %d coins left, %d skins bought, wearing %d" % (coins, len(spent), summary["skin"]))


if __name__ == "__main__":
    main()
