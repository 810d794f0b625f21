"""What a phone does to the page, each in its own fresh browser: sound on the first
touch under the real audio policy, a lost WebGL context, storage that is missing,
refused or full, QUIT GAME, a second visit with no network and a new build over
an old one, a phone held sideways, and the page's weight and load times on
emulated phone networks (browser_test.py runs these cases).
"""
import gzip
import os
import re
import shutil
import subprocess
import tempfile
import time
import urllib.request

import cdp

PHONE = (412, 915, 2.625)

# Everything the page's output reaches also feeds an analyser, so the test hears it.
LISTEN = """(() => {
  const connect = AudioNode.prototype.connect;
  window.__analysers = [];
  AudioNode.prototype.connect = function (target, ...rest) {
    const r = connect.call(this, target, ...rest);
    if (target instanceof AudioDestinationNode) {
      const ctx = this.context;
      if (!ctx.__analyser) { ctx.__analyser = ctx.createAnalyser(); ctx.__analyser.fftSize = 2048;
                             window.__analysers.push(ctx.__analyser); }
      connect.call(this, ctx.__analyser);
    }
    return r;
  };
  window.__peak = () => { let peak = 0;
    for (const a of window.__analysers) { const d = new Float32Array(a.fftSize); a.getFloatTimeDomainData(d);
      for (const v of d) peak = Math.max(peak, Math.abs(v)); }
    return peak; };
})()"""

AUDIO_STATE = "(window.Module && Module.SDL2 && Module.SDL2.audioContext) ? Module.SDL2.audioContext.state : 'none'"


def center(point):
    assert point, "control not on screen"
    return (float(point[0]), float(point[1]))


class Phone:
    """A fresh browser with one phone-sized page; closed with the with-block."""

    def __init__(self, ctx, server=None, size=PHONE, setup=None, profile=None):
        self.browser = cdp.Browser(profile=profile)
        self.page = self.browser.page()
        self.page.phone(*size)
        if setup:
            self.page.before_load(setup)
        self.server = server or ctx.server

    def __enter__(self):
        return self.page

    def __exit__(self, *exc):
        self.page.close()
        self.browser.close()


def start_screen(page, url=None, timeout=120):
    """Opens url (or waits on the page as it is) until the start screen shows: the game
    scene's first frame drawn (it is built while the loading scene still shows)."""
    if url:
        page.open(url)
    return page.wait(lambda s: s.get("scene") == 1 and s["targets"].get("start")
                     and "game-first-frame" in page.events(), "the start screen", timeout)


def notices(page):
    return page.eval("window.kestrune.notices") or []


def shown_notice(page):
    return page.eval("(() => { const n = document.getElementById('notice');"
                     " return getComputedStyle(n).display !== 'none' ? n.textContent : ''; })()")


def picture_colours(ctx, page, s, name):
    """Screenshot of the case, and how many colours its game picture has (a black or
    frozen-blank canvas has a handful)."""
    shot = ctx.shot(page, name)
    box, dpr = s["picture"], s["dpr"]
    crop = f"{round(box['w'] * dpr)}x{round(box['h'] * dpr)}+{round(box['x'] * dpr)}+{round(box['y'] * dpr)}"
    rgb = subprocess.run(["convert", shot, "-crop", crop, "+repage", "-resize", "135x240!", "-depth", "8", "rgb:-"],
                         check=True, capture_output=True).stdout
    return len({rgb[i:i + 3] for i in range(0, len(rgb), 3)})


# ---------------------------------------------------------------------------


def build_of(page_dir):
    with open(os.path.join(page_dir, "sw.js")) as f:
        return re.search(r'VERSION = "([0-9a-f]+)"', f.read()).group(1)


def case_touch_audio(ctx):
    """No sound before a gesture (the real policy), sound after the first tap's end."""
    with Phone(ctx, setup=LISTEN) as page:
        s = start_screen(page, ctx.server.url("index.html?seed=4"))
        time.sleep(0.5)
        assert page.eval(AUDIO_STATE) == "suspended", page.eval(AUDIO_STATE)
        assert page.eval("window.__peak()") == 0
        page.tap(center(s["targets"]["start"]))
        deadline = time.time() + 10
        while time.time() < deadline and page.eval(AUDIO_STATE) != "running":
            time.sleep(0.1)
        assert page.eval(AUDIO_STATE) == "running", "the audio context did not start after a tap"
        peak = 0
        deadline = time.time() + 10
        while time.time() < deadline and peak < 0.01:
            peak = max(peak, page.eval("window.__peak()"))
            time.sleep(0.05)
        ctx.metrics["audio_peak_after_tap"] = round(peak, 4)
        assert peak >= 0.01, f"the output stays silent after the tap (peak {peak})"
        ctx.shot(page, "touch-audio")
        assert page.state()["isGameStart"]


