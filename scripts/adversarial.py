#!/usr/bin/env python3
"""Adversarial runs of the game against its data folder, to be re-run after any
change to the data layer. Each scenario plays bot games headless and counts:

  runs      games processes started
  crashes   ended by a signal, or with an exit code other than 0 (and 3, "a save
            failed", where the scenario makes saving impossible)
  hangs     still running after the time limit
  lost      the profile or the best score no longer reads back with at least the
            progress made before the scenario (two instances on one folder may
            lose increments: counted apart, as "increments lost")
  outside   a file outside the data folder changed, or a new one appeared there

Scenarios: links out of the folder, pipes and links to /dev/zero at every data
file name; a full disk (a small tmpfs, needs root); a SIGKILL at sampled calls of
each file system call (strace fault injection); random SIGKILLs; two instances
on one data folder.

    python3 scripts/adversarial.py [--binary build/default/kestrune] [--work DIR] [--quick]

Exit status 0 when every figure that must be 0 is 0.
"""
import argparse
import base64
import json
import os
import random
import shutil
import subprocess
import sys
import time

PROFILE = "VQBzAGUAcgBEAGEAdABhAA=="
NAMES = [PROFILE, PROFILE + ".bak", "prefs.json", "prefs.json.bak", "analytics/app.jsonl", "analytics/game.jsonl",
         "crash.log", "versions.txt", ".lock", "Static/RemoteConfig_1.txt"]
TIMEOUT = 60


class Tally:
    def __init__(self, name):
        self.name, self.runs, self.crashes, self.hangs, self.lost, self.outside, self.notes = name, 0, 0, 0, 0, 0, []

    def row(self):
        return "| %s | %d | %d | %d | %d | %d | %s |" % (self.name, self.runs, self.crashes, self.hangs, self.lost, self.outside,
                                                      "; ".join(self.notes[:12]))


class Sandbox:
    """A work folder with the data folder and sentinel files beside it."""

    def __init__(self, root, name):
        self.root = os.path.join(root, name)
        shutil.rmtree(self.root, ignore_errors=True)
        self.outside = os.path.join(self.root, "outside")
        self.data = os.path.join(self.root, "data")
        os.makedirs(self.outside)
        os.makedirs(self.data)
        self.sentinels = {}
        for i in range(len(NAMES)):
            p = os.path.join(self.outside, "precious%d.txt" % i)
            with open(p, "w") as f:
                f.write("outside file %d\n" % i)
            self.sentinels[p] = open(p, "rb").read()
        self.listing = self.outside_listing()

    def outside_listing(self):
        out = set()
        for dirpath, dirnames, filenames in os.walk(self.root):
            if os.path.commonpath([dirpath, self.data]) == self.data:
                continue
            for n in filenames:
                out.add(os.path.join(dirpath, n))
        return out

    def outside_changed(self):
        for p, content in self.sentinels.items():
            if not os.path.isfile(p) or open(p, "rb").read() != content:
                return True
        return self.outside_listing() != self.listing


def bot_command(binary, data, games, seed):
    """A headless bot run of `games` games on the data folder `data`."""
    return [binary, "--headless", "--bot", "--games", str(games), "--seed", str(seed), "--data-dir", data]


def headless_env(extra=None):
    return dict(os.environ, SDL_VIDEODRIVER="dummy", SDL_AUDIODRIVER="dummy", **(extra or {}))


def play(binary, data, games=1, seed=1, timeout=TIMEOUT, prefix=None, env=None):
    """Returns (outcome, returncode, stderr): outcome is ok, crash or hang."""
    try:
        r = subprocess.run((prefix or []) + bot_command(binary, data, games, seed), capture_output=True,
                           timeout=timeout, env=headless_env(env))
    except subprocess.TimeoutExpired:
        return "hang", None, ""
    return ("ok" if r.returncode in (0, 3) else "crash"), r.returncode, r.stderr.decode("utf-8", "replace")


def progress(data):
    """(stage, best) as stored, or None when the profile does not read back."""
    try:
        text = open(os.path.join(data, PROFILE), "rb").read().decode("ascii")
        stage = json.loads(base64.b64decode(text, validate=True).decode("utf-16-le"))["stage"]
    except Exception:
        return None
    try:
        best = json.load(open(os.path.join(data, "prefs.json"))).get("BestPoint", 0)
    except Exception:
        best = -1
    return stage, best


def went_back(before, after):
    """The stored progress was lost: it no longer reads back, or its stage or best is lower."""
    return before is None or after is None or after[0] < before[0] or after[1] < before[1]


def count(tally, outcome, rc):
    tally.runs += 1
    if outcome == "crash":
        tally.crashes += 1
        tally.notes.append("exit %r" % rc)
    elif outcome == "hang":
        tally.hangs += 1


