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
file name; folders of the data folder that are links out of it (with the event
files' rotation and the development cache of static data); packaged assets that
are pipes, links to /dev/zero or too large; a full disk (a small tmpfs, needs
root); a SIGKILL at sampled calls of each file system call (strace fault
injection); random SIGKILLs; two instances on one data folder (the second must
refuse to start, and nothing may be lost); --screenshot onto a pipe, a link and
a device node made in the work folder.

    python3 scripts/adversarial.py [--binary build/default/kestrune] [--work DIR] [--quick]

Exit status 0 when every figure that must be 0 is 0.
"""
import argparse
import base64
import http.server
import json
import os
import random
import shutil
import stat
import subprocess
import sys
import threading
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


def play(binary, data, games=1, seed=1, timeout=TIMEOUT, prefix=None, env=None, extra=None):
    """Returns (outcome, returncode, stderr): outcome is ok, crash or hang."""
    try:
        r = subprocess.run((prefix or []) + bot_command(binary, data, games, seed) + (extra or []), capture_output=True,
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


class StaticServer:
    """A loopback static-data server with one table version newer than the packaged one,
    so that a development build downloads it and caches it in Static/."""

    def __init__(self, root, packaged):
        os.makedirs(os.path.join(root, "kestrune", "RemoteConfig"), exist_ok=True)
        with open(os.path.join(root, "kestrune", "versions.json"), "w") as f:
            f.write('{"RemoteConfig": 7}')
        shutil.copy(os.path.join(packaged, "Resources", "text", "statics", "RemoteConfig_1.json"),
                    os.path.join(root, "kestrune", "RemoteConfig", "data.json"))
        handler = lambda *a, **k: http.server.SimpleHTTPRequestHandler(*a, directory=root, **k)
        http.server.SimpleHTTPRequestHandler.log_message = lambda *a: None
        self.httpd = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
        threading.Thread(target=self.httpd.serve_forever, daemon=True).start()
        self.url = "http://127.0.0.1:%d" % self.httpd.server_address[1]

    def close(self):
        self.httpd.shutdown()


def folder_link_scenario(args):
    """Folders of the data folder that are links out of it: nothing may be written
    through them, at any depth, by the event files (their rotation included) or by the
    static-data cache."""
    t = Tally("folder links out of the data folder")
    server = StaticServer(os.path.join(args.work, "statics"), args.assets)
    setting = os.path.join(args.work, "BuildSetting.adversarial.json")
    with open(setting, "w") as f:
        json.dump({"_dev": True, "_url": server.url, "_code": "kestrune", "_developer": "dev"}, f)
    dev = ["--build-setting", setting]
    try:
        for i, folder in enumerate(["analytics", "Static"]):
            box = Sandbox(args.work, "folder-link-%d" % i)
            outcome, rc, _ = play(args.binary, box.data, seed=i + 1, extra=dev)
            count(t, outcome, rc)
            before = progress(box.data)
            shutil.rmtree(os.path.join(box.data, folder), ignore_errors=True)
            target = os.path.join(box.outside, "folder")
            os.makedirs(target)
            # A full event file out there: a write through the link would rotate it.
            for name in ("app.jsonl", "game.jsonl"):
                with open(os.path.join(target, name), "w") as f:
                    f.write("x" * (1 << 20) + "\n")
            box.listing = box.outside_listing()
            box.sentinels.update({os.path.join(target, n): open(os.path.join(target, n), "rb").read()
                                  for n in os.listdir(target)})
            os.symlink("../outside/folder", os.path.join(box.data, folder))
            for seed in (i + 11, i + 21):
                outcome, rc, _ = play(args.binary, box.data, seed=seed, extra=dev)
                count(t, outcome, rc)
            after = progress(box.data)
            if went_back(before, after):
                t.lost += 1
                t.notes.append("%s: %r -> %r" % (folder, before, after))
            if box.outside_changed():
                t.outside += 1
                t.notes.append("written through the linked %s/" % folder)
            if not os.path.islink(os.path.join(box.data, folder + ".corrupt")):
                t.notes.append("%s: the link was not kept aside" % folder)
            if folder == "Static" and not os.listdir(os.path.join(box.data, "Static")):
                t.notes.append("Static: the cache was not written inside the folder")
    finally:
        server.close()
    return t


def asset_scenario(args):
    """Packaged files that are pipes, links to an endless device or far too large: no
    hang, no crash, one line naming the file."""
    t = Tally("asset devices, pipes, huge files")
    traps = [("sounds/cup.wav", "zero"), ("sounds/music.wav", "fifo"), ("content/layout.json", "fifo"),
             ("content/pin_groups/group_1.json", "zero"), ("fonts/DejaVuSans.ttf", "zero"),
             ("Resources/text/statics/versions.json", "fifo"), ("sounds/pin.wav", "huge")]
    for i, (name, kind) in enumerate(traps):
        box = Sandbox(args.work, "asset-%d" % i)
        assets = os.path.join(box.root, "assets")
        shutil.copytree(args.assets, assets, symlinks=True)
        path = os.path.join(assets, name)
        if os.path.lexists(path):
            os.remove(path)
        if kind == "huge":
            with open(path, "wb") as f:
                f.truncate(200 << 20)  # sparse
        else:
            make_trap(kind, path, None)
        # The screenshot draws the last frame, which reads the fonts; a headless run
        # plays no sound, so it never reads the sounds (their rule has its unit test).
        shot = os.path.join(box.data, "shot.png")
        box.listing = box.outside_listing()
        outcome, rc, err = play(args.binary, box.data, seed=i + 1, env={"KESTRUNE_ASSETS_DIR": assets},
                                extra=["--screenshot", shot])
        count(t, outcome, rc)
        if outcome == "ok" and not name.startswith("sounds/") and name not in err:
            t.notes.append("%s (%s): no line names it" % (name, kind))
        if box.outside_changed():
            t.outside += 1
    return t


def screenshot_scenario(args):
    """--screenshot onto what is not a regular file: refused before any rename, the
    thing itself left as it was."""
    t = Tally("--screenshot onto a device, pipe or link")
    box = Sandbox(args.work, "screenshot")
    targets = []
    fifo = os.path.join(box.root, "shot.fifo")
    os.mkfifo(fifo)
    targets.append((fifo, stat.S_ISFIFO))
    link = os.path.join(box.root, "shot-link.png")
    os.symlink(os.path.join(box.outside, "precious0.txt"), link)
    targets.append((link, stat.S_ISLNK))
    node = os.path.join(box.root, "shot-null")
    try:
        os.mknod(node, 0o666 | stat.S_IFCHR, os.makedev(1, 3))  # a null device of our own, not /dev's
        targets.append((node, stat.S_ISCHR))
    except (PermissionError, OSError):
        t.notes.append("no device node (needs root): pipe and link only")
    box.listing = box.outside_listing()
    for path, still in targets:
        try:
            r = subprocess.run([args.binary, "--headless", "--frames", "5", "--data-dir", box.data, "--screenshot", path],
                               capture_output=True, timeout=TIMEOUT, env=headless_env())
            t.runs += 1
            if r.returncode < 0 or r.returncode not in (2,):
                t.crashes += 1 if r.returncode < 0 else 0
                t.notes.append("%s: exit %d" % (os.path.basename(path), r.returncode))
        except subprocess.TimeoutExpired:
            t.runs += 1
            t.hangs += 1
        if not still(os.lstat(path).st_mode):
            t.outside += 1
            t.notes.append("%s was replaced" % os.path.basename(path))
    if box.outside_changed():
        t.outside += 1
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
    refused = 0
    played = 0
    for i in range(5 if args.quick else 20):
        before = progress(box.data)
        procs = [subprocess.Popen(bot_command(args.binary, box.data, 3, 10 * i + k), stdout=subprocess.PIPE,
                                  stderr=subprocess.PIPE, env=headless_env()) for k in (1, 2)]
        ran = 0
        best = -1
        for p in procs:
            try:
                out, err = p.communicate(timeout=TIMEOUT)
                rc = p.returncode
                if rc == 5 and b"another copy" in err:
                    refused += 1  # the second copy refused to start, as it must
                    t.runs += 1
                    continue
                count(t, "ok" if rc in (0, 3) else "crash", rc)
                if rc in (0, 3):
                    ran += 1
                    try:
                        best = max(best, json.loads(out.decode().strip().splitlines()[-1]).get("bestPoint", -1))
                    except (ValueError, IndexError):
                        pass
            except subprocess.TimeoutExpired:
                p.kill()
                count(t, "hang", None)
        played += 3 * ran
        after = progress(box.data)
        if after is None or before is None or after[0] < before[0]:
            t.lost += 1
            t.notes.append("round %d: %r -> %r" % (i, before, after))
        else:
            missing = 3 * ran - (after[0] - before[0])
            lost_increments += missing
            if missing > 0 or after[1] < best:
                t.lost += 1
                t.notes.append("round %d: %d increments lost, best %d stored %d" % (i, missing, best, after[1]))
    leftovers = [n for n in os.listdir(box.data) if ".tmp" in n]
    outcome, rc, _ = play(args.binary, box.data, seed=999)
    count(t, outcome, rc)
    leftovers_after = [n for n in os.listdir(box.data) if ".tmp" in n]
    t.notes.append("increments lost: %d of %d" % (lost_increments, played))
    t.notes.append("second copies refused: %d" % refused)
    t.notes.append("temp files left: %d, after one more start: %d" % (len(leftovers), len(leftovers_after)))
    if box.outside_changed():
        t.outside += 1
    return t


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--binary", default=os.path.join(os.path.dirname(__file__), "..", "build", "default", "kestrune"))
    ap.add_argument("--work", default="/tmp/kestrune-adversarial")
    ap.add_argument("--quick", action="store_true", help="fewer kill points and rounds")
    ap.add_argument("--only", help="run only the scenarios whose names contain this text")
    args = ap.parse_args()
    args.binary = os.path.abspath(args.binary)
    args.assets = os.path.join(os.path.dirname(args.binary), "assets")
    args.syscalls = ["openat", "write", "fdatasync", "fsync", "ftruncate", "rename", "renameat", "renameat2", "mkdirat", "unlink",
                     "unlinkat", "close"]
    os.makedirs(args.work, exist_ok=True)
    started = time.time()
    scenarios = [("links", lambda: trap_scenario(args, "link")), ("pipes", lambda: trap_scenario(args, "fifo")),
                 ("zero", lambda: trap_scenario(args, "zero")), ("folder links", lambda: folder_link_scenario(args)),
                 ("assets", lambda: asset_scenario(args)), ("full disk", lambda: full_disk_scenario(args)),
                 ("kills at calls", lambda: kill_at_calls_scenario(args)),
                 ("random kills", lambda: random_kill_scenario(args)),
                 ("two instances", lambda: two_instances_scenario(args)),
                 ("screenshot", lambda: screenshot_scenario(args))]
    tallies = [run() for name, run in scenarios if not args.only or args.only in name]
    print("| scenario | runs | crashes | hangs | lost | written outside | notes |")
    print("|---|---|---|---|---|---|---|")
    for t in tallies:
        print(t.row())
    print("%.0f s" % (time.time() - started))
    bad = sum(t.crashes + t.hangs + t.lost + t.outside for t in tallies)
    sys.exit(1 if bad else 0)


if __name__ == "__main__":
    main()
