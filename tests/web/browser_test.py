#!/usr/bin/python3
"""The browser build in a real (headless) Chromium, driven with touch events.

    /usr/bin/python3 tests/web/browser_test.py --page build/web --desktop build/default/kestrune [--shots DIR]

Cases: play (loading scene, game scene, tap to start, the gauge held and a second
finger ignored, balls scoring, game over with the score on the panel, the rewarded
continue giving 9 balls, the page hidden as a pause and shown again with the pause
panel up until RESUME, a reload keeping the stage and the best score, no error line on the console), the
picture (the page's play field against the desktop's headless frame of the same
seed and frame, and the same Box2D version in both logs), the failure pages (no WebGL,
a missing file, out of memory), and what a phone does to the page
(tests/web/phone_cases.py: first-touch audio, context loss, storage missing, refused
or full, quit, offline reload and a new build, landscape, the page's weight and its
load times on emulated 4G and slow 4G).
Each case runs in its own browser; several run at once (--jobs, default half the
cores, at most 4), each in a process of its own. Prints one line per case as it ends
(and the output of one that failed) and "N passed, N failed" at the end.
"""
import argparse
import json
import os
import shutil
import subprocess
import sys
import tempfile
import time
import traceback

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import cdp  # noqa: E402
import phone_cases  # noqa: E402

PHONE = (412, 915, 2.625)


def center(point):
    assert point, "control not on screen"
    return (float(point[0]), float(point[1]))


# ---------------------------------------------------------------------------