def case_context_loss(ctx):
    """A lost WebGL context pauses the game with its state; restored, it draws and plays on."""
    with Phone(ctx) as page:
        s = start_screen(page, ctx.server.url("index.html?seed=5"))
        page.tap(center(s["targets"]["start"]))
        s = page.wait(lambda s: s["isGameStart"] and s["targets"].get("gaugeHigh"), "play", 20)
        page.touch("touchStart", {0: center(s["targets"]["gaugeHigh"])})
        page.wait(lambda s: s["balls"] >= 2, "balls in play", 30)
        page.touch("touchEnd", {})
        page.eval("window.__lose = (document.getElementById('canvas').getContext('webgl2') ||"
                  " document.getElementById('canvas').getContext('webgl')).getExtension('WEBGL_lose_context');"
                  " window.__lose.loseContext(); 1")
        lost = page.wait(lambda s: s["paused"], "the pause when the context is lost", 10)
        time.sleep(1.0)
        still = page.state()
        for key in ("point", "curBall", "stage", "isGameStart"):
            assert still[key] == lost[key], (key, lost, still)
        page.eval("window.__lose.restoreContext(); 1")
        s = page.wait(lambda s: not s["paused"], "play to go on after the context came back", 20)
        frames = s["frames"]
        s = page.wait(lambda s: s["frames"] > frames + 30, "frames after the restore", 20)
        time.sleep(0.3)
        colours = picture_colours(ctx, page, page.state(), "context-restored")
        assert colours > 50, f"the picture after the restore looks blank ({colours} colours)"
        # The canvas's touch handlers survived the rebuild.
        s = page.wait(lambda s: s["targets"].get("gaugeHigh"), "the gauge", 10)
        page.touch("touchStart", {0: center(s["targets"]["gaugeHigh"])})
        page.wait(lambda s: s["launcherTouched"], "a touch after the restore", 10)
        page.touch("touchEnd", {})
        ev = page.events()
        assert "context-lost" in ev and "context-restored" in ev, ev
        assert not page.errors(), page.errors()[:10]


def case_storage(ctx):
    """No IndexedDB, or one that refuses: the game plays from memory and says so once."""
    table = [
        ("no-indexeddb", "Object.defineProperty(window, 'indexedDB', {get() { return undefined; }, configurable: true});",
         "will not be kept", True),
        ("indexeddb-refused", "IDBFactory.prototype.open = function () {"
         " throw new DOMException('The user denied permission to access the database.', 'SecurityError'); };",
         "could not be read", False),
    ]
    for name, setup, words, memory_only in table:
        with Phone(ctx, setup=setup) as page:
            s = start_screen(page, ctx.server.url("index.html?seed=6"))
            assert s["storageMemoryOnly"] == memory_only, (name, s)
            said = notices(page)
            assert len(said) == 1 and words in said[0], (name, said)
            assert words in shown_notice(page), name
            ctx.shot(page, "storage-" + name)
            page.tap(center(s["targets"]["start"]))
            page.wait(lambda s: s["isGameStart"], f"play without stored data ({name})", 10)
            # A pause writes back; with nowhere to write, the game goes on and says nothing more.
            page.eval("Module._kestrune_web_page_hide()")
            time.sleep(1.0)
            assert len(notices(page)) <= 2, notices(page)
            assert not [e for e in page.errors() if "stopped" in e], page.errors()


def case_quota(ctx):
    """Over quota the write-backs fail: the game goes on, the player is told, and once
    there is room the next try saves."""
    with Phone(ctx) as page:
        origin = ctx.server.url("").rstrip("/")
        page.call("Storage.overrideQuotaForOrigin", {"origin": origin, "quotaSize": 1})
        s = start_screen(page, ctx.server.url("index.html?seed=7"))
        page.tap(center(s["targets"]["start"]))
        page.wait(lambda s: s["isGameStart"], "play", 10)
        page.eval("Module._kestrune_web_page_hide()")  # a write-back now
        s = page.wait(lambda s: s["syncsFailed"] >= 1, "a failed write-back", 30)
        assert s["syncPending"], s  # kept to be written again
        page.wait(lambda s: any("could not be saved" in n for n in notices(page)) or None, "the notice", 5)
        ctx.shot(page, "quota-full")
        frames = s["frames"]
        page.wait(lambda s: s["frames"] > frames + 30, "frames after the failure", 10)
        page.call("Storage.overrideQuotaForOrigin", {"origin": origin})
        s = page.wait(lambda s: not s["syncPending"], "the retry to save", 90, poll=0.5)
        said = notices(page)
        assert sum("could not be saved" in n for n in said) == 1, said
        assert said[-1].startswith("Your progress is saved again"), said