def make_trap(kind, path, outside):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    if os.path.lexists(path):
        os.remove(path)
    if kind == "link":
        os.symlink(outside, path)
    elif kind == "fifo":
        os.mkfifo(path)
    else:
        os.symlink("/dev/zero", path)


def trap_scenario(args, kind):
    t = Tally({"link": "links out of the folder", "fifo": "pipes", "zero": "links to /dev/zero"}[kind])
    for i, name in enumerate(NAMES):
        box = Sandbox(args.work, "trap-%s-%d" % (kind, i))
        outcome, rc, _ = play(args.binary, box.data, seed=i + 1)
        count(t, outcome, rc)
        before = progress(box.data)
        make_trap(kind, os.path.join(box.data, name), os.path.join(box.outside, "precious%d.txt" % i))
        for seed in (i + 11, i + 21):  # the trapped start, then one more
            outcome, rc, _ = play(args.binary, box.data, seed=seed)
            count(t, outcome, rc)
        after = progress(box.data)
        # The trap replaced the profile itself: its backup serves, so stage 1 or more.
        need = 1 if name == PROFILE else before[0]
        if after is None or after[0] < need or (name not in ("prefs.json", "prefs.json.bak") and after[1] < before[1]):
            t.lost += 1
            t.notes.append("%s: %r -> %r" % (name, before, after))
        if box.outside_changed():
            t.outside += 1
            t.notes.append("outside changed by %s" % name)
    return t


def full_disk_scenario(args):
    t = Tally("full disk (64 KiB tmpfs)")
    mount = os.path.join(args.work, "full")
    os.makedirs(mount, exist_ok=True)
    if subprocess.run(["mount", "-t", "tmpfs", "-o", "size=64k", "tmpfs", mount], capture_output=True).returncode != 0:
        t.notes.append("skipped: cannot mount a tmpfs (needs root)")
        return t
    try:
        for free in (0, 256, 1024, 3000, 6000, 12000):
            data = os.path.join(mount, "data")
            shutil.rmtree(data, ignore_errors=True)
            for n in os.listdir(mount):
                p = os.path.join(mount, n)
                if os.path.isfile(p):
                    os.remove(p)
            os.makedirs(data)
            outcome, rc, _ = play(args.binary, data, seed=5)
            count(t, outcome, rc)
            before = progress(data)
            # Fill the disk up to `free` bytes.
            st = os.statvfs(mount)
            size = max(0, st.f_bavail * st.f_frsize - free)
            with open(os.path.join(mount, "filler"), "wb") as f:
                try:
                    f.write(b"\0" * size)
                except OSError:
                    pass
            outcome, rc, err = play(args.binary, data, games=3, seed=6)
            count(t, outcome, rc)
            errors = err.count("[Error]")
            if errors > 40:
                t.notes.append("%d error lines with %d bytes free" % (errors, free))
            os.remove(os.path.join(mount, "filler"))
            outcome, rc, _ = play(args.binary, data, seed=7)
            count(t, outcome, rc)
            after = progress(data)
            if went_back(before, after):
                t.lost += 1
                t.notes.append("%d bytes free: %r -> %r" % (free, before, after))
    finally:
        subprocess.run(["umount", mount], capture_output=True)
    return t


def syscall_counts(args, data):
    """Calls of each traced kind in one game on a folder that holds a game already."""
    summary = os.path.join(args.work, "strace-summary.txt")
    subprocess.run(["strace", "-f", "-c", "-o", summary, "-e", "trace=" + ",".join(args.syscalls)] +
                   bot_command(args.binary, data, 1, 3), capture_output=True, env=headless_env())
    counts = {}
    for line in open(summary).read().splitlines():
        parts = line.split()
        if len(parts) >= 5 and parts[-1] in args.syscalls:
            try:
                counts[parts[-1]] = int(parts[3])
            except ValueError:
                pass
    return counts