def case_play(ctx):
    """One game in a fresh profile, then a reload of the page."""
    page = ctx.browser.page()
    page.phone(*PHONE)
    page.open(ctx.server.url("index.html?seed=2"))

    s = page.wait(lambda s: s.get("scene") == 0, "the loading scene", 90)
    page.wait(lambda s: s.get("frames", 0) >= 5, "loading frames", 30)
    ctx.shot(page, "loading")
    ev = page.events()
    assert "loading-first-frame" in ev, ev

    s = page.wait(lambda s: s.get("scene") == 1 and s["targets"].get("start"), "the game scene", 60)
    assert not s["isGameStart"] and s["curBall"] == 20, s
    ev = page.events()
    ctx.metrics["startup_ms"] = {k: round(v, 1) for k, v in ev.items()}
    time.sleep(0.5)
    ctx.shot(page, "start")

    # A tap on the start control starts the game.
    page.tap(center(s["targets"]["start"]))
    s = page.wait(lambda s: s["isGameStart"], "the game to start after a tap", 10)

    # Holding the gauge raises the launch power; a second finger changes nothing.
    s = page.wait(lambda s: s["targets"].get("gaugeHigh"), "the gauge", 10)
    base = s["basicPower"]
    gauge = center(s["targets"]["gaugeHigh"])
    page.touch("touchStart", {0: gauge})
    held = page.wait(lambda s: s["launcherTouched"] and s["ballPower"] > base + 1, "a stronger launch while held", 10)
    other = center(s["targets"]["gaugeLow"])
    page.touch("touchStart", {0: gauge, 1: other})
    page.touch("touchMove", {0: gauge, 1: (other[0], other[1] - 200)})
    time.sleep(0.4)
    two = page.state()
    assert two["launcherTouched"] and abs(two["gauge"] - held["gauge"]) < 0.05, (held, two)
    page.touch("touchMove", {0: gauge})  # the second finger lifts, the first stays
    time.sleep(0.3)
    s = page.state()
    assert s["launcherTouched"] and abs(s["gauge"] - held["gauge"]) < 0.05, s
    page.wait(lambda s: s["balls"] >= 2, "balls in play", 20)
    ctx.shot(page, "play")
    page.touch("touchEnd", {})
    s = page.wait(lambda s: not s["launcherTouched"] and s["ballPower"] < held["ballPower"], "the gauge let go", 10)

    # The page hidden is the application pause (and a write-back); shown again, the
    # pause panel stays up until RESUME.
    syncs = s["syncs"]
    page.eval("""(() => {
        const set = (h) => { Object.defineProperty(document, 'hidden', {value: h, configurable: true});
            Object.defineProperty(document, 'visibilityState', {value: h ? 'hidden' : 'visible', configurable: true});
            document.dispatchEvent(new Event('visibilitychange')); };
        window.__setHidden = set; set(true); })()""")
    s = page.wait(lambda s: s["paused"] and s["syncs"] > syncs, "pause and a write-back when hidden", 10)
    page.eval("window.__setHidden(false)")
    time.sleep(0.3)
    s = page.wait(lambda s: s["paused"] and s["targets"].get("ResumeButton"), "the pause panel when shown", 10)
    page.tap(center(s["targets"]["ResumeButton"]))
    page.wait(lambda s: not s["paused"], "resume with RESUME", 10)

    # A swipe over the field neither scrolls nor zooms the page, and a long press
    # brings no menu.
    page.touch("touchStart", {0: (200, 500)})
    for dy in range(0, 300, 60):
        page.touch("touchMove", {0: (200 - dy / 3, 500 - dy)})
    page.touch("touchEnd", {})
    view = page.eval("({y: window.scrollY, x: window.scrollX, scale: visualViewport.scale,"
                     " menu: document.getElementById('canvas').dispatchEvent("
                     "new MouseEvent('contextmenu', {bubbles: true, cancelable: true}))})")
    assert view == {"y": 0, "x": 0, "scale": 1, "menu": False}, view

    # Balls fall and score; the game ends with the score on the panel.
    page.wait(lambda s: s["point"] > 0, "a point", 120)
    s = page.wait(lambda s: s["gameOver"] and s["finalPanel"], "game over", 300, poll=0.5)
    assert s["panelScore"] and s["panelScore"].replace(",", "").replace(".", "").strip() == str(s["point"]), s
    s = page.wait(lambda s: s["targets"].get("continue") or s["adShowing"], "the continue offer", 20)
    ctx.shot(page, "gameover")
    close_ads(page)

    # The continue plays the simulated video; closed after it ran, it gives 9 balls.
    s = page.wait(lambda s: s["targets"].get("continue"), "the continue control", 20)
    point = s["point"]
    page.tap(center(s["targets"]["continue"]))
    page.wait(lambda s: s["adShowing"] and s["adFormat"] == "rewarded", "the rewarded video", 20)
    ctx.shot(page, "video")
    s = page.wait(lambda s: s["adClosable"], "the video to finish", 60, poll=0.25)
    page.tap(center(s["targets"]["adClose"]))
    s = page.wait(lambda s: s["isGameStart"] and s["isContinue"], "play to resume after the video", 20)
    assert s["curBall"] + s["playball"] == 9 or s["curBall"] == 9, s
    assert s["point"] == point, s

    s = page.wait(lambda s: s["gameOver"] and s["finalPanel"], "the second game over", 300, poll=0.5)
    stage, best = s["stage"], s["bestPoint"]
    assert best >= s["point"] > 0 and stage >= 2, s
    page.wait(lambda s: not s["syncPending"], "the write-back", 20)

    # A reload keeps the stage and the best score (IndexedDB).
    page.reload()
    s = page.wait(lambda s: s.get("scene") == 1 and s["stage"] is not None and s["targets"].get("start"),
                  "the game scene after a reload", 120)
    assert s["stage"] == stage and s["bestPoint"] == best, (stage, best, s)
    files = page.eval("Module.FS.readdir('/kestrune').concat(Module.FS.readdir('/kestrune/analytics'))")
    for name in ("prefs.json", "VQBzAGUAcgBEAGEAdABhAA==", "game.jsonl", "app.jsonl"):
        assert name in files, files
    # Analytics events also reach the console.
    assert any(t.startswith("[GameAnalytics analytics/game.jsonl]") for _, t in page.console), page.console[-20:]

    # The mouse is the pointer too.
    s = page.wait(lambda s: s["targets"].get("start"), "the start control", 20)
    x, y = center(s["targets"]["start"])
    for kind in ("mouseMoved", "mousePressed", "mouseReleased"):
        page.call("Input.dispatchMouseEvent", {"type": kind, "x": x, "y": y, "button": "left", "clickCount": 1})
    page.wait(lambda s: s["isGameStart"], "a click to start the game", 10)

    errors = page.errors()
    assert not errors, "console error lines: " + json.dumps(errors[:10])
    page.open("about:blank")  # the next cases get the machine to themselves
    page.close()


def close_ads(page):
    """Closes an interstitial that game over may bring, once it can be closed."""
    for _ in range(3):
        s = page.state()
        if not s["adShowing"]:
            return
        s = page.wait(lambda s: not s["adShowing"] or s["adClosable"], "the ad to be closable", 60, poll=0.25)
        if s["adShowing"]:
            page.tap(center(s["targets"]["adClose"]))
            page.wait(lambda s: not s["adShowing"], "the ad to close", 10)


