#!/usr/bin/env python3
"""The command lines of kestrune and kestrune-balance, run as a user would: bad
values are refused with a message and exit 2, --help exits 0, a headless run that
could not save says so with a failing exit, the last game of --games N runs its
retry through, and an interrupted balance run leaves no scratch folder.

    check_command_lines.py KESTRUNE_BINARY BALANCE_BINARY WORK_DIR
"""
import os
import shutil
import signal
import subprocess
import sys
import time


def fail(msg):
    print("FAIL: " + msg)
    sys.exit(1)


def run(cmd, env, timeout=120):
    try:
        return subprocess.run(cmd, capture_output=True, text=True, timeout=timeout, env=env)
    except subprocess.TimeoutExpired:
        fail("%s did not end within %d s" % (" ".join(cmd), timeout))


def main():
    kestrune, balance, work = sys.argv[1], sys.argv[2], sys.argv[3]
    shutil.rmtree(work, ignore_errors=True)
    data = os.path.join(work, "data")
    os.makedirs(data)
    env = dict(os.environ, SDL_VIDEODRIVER="dummy", SDL_AUDIODRIVER="dummy", HOME=os.path.join(work, "home"))
    garbage = os.path.join(work, "garbage.json")
    with open(garbage, "w") as f:
        f.write("not json")

    # Never written over or through: a pipe, a link (to a device, say).
    pipe = os.path.join(work, "shot.fifo")
    os.mkfifo(pipe)
    link = os.path.join(work, "shot-link.png")
    os.symlink(os.path.join(work, "elsewhere.png"), link)

    # Refused, each with its reason; none of them starts a game.
    refused = [
        (["--screenshot", pipe], "not a regular file"),
        (["--screenshot", link], "not a regular file"),
        (["--bot-gauge", "nan"], "--bot-gauge"),
        (["--bot-gauge", "inf"], "--bot-gauge"),
        (["--bot-gauge", "1.5"], "--bot-gauge"),
        (["--seed", "-1"], "--seed"),
        (["--seed", "99999999999"], "--seed"),
        (["--seed", "4294967296"], "--seed"),
        (["--frames", "-5"], "--frames"),
        (["--frames", "12x"], "--frames"),
        (["--games", "-3"], "--games"),
        (["--games", "0"], "--games"),
        (["--data-dir", ""], "--data-dir"),
        (["--build-setting", os.path.join(work, "missing.json")], "no such file"),
        (["--build-setting", garbage], "not a JSON object"),
        (["--screenshot", "/nonexistent/x.png"], "does not exist"),
        (["--frobnicate"], "unknown option"),
        (["--seed"], "missing value"),
    ]
    for args, reason in refused:
        r = run([kestrune, "--headless", "--frames", "1"] + args, env, timeout=30)
        if r.returncode != 2 or reason not in r.stderr or "usage:" not in r.stderr:
            fail("kestrune %s: exit %d, stderr %r" % (" ".join(args), r.returncode, r.stderr[-500:]))
    if os.path.exists("/nonexistent"):
        fail("--screenshot made a folder")
    if not os.path.islink(link) or os.path.exists(os.path.join(work, "elsewhere.png")):
        fail("--screenshot went through a link")

    # What the game cannot start without is refused by name, with no game played.
    missing_assets = os.path.join(work, "no-such-assets")
    r = run([kestrune, "--headless", "--frames", "5", "--data-dir", data], dict(env, KESTRUNE_ASSETS_DIR=missing_assets),
            timeout=30)
    if r.returncode != 5 or missing_assets not in r.stderr or r.stdout:
        fail("a missing KESTRUNE_ASSETS_DIR: exit %d, stderr %r" % (r.returncode, r.stderr[-500:]))

    # Two copies on one data folder: the second refuses to start, even when the
    # lock file is a folder or a link, and the first one's progress is whole.
    for lock_kind in ("file", "folder", "link"):
        shared = os.path.join(work, "shared-" + lock_kind)
        os.makedirs(shared)
        if lock_kind == "folder":
            os.makedirs(os.path.join(shared, ".lock"))
        elif lock_kind == "link":
            os.symlink(os.path.join(work, "lock-target"), os.path.join(shared, ".lock"))
        first = subprocess.Popen([kestrune, "--headless", "--bot", "--games", "1000", "--data-dir", shared],
                                 stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, env=env)
        deadline = time.time() + 20
        lock = os.path.join(shared, ".lock")
        while time.time() < deadline and not (os.path.isfile(lock) and not os.path.islink(lock)):
            time.sleep(0.05)
        time.sleep(0.3)
        r = run([kestrune, "--headless", "--bot", "--games", "1", "--data-dir", shared], env, timeout=60)
        first.kill()
        first.wait()
        if r.returncode != 5 or "another copy" not in r.stderr or r.stdout:
            fail("a second copy (.lock a %s): exit %d, stderr %r" % (lock_kind, r.returncode, r.stderr[-500:]))
        if os.path.exists(os.path.join(work, "lock-target")):
            fail("the lock was taken through a link")
    r = run([kestrune, "--help"], env, timeout=30)
    if r.returncode != 0 or "usage:" not in r.stdout:
        fail("kestrune --help: exit %d, %r" % (r.returncode, r.stdout))
    r = run([kestrune, "--headless", "--frames", "1", "--seed", "4294967295", "--data-dir", data], env)
    if r.returncode != 0 or '"seed":4294967295' not in r.stdout:
        fail("the largest seed: exit %d, %r" % (r.returncode, r.stdout[-300:]))

    # A data folder that cannot hold the progress: the run says so and fails.
    blocked = os.path.join(work, "blocked")
    with open(blocked, "w") as f:
        f.write("a file where the data folder should be")
    r = run([kestrune, "--headless", "--bot", "--games", "1", "--seed", "3", "--data-dir", blocked + "/data"], env)
    if r.returncode == 0 or "progress was not saved" not in r.stderr or r.stderr.count("NOT being saved") != 1:
        fail("an unusable data folder: exit %d, stderr %r" % (r.returncode, r.stderr[-1500:]))

    # --games N: the Nth retry runs through, its pacing check included (stage 3
    # asks for the store review instead of checking the interstitial pacing).
    games_dir = os.path.join(work, "games")
    os.makedirs(games_dir)
    r = run([kestrune, "--headless", "--bot", "--games", "5", "--seed", "7", "--data-dir", games_dir], env, timeout=300)
    if r.returncode != 0:
        fail("--games 5: exit %d, %r" % (r.returncode, r.stderr[-1500:]))
    # A check either refuses (one log line) or lets an interstitial start (one
    # "start" event); which one depends on how long the games last.
    refused = r.stderr.count("CheckInterstitial - false")
    with open(os.path.join(games_dir, "analytics", "app.jsonl")) as f:
        started = sum(1 for line in f if '"ad_interstitial"' in line and '"value":"start"' in line)
    if refused + started != 4:
        fail("--games 5: %d pacing checks (%d refused, %d passed), expected 4 (five retries, one of them the review at stage 3)"
             % (refused + started, refused, started))

    # A headless run stopped by SIGTERM or SIGINT ends as one that ran its frames:
    # the summary line, and the buffered analytics on disk.
    for sig in (signal.SIGTERM, signal.SIGINT):
        stopped = os.path.join(work, "stopped-%d" % sig)
        os.makedirs(stopped)
        p = subprocess.Popen([kestrune, "--headless", "--bot", "--games", "1000", "--data-dir", stopped],
                             stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True, env=env)
        time.sleep(1.5)
        p.send_signal(sig)
        try:
            out, _ = p.communicate(timeout=30)
        except subprocess.TimeoutExpired:
            p.kill()
            fail("a headless run did not stop on signal %d" % sig)
        events = os.path.join(stopped, "analytics", "app.jsonl")
        if p.returncode != 128 + sig or '"signal"' not in out or not os.path.isfile(events) or \
                os.path.getsize(events) == 0:
            fail("signal %d: exit %d, stdout %r" % (sig, p.returncode, out[-300:]))

    # kestrune-balance.
    for args, reason in [
        (["--gauges", "abc"], "--gauges"),
        (["--gauges", "2"], "--gauges"),
        (["--gauges", "-1"], "--gauges"),
        (["--gauges", "nan"], "--gauges"),
        (["--gauges", ""], "--gauges"),
        (["--games", "-5"], "--games"),
        (["--games", "abc"], "--games"),
        (["--jobs", "0"], "--jobs"),
        (["--bogus", "1"], "unknown option"),
        (["foo"], "unknown option foo"),
        (["--gauges", "0,0.0000000001,...,1"], "--gauges"),
        (["--games"], "missing value"),
    ]:
        r = run([balance] + args, env, timeout=30)
        if r.returncode != 2 or reason not in r.stderr:
            fail("kestrune-balance %s: exit %d, stderr %r" % (" ".join(args), r.returncode, r.stderr[-500:]))
    r = run([balance, "--help"], env, timeout=30)
    if r.returncode != 0 or "usage:" not in r.stdout:
        fail("kestrune-balance --help: exit %d" % r.returncode)


    # An interrupted balance run removes its scratch folder, for SIGINT and SIGTERM.
    for sig in (signal.SIGINT, signal.SIGTERM, signal.SIGHUP):
        tmp = os.path.join(work, "tmp-%d" % sig)
        os.makedirs(tmp)
        p = subprocess.Popen([balance, "--games", "100000", "--jobs", "2", "--gauges", "0.5"], stdout=subprocess.DEVNULL,
                             stderr=subprocess.DEVNULL, env=dict(env, TMPDIR=tmp))
        deadline = time.time() + 20
        while time.time() < deadline and not any(n.startswith("kestrune-balance-") for n in os.listdir(tmp)):
            time.sleep(0.05)
        made = [n for n in os.listdir(tmp) if n.startswith("kestrune-balance-")]
        if len(made) != 1 or made[0] == "kestrune-balance-%d" % p.pid:
            p.kill()
            fail("the scratch folder is not one mkdtemp name: %r" % made)
        time.sleep(0.5)
        p.send_signal(sig)
        try:
            p.wait(timeout=30)
        except subprocess.TimeoutExpired:
            p.kill()
            fail("kestrune-balance did not stop on signal %d" % sig)
        if os.listdir(tmp):
            fail("signal %d left %r behind" % (sig, os.listdir(tmp)))
    print("command lines: all checks passed")


if __name__ == "__main__":
    main()