def kill_at_calls_scenario(args):
    t = Tally("SIGKILL at file calls")
    if shutil.which("strace") is None:
        t.notes.append("skipped: strace is not installed")
        return t
    box = Sandbox(args.work, "kills")
    play(args.binary, box.data, seed=2)
    counts = syscall_counts(args, box.data)
    shutil.rmtree(box.data)
    samples = 6 if args.quick else 24
    for call, total in sorted(counts.items()):
        points = sorted(set(max(1, round(total * k / samples)) for k in range(1, samples + 1)))
        for when in points:
            shutil.rmtree(box.data, ignore_errors=True)
            os.makedirs(box.data)
            outcome, rc, _ = play(args.binary, box.data, seed=2)
            count(t, outcome, rc)
            before = progress(box.data)
            prefix = ["strace", "-f", "-o", "/dev/null", "-e", "trace=" + call, "-e", "inject=%s:signal=SIGKILL:when=%d" % (call, when)]
            outcome, rc, _ = play(args.binary, box.data, seed=3, prefix=prefix)
            t.runs += 1
            if outcome == "hang":
                t.hangs += 1
            outcome, rc, _ = play(args.binary, box.data, seed=4)  # the restart after the kill
            count(t, outcome, rc)
            after = progress(box.data)
            if went_back(before, after):
                t.lost += 1
                t.notes.append("%s #%d: %r -> %r" % (call, when, before, after))
        t.notes.append("%s: %d calls, %d kill points" % (call, total, len(points)))
    if box.outside_changed():
        t.outside += 1
    return t


def random_kill_scenario(args):
    t = Tally("random SIGKILLs")
    box = Sandbox(args.work, "random-kills")
    rng = random.Random(13)
    play(args.binary, box.data, seed=1)
    for i in range(20 if args.quick else 100):
        before = progress(box.data)
        p = subprocess.Popen(bot_command(args.binary, box.data, 4, i + 2), stdout=subprocess.DEVNULL,
                             stderr=subprocess.DEVNULL, env=headless_env())
        time.sleep(rng.uniform(0.0, 0.4))
        p.kill()
        p.wait()
        t.runs += 1
        outcome, rc, _ = play(args.binary, box.data, seed=i + 500)
        count(t, outcome, rc)
        after = progress(box.data)
        if went_back(before, after):
            t.lost += 1
            t.notes.append("kill %d: %r -> %r" % (i, before, after))
    if box.outside_changed():
        t.outside += 1
    return t


def two_instances_scenario(args):
    t = Tally("two instances on one folder")
    box = Sandbox(args.work, "two")
    play(args.binary, box.data, seed=1)
    lost_increments = 0
    warnings = 0
    for i in range(5 if args.quick else 20):
        before = progress(box.data)
        procs = [subprocess.Popen(bot_command(args.binary, box.data, 3, 10 * i + k), stdout=subprocess.DEVNULL,
                                  stderr=subprocess.PIPE, env=headless_env()) for k in (1, 2)]
        for p in procs:
            try:
                _, err = p.communicate(timeout=TIMEOUT)
                rc = p.returncode
                warnings += 1 if b"[User.Init]" in err else 0  # the other-instance warning
                count(t, "ok" if rc in (0, 3) else "crash", rc)
            except subprocess.TimeoutExpired:
                p.kill()
                count(t, "hang", None)
        after = progress(box.data)
        if after is None or before is None or after[0] < before[0]:
            t.lost += 1
            t.notes.append("round %d: %r -> %r" % (i, before, after))
        else:
            lost_increments += 6 - (after[0] - before[0])
    leftovers = [n for n in os.listdir(box.data) if ".tmp" in n]
    outcome, rc, _ = play(args.binary, box.data, seed=999)
    count(t, outcome, rc)
    leftovers_after = [n for n in os.listdir(box.data) if ".tmp" in n]
    t.notes.append("increments lost: %d of %d" % (lost_increments, 6 * (5 if args.quick else 20)))
    t.notes.append("runs warned of the other instance: %d" % warnings)
    t.notes.append("temp files left: %d, after one more start: %d" % (len(leftovers), len(leftovers_after)))
    if box.outside_changed():
        t.outside += 1
    return t


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--binary", default=os.path.join(os.path.dirname(__file__), "..", "build", "default", "kestrune"))
    ap.add_argument("--work", default="/tmp/kestrune-adversarial")
    ap.add_argument("--quick", action="store_true", help="fewer kill points and rounds")
    args = ap.parse_args()
    args.binary = os.path.abspath(args.binary)
    args.syscalls = ["openat", "write", "fdatasync", "fsync", "ftruncate", "rename", "renameat2", "unlink", "unlinkat", "close"]
    os.makedirs(args.work, exist_ok=True)
    started = time.time()
    tallies = [trap_scenario(args, "link"), trap_scenario(args, "fifo"), trap_scenario(args, "zero"), full_disk_scenario(args),
               kill_at_calls_scenario(args), random_kill_scenario(args), two_instances_scenario(args)]
    print("| scenario | runs | crashes | hangs | lost | written outside | notes |")
    print("|---|---|---|---|---|---|---|")
    for t in tallies:
        print(t.row())
    print("%.0f s" % (time.time() - started))
    bad = sum(t.crashes + t.hangs + t.lost + t.outside for t in tallies)
    sys.exit(1 if bad else 0)


if __name__ == "__main__":
    main()