def compare_pictures(page_png, box, dpr, desktop_png, work):
    """Share of pixels whose channels all lie within 40 of the desktop's, at 270x480."""
    x, y = round(box["x"] * dpr), round(box["y"] * dpr)
    w, h = round(box["w"] * dpr), round(box["h"] * dpr)

    def rgb(args):
        return subprocess.run(["convert"] + args + ["-resize", "270x480!", "-depth", "8", "rgb:-"],
                              check=True, capture_output=True).stdout

    a = rgb([page_png, "-crop", f"{w}x{h}+{x}+{y}", "+repage"])
    b = rgb([desktop_png])
    assert len(a) == len(b) == 270 * 480 * 3
    close = sum(1 for i in range(0, len(a), 3)
                if abs(a[i] - b[i]) <= 40 and abs(a[i + 1] - b[i + 1]) <= 40 and abs(a[i + 2] - b[i + 2]) <= 40)
    # Not blank: the page's picture has many colours.
    colours = len({a[i:i + 3] for i in range(0, len(a), 3 * 7)})
    return close / (270 * 480), colours


def case_picture(ctx):
    """The page's frame N of a seeded bot run against the desktop's headless frame N."""
    frames = 900
    desk = os.path.join(ctx.work, "desktop.png")
    data = tempfile.mkdtemp(prefix="kestrune-desk-")
    run = subprocess.run([ctx.desktop, "--headless", "--bot", "--seed", "1", "--frames", str(frames),
                          "--data-dir", data, "--screenshot", desk], check=True, capture_output=True, text=True,
                         timeout=120)
    shutil.rmtree(data, ignore_errors=True)
    browser = cdp.Browser()
    try:
        page = browser.page()
        # The desktop picture's own size: no scaling on either side, and a software
        # GPU draws it several times faster than a phone's.
        page.phone(540, 960, 1)
        page.open(ctx.server.url(f"index.html?seed=1&fixed-clock&bot&frames={frames}"))
        t0 = time.time()
        s = page.wait(lambda s: s.get("started") and not s["running"], f"{frames} fixed frames", 240, poll=0.5)
        assert s["frames"] == frames and s["scene"] == 1 and s["balls"] > 0, s
        ctx.metrics["fixed_frames_per_second"] = round(frames / (time.time() - t0), 1)
        time.sleep(0.3)
        shot = ctx.shot(page, "field-frame%d" % frames)
        share, colours = compare_pictures(shot, s["picture"], s["dpr"], desk, ctx.work)
        ctx.metrics["picture_close_share"] = round(share, 4)
        assert colours > 50, f"the page's picture looks blank ({colours} colours)"
        assert share >= 0.85, f"only {share:.1%} of the pixels are close to the desktop's frame"
        assert not page.errors(), page.errors()[:10]
        # The same Box2D build on both sides, as each says in its log.
        desktop_box2d, page_box2d = box2d_line(run.stderr.splitlines()), box2d_line(t for _, t in page.console)
        assert desktop_box2d and desktop_box2d == page_box2d, (desktop_box2d, page_box2d)
        ctx.metrics["box2d"] = page_box2d.rsplit(" ", 1)[-1]
        page.close()
    finally:
        browser.close()


def box2d_line(lines):
    """The "[Physics2D] Box2D X.Y.Z" line of a log, without what precedes it."""
    for line in lines:
        if "[Physics2D] Box2D " in line:
            return line[line.index("[Physics2D] Box2D "):].strip()
    return None


def case_http(ctx):
    """The browser's fetch behind Http, awaited from sequences, same limits as libcurl's."""
    import socket
    with socket.socket() as sock:  # a loopback port where nothing listens
        sock.bind(("127.0.0.1", 0))
        refused = f"http://127.0.0.1:{sock.getsockname()[1]}"
    server = cdp.PageServer(ctx.probe_dir, probe=True)
    browser = cdp.Browser()
    try:
        page = browser.page()
        base = server.url("").rstrip("/")
        page.open(f"{base}/index.html?base={base}&refused={refused}")
        deadline = time.time() + 60
        while time.time() < deadline and not any(t == "[probe] done" for _, t in page.console):
            page.eval("1")
            time.sleep(0.2)
        lines = {}
        for _, t in page.console:
            if t.startswith("[probe] {"):
                row = json.loads(t[len("[probe] "):])
                lines[row["case"]] = row
        assert "[probe] pending 0" in [t for _, t in page.console], page.console[-5:]
        c = lines
        assert c["get"]["succeeded"] and c["get"]["status"] == 200 and c["get"]["body"] == "hello" and c["get"]["frames"] >= 1, c["get"]
        assert c["missing"]["status"] == 404 and c["missing"]["error"] == "" and c["missing"]["body"] == "nothing here", c["missing"]
        assert c["form"]["body"] == "application/x-www-form-urlencoded\nb=2%20%26%203&a=%C3%BC", c["form"]
        mp = c["multipart"]["body"]
        assert mp.startswith("multipart/form-data; boundary=") and 'name="channel"\r\n\r\nc1\r\n' in mp \
            and 'filename="shot.png"' in mp and "Content-Type: image/png" in mp, mp
        assert c["raw"]["body"] == 'application/json\n{"x":1}', c["raw"]
        assert not c["too_big"]["succeeded"] and c["too_big"]["error"] == "reply larger than the allowed size", c["too_big"]
        assert c["slow"]["timedOut"] and c["slow"]["status"] == 0 and "timed out" in c["slow"]["error"], c["slow"]
        assert not c["refused"]["succeeded"] and c["refused"]["status"] == 0 and c["refused"]["error"] \
            and not c["refused"]["timedOut"], c["refused"]
        assert c["scheme"]["error"].startswith("unsupported protocol"), c["scheme"]
        assert c["aborted"]["error"] == "aborted", c["aborted"]
        page.close()
    finally:
        browser.close()
        server.close()