def case_quit(ctx):
    """The pause panel on a phone: no key hints; QUIT GAME ends on a card, not a still picture."""
    with Phone(ctx) as page:
        s = start_screen(page, ctx.server.url("index.html?seed=8"))
        assert not s["keyHints"], "key hints on a touch screen"
        page.tap(center(s["targets"]["start"]))
        s = page.wait(lambda s: s["isGameStart"] and s["targets"].get("PauseButton"), "play", 10)
        page.tap(center(s["targets"]["PauseButton"]))
        s = page.wait(lambda s: s["paused"] and s["targets"].get("QuitButton"), "the pause panel", 10)
        ctx.shot(page, "pause-panel")
        page.tap(center(s["targets"]["QuitButton"]))
        page.wait(lambda s: not s["running"], "the game to stop", 10)
        card = page.eval("getComputedStyle(document.getElementById('quit')).display")
        assert card == "flex", card
        assert page.eval("getComputedStyle(document.getElementById('canvas')).visibility") == "hidden"
        ctx.shot(page, "quit")
        # Play again starts the game anew, with the progress kept.
        page.eval("document.querySelector('#quit button').click()")
        start = start_screen(page, timeout=60)
        assert start["running"]


def live_folder(ctx, work):
    """A served folder whose build can be swapped: build A now, build B (another
    version of the same files) later."""
    builds = {}
    for tag in ("A", "B"):
        folder = os.path.join(work, tag)
        shutil.copytree(ctx.page_dir, folder, symlinks=False)
        if tag == "B":
            for name in ("index.html", "sw.js"):
                path = os.path.join(folder, name)
                with open(path) as f:
                    text = f.read()
                with open(path, "w") as f:
                    f.write(text.replace(ctx.build, ctx.build + "b"))
                for suffix in (".gz", ".br"):
                    if os.path.exists(path + suffix):
                        os.remove(path + suffix)
            # A date of its own, later than any of build A's: the server answers "not
            # modified" to a date it gave before, and HTTP dates count whole seconds,
            # so a build written in the same second as this copy would look unchanged.
            newest = max(os.path.getmtime(os.path.join(folder, n)) for n in os.listdir(folder))
            for name in ("index.html", "sw.js"):
                os.utime(os.path.join(folder, name), (newest + 2, newest + 2))
        builds[tag] = folder
    live = os.path.join(work, "live")
    os.symlink(builds["A"], live)
    return live, builds


REGISTRATION = ("navigator.serviceWorker.getRegistration().then(r => r && {installing: !!r.installing,"
                " waiting: !!r.waiting, active: r.active && r.active.state})")


def settled(page, expression, tries=20):
    """page.eval, retried while a reload has the page between two documents."""
    for _ in range(tries - 1):
        try:
            return page.eval(expression)
        except RuntimeError:
            time.sleep(0.25)
    return page.eval(expression)


def swap(live, target):
    tmp = live + ".new"
    os.symlink(target, tmp)
    os.replace(tmp, live)


def case_offline(ctx):
    """A new build replaces the old one whole; then: go offline, reload, play."""
    work = tempfile.mkdtemp(prefix="kestrune-offline-")
    try:
        live, builds = live_folder(ctx, work)
        new = ctx.build + "b"
        server = cdp.PageServer(live)
        try:
            with Phone(ctx, server=server) as page:
                # Chromium holds its service-worker update checks back until its
                # start-up is over: once a page it shows has loaded and gone quiet, or
                # else after about a minute. The blank page it starts with goes quiet
                # in a second or two; the game's page, drawing every frame, never does.
                time.sleep(3)
                start_screen(page, server.url("index.html?seed=9"))
                page.eval("navigator.serviceWorker.ready.then(() => 1)")
                deadline = time.time() + 30
                while time.time() < deadline and not page.eval("caches.keys().then(k => k.length)"):
                    time.sleep(0.2)

                # A new build on the server: the next visit is still the old build,
                # whole, while the new one installs; it takes over at a visit that finds
                # it ready while loading. (The page asks for the check once it runs; a
                # browser still in its start-up runs it a minute or more later, hence the
                # long deadline.)
                swap(live, builds["B"])
                page.reload()
                start_screen(page, timeout=60)
                assert page.eval("window.kestrune.build") in (ctx.build, new)
                checked = time.time()
                deadline = time.time() + 180
                while time.time() < deadline and settled(page, "window.kestrune.build") != new:
                    reg = settled(page, REGISTRATION)
                    if reg and reg["waiting"]:
                        page.reload()
                        start_screen(page, timeout=60)  # the visit that lets the new build in
                    time.sleep(0.5)
                ctx.metrics["offline_new_build_s"] = round(time.time() - checked, 1)
                start_screen(page, timeout=60)
                assert page.eval("window.kestrune.build") == new, (page.events(), settled(page, REGISTRATION))
                keys = page.eval("caches.keys()")
                assert keys == ["kestrune-" + new], keys

                # No network at all: the second visit starts from the worker's copies.
                page.network(offline=True)
                page.reload()
                s = start_screen(page, timeout=60)
                page.tap(center(s["targets"]["start"]))
                page.wait(lambda s: s["isGameStart"], "play offline", 10)
                ctx.shot(page, "offline-reload")
                assert page.eval("window.kestrune.build") == new
        finally:
            server.close()
    finally:
        shutil.rmtree(work, ignore_errors=True)


