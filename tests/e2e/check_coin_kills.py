#!/usr/bin/env python3
"""Kills the game again and again while a bot plays (game overs, x3 videos, saves
one after another) and checks that the stored coins never go down: a kill between
a game over and its save, or in the middle of the save, loses no coin.

    check_coin_kills.py KESTRUNE_BINARY WORK_DIR [KILLS]
"""
import base64
import json
import os
import random
import shutil
import signal
import subprocess
import sys
import time

PROFILE = "VQBzAGUAcgBEAGEAdABhAA=="


def stored(data):
    """(coins, stage) as the next start reads them: the profile, else its backup."""
    for name in (PROFILE, PROFILE + ".bak"):
        try:
            text = open(os.path.join(data, name), encoding="ascii").read()
            d = json.loads(base64.b64decode(text, validate=True).decode("utf-16-le"))
            return d["coin"], d["stage"]
        except (OSError, ValueError, KeyError):
            continue
    return 0, 1


def main():
    binary, work = sys.argv[1], sys.argv[2]
    kills = int(sys.argv[3]) if len(sys.argv) > 3 else 12
    shutil.rmtree(work, ignore_errors=True)
    data = os.path.join(work, "data")
    os.makedirs(data)
    env = dict(os.environ, SDL_VIDEODRIVER="dummy", SDL_AUDIODRIVER="dummy", HOME=os.path.join(work, "home"))
    rng = random.Random(26)
    last = stored(data)
    lost = 0
    for i in range(kills):
        p = subprocess.Popen([binary, "--headless", "--bot", "--bot-triple", "--bot-gauge", "0.5", "--games", "100000",
                              "--seed", str(i + 1), "--data-dir", data],
                             stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, env=env)
        time.sleep(rng.uniform(0.2, 1.2))
        p.send_signal(signal.SIGKILL)
        p.wait()
        now = stored(data)
        if now[0] < last[0]:
            lost += last[0] - now[0]
            print("kill %d: coins %d -> %d" % (i, last[0], now[0]))
        last = max(last, now)
    first_coins = last[0]
    if lost:
        print("FAIL: %d coins lost over %d kills" % (lost, kills))
        sys.exit(1)
    if first_coins <= 0:
        print("FAIL: no game over landed before a kill: the loop checked nothing")
        sys.exit(1)
    print("ok: %d kills, 0 coins lost, %d coins at stage %d" % (kills, last[0], last[1]))


if __name__ == "__main__":
    main()