def error_page(ctx, setup, expect, folder=None):
    browser = cdp.Browser()
    server = cdp.PageServer(folder) if folder else ctx.server
    try:
        page = browser.page()
        page.phone(*PHONE)
        if setup:
            page.before_load(setup)
        page.open(server.url("index.html"))
        deadline = time.time() + 60
        while time.time() < deadline:
            shown = page.eval("(() => { const e = document.getElementById('error');"
                              " return !!e && getComputedStyle(e).display !== 'none' &&"
                              " document.getElementById('error-title').textContent + ' | ' +"
                              " document.getElementById('error-text').textContent; })()")
            if shown:
                break
            time.sleep(0.2)
        assert shown and expect in shown, f"expected '{expect}' on the page, got {shown!r}"
        page.close()
        return shown
    finally:
        if folder:
            server.close()
        browser.close()


def case_no_webgl(ctx):
    error_page(ctx, "HTMLCanvasElement.prototype.getContext = function () { return null; };", "WebGL is not available")


def case_missing_file(ctx):
    folder = tempfile.mkdtemp(prefix="kestrune-partial-")
    for name in os.listdir(ctx.page_dir):
        if name != "kestrune.data":
            os.symlink(os.path.join(ctx.page_dir, name), os.path.join(folder, name))
    try:
        error_page(ctx, None, "kestrune.data is not on the server", folder)
    finally:
        shutil.rmtree(folder, ignore_errors=True)


def case_out_of_memory(ctx):
    # What a phone short of memory does: it cannot reserve the program's memory.
    error_page(ctx, "WebAssembly.instantiate = function () { return Promise.reject(new RangeError("
               "'WebAssembly.instantiate(): Out of memory: Cannot allocate Wasm memory for new instance')); };",
               "Out of memory")


# ---------------------------------------------------------------------------


class Context:
    pass


def all_cases():
    return [("play", case_play), ("picture", case_picture), ("http", case_http), ("no_webgl", case_no_webgl),
            ("missing_file", case_missing_file), ("out_of_memory", case_out_of_memory)] + phone_cases.CASES


# About how long each case takes alone (seconds, warm, a quiet machine): the pool starts
# the longest first, so that the one that plays two whole games ends the run rather than
# waiting behind the others. A case missing here starts last.
EXPECTED_SECONDS = {"play": 160, "offline": 70, "load": 21, "picture": 16, "quota": 13, "storage": 8,
                    "context_loss": 8, "weight": 7, "quit": 6, "touch_audio": 4, "landscape": 4, "http": 2}

# A case that did not end in this time is stopped, with its browser, and fails.
CASE_TIMEOUT = 900