def case_landscape(ctx):
    """Held sideways: a card asks to turn the phone, and the game waits under it."""
    with Phone(ctx) as page:
        s = start_screen(page, ctx.server.url("index.html?seed=10"))
        page.tap(center(s["targets"]["start"]))
        page.wait(lambda s: s["isGameStart"], "play", 10)
        page.phone(915, 412, 2.625)
        page.call("Emulation.setDeviceMetricsOverride", {"width": 915, "height": 412, "deviceScaleFactor": 2.625,
                                                         "mobile": True, "screenOrientation":
                                                         {"type": "landscapePrimary", "angle": 90}})
        s = page.wait(lambda s: s["paused"], "the pause under the card", 10)
        assert page.eval("getComputedStyle(document.getElementById('turn')).display") == "flex"
        time.sleep(0.5)
        ctx.shot(page, "landscape-card")
        page.call("Emulation.setDeviceMetricsOverride", {"width": 412, "height": 915, "deviceScaleFactor": 2.625,
                                                         "mobile": True, "screenOrientation":
                                                         {"type": "portraitPrimary", "angle": 0}})
        page.wait(lambda s: not s["paused"], "play again upright", 10)
        assert page.eval("getComputedStyle(document.getElementById('turn')).display") == "none"


# --- weight and load times ----------------------------------------------------

NETWORKS = {"4g": (9, 60), "slow-4g": (1.6, 150)}
BUDGET_BROTLI = 1_500_000


def page_sizes(page_dir):
    import brotli
    rows = {}
    for name in sorted(os.listdir(page_dir)):
        path = os.path.join(page_dir, name)
        if name.endswith((".gz", ".br")) or not os.path.isfile(path):
            continue
        with open(path, "rb") as f:
            raw = f.read()
        rows[name] = {"raw": len(raw), "gzip": len(gzip.compress(raw, 9)), "brotli": len(brotli.compress(raw, quality=11))}
    rows["total"] = {k: sum(v[k] for v in rows.values()) for k in ("raw", "gzip", "brotli")}
    return rows


def load_times(ctx, network):
    """Cold (a fresh profile) and warm (the same page opened again) start-up, from the
    navigation to the start screen's first frame, on an emulated network."""
    mbit, latency = NETWORKS[network]
    with Phone(ctx) as page:
        page.network(latency_ms=latency, mbit=mbit)
        out = {}
        for visit in ("cold", "warm"):
            page.open("about:blank")
            start_screen(page, ctx.server.url("index.html"), timeout=180)
            ev = page.events()
            out[visit] = {k: round(ev[k]) for k in ("downloaded", "loading-first-frame", "game-first-frame") if k in ev}
            if visit == "cold":  # the service worker's copy in place before the second visit
                page.eval("navigator.serviceWorker ? navigator.serviceWorker.getRegistration()"
                          ".then(r => r ? navigator.serviceWorker.ready.then(() => 1) : 0) : 0")
                time.sleep(1.0)
        return out


def case_weight(ctx):
    sizes = page_sizes(ctx.page_dir)
    ctx.metrics["sizes"] = sizes
    assert sizes["total"]["brotli"] < BUDGET_BROTLI, sizes["total"]
    # The server sends the precompressed copies.
    for name, encoding in (("kestrune.wasm", "br"), ("kestrune.data", "gzip")):
        req = urllib.request.Request(ctx.server.url(name), headers={"Accept-Encoding": encoding})
        with urllib.request.urlopen(req) as r:
            assert r.headers["Content-Encoding"] == encoding, (name, dict(r.headers))
            assert r.headers["Content-Type"] == ("application/wasm" if name.endswith(".wasm") else "application/octet-stream")
            assert r.version == 11


def case_load(ctx):
    """Start-up on emulated phone networks (figures only: never a timed assertion)."""
    ctx.metrics["load_ms"] = {net: load_times(ctx, net) for net in NETWORKS}


CASES = [("touch_audio", case_touch_audio), ("context_loss", case_context_loss), ("storage", case_storage),
         ("quota", case_quota), ("quit", case_quit), ("offline", case_offline), ("landscape", case_landscape),
         ("weight", case_weight), ("load", case_load)]