def default_jobs():
    """Cases at once: each keeps a software-rendering browser busy, so half the cores
    this process may use, at most 4 (beyond that the longest case alone sets the time);
    1 on two cores, which runs them one after another as in one browser."""
    cores = len(os.sched_getaffinity(0))
    return max(1, min(4, cores // 2))


def run_in_process(a, cases):
    """Runs the cases one after another in this process; returns (passed, failed, metrics)."""
    ctx = Context()
    ctx.page_dir = os.path.abspath(a.page)
    ctx.desktop = os.path.abspath(a.desktop)
    ctx.probe_dir = os.path.abspath(a.probe)
    ctx.work = tempfile.mkdtemp(prefix="kestrune-webtest-")
    shots = a.shots or ctx.work
    os.makedirs(shots, exist_ok=True)
    ctx.metrics = {}
    ctx.build = phone_cases.build_of(ctx.page_dir) if os.path.exists(os.path.join(ctx.page_dir, "sw.js")) else None

    def shot(page, name):
        return page.screenshot(os.path.join(shots, name + ".png"))
    ctx.shot = shot

    ctx.server = cdp.PageServer(ctx.page_dir)
    ctx.browser = cdp.Browser()
    passed = failed = 0
    try:
        for name, fn in cases:
            t0 = time.time()
            try:
                fn(ctx)
                passed += 1
                print(f"PASS web.{name} ({time.time() - t0:.1f}s)", flush=True)
            except Exception:
                failed += 1
                print(f"FAIL web.{name} ({time.time() - t0:.1f}s)", flush=True)
                traceback.print_exc()
    finally:
        ctx.browser.close()
        ctx.server.close()
        if not a.shots:
            shutil.rmtree(ctx.work, ignore_errors=True)
    return passed, failed, ctx.metrics


def run_pool(a, cases, jobs):
    """Each case in a process of its own (its own browser, profile, DevTools port and page
    server), jobs at once, the longest first. Prints a case's line when it ends, and its
    whole output when it failed; returns (passed, failed, metrics)."""
    import concurrent.futures
    import signal
    order = sorted(cases, key=lambda c: -EXPECTED_SECONDS.get(c[0], 0))
    work = tempfile.mkdtemp(prefix="kestrune-webpool-")
    base = [sys.executable, os.path.abspath(__file__), "--jobs", "1", "--page", a.page, "--desktop", a.desktop,
            "--probe", a.probe] + (["--shots", a.shots] if a.shots else [])

    def one(name):
        metrics = os.path.join(work, name + ".json")
        t0 = time.time()
        # A session of its own, so that a case that hangs is stopped with its browser.
        proc = subprocess.Popen(base + ["--only", name, "--metrics", metrics], stdout=subprocess.PIPE,
                                stderr=subprocess.STDOUT, text=True, start_new_session=True)
        try:
            out, _ = proc.communicate(timeout=CASE_TIMEOUT)
        except subprocess.TimeoutExpired:
            os.killpg(proc.pid, signal.SIGKILL)
            out, _ = proc.communicate()
            out += f"\nstopped after {CASE_TIMEOUT} s\n"
        got = {}
        if os.path.exists(metrics):
            with open(metrics) as f:
                got = json.load(f)
        ok = proc.returncode == 0 and f"PASS web.{name} " in out
        return name, ok, time.time() - t0, out, got

    passed = failed = 0
    metrics = {}
    try:
        with concurrent.futures.ThreadPoolExecutor(jobs) as pool:
            for future in concurrent.futures.as_completed([pool.submit(one, name) for name, _ in order]):
                name, ok, seconds, out, got = future.result()
                metrics.update(got)
                if ok:
                    passed += 1
                    print(f"PASS web.{name} ({seconds:.1f}s)", flush=True)
                else:
                    failed += 1
                    print(f"FAIL web.{name} ({seconds:.1f}s); its output:", flush=True)
                    print("".join("    " + line for line in out.splitlines(True)), flush=True)
    finally:
        shutil.rmtree(work, ignore_errors=True)
    return passed, failed, metrics


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--page", default="build/web")
    ap.add_argument("--desktop", default="build/default/kestrune")
    ap.add_argument("--probe", default="build/web-cmake/probe", help="the HTTP probe page")
    ap.add_argument("--shots", default=None, help="keep the phone-sized screenshots here")
    ap.add_argument("--only", default=None, help="comma-separated case names")
    ap.add_argument("--jobs", type=int, default=None,
                    help="cases at once, each in its own browser (default: half the cores, at most 4);"
                         " 1 runs them one after another in this process")
    ap.add_argument("--metrics", default=None, help="write the start-up times and picture match here (JSON)")
    a = ap.parse_args()

    cases = all_cases()
    if a.only:
        keep = a.only.split(",")
        unknown = sorted(set(keep) - {name for name, _ in cases})
        if unknown:
            ap.error("no such case: " + ", ".join(unknown))
        cases = [c for c in cases if c[0] in keep]
    jobs = min(a.jobs or default_jobs(), len(cases))
    t0 = time.time()
    if jobs <= 1:
        passed, failed, metrics = run_in_process(a, cases)
    else:
        print(f"{len(cases)} cases, {jobs} at once", flush=True)
        passed, failed, metrics = run_pool(a, cases, jobs)
    if a.metrics:
        with open(a.metrics, "w") as f:
            json.dump(metrics, f, indent=2)
    print(json.dumps(metrics))
    if jobs > 1:
        print(f"all cases in {time.time() - t0:.1f}s")
    print(f"{passed} passed, {failed} failed")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
