#!/usr/bin/python3
"""The browser build's figures in one run: frame cost against the desktop's headless
frame, the download's size, start-up times, and phone-sized screenshots.

    /usr/bin/python3 bench/web_measure.py --page build/web --bench build/default/bench/bench_web_frame \
        [--runs 3] [--shots DIR] [--json FILE]

Frame cost in the page is the whole frame as the page runs it (simulation, drawing,
handing the picture to the browser) on the fixed clock in a phone's viewport
(412x915, device pixel ratio 2.625); the frame interval is the wall time between
animation frames, which includes the software GPU's own drawing in its process.
"""
import argparse
import gzip
import json
import os
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "web"))
import cdp  # noqa: E402

PHONE = (412, 915, 2.625)


def desktop_frames(bench):
    out = subprocess.run([bench, "--benchmark_format=json", "--benchmark_min_time=2"], check=True,
                         capture_output=True, text=True, env={**os.environ, "SDL_VIDEODRIVER": "dummy"}).stdout
    rows = {}
    for b in json.loads(out)["benchmarks"]:
        # BM_DesktopFrame/balls:100/draw:1, in ms
        parts = dict(p.split(":") for p in b["name"].split("/")[1:])
        rows[(int(parts["balls"]), int(parts["draw"]))] = b["real_time"]
    return rows


def page_frames(server, query, settle_frames, measure_frames):
    browser = cdp.Browser()
    try:
        page = browser.page()
        page.phone(*PHONE)
        page.open(server.url("index.html?" + query))
        s = page.wait(lambda s: s.get("scene") == 1, "the game scene", 120)
        start = s["frames"]
        page.wait(lambda s: s["frames"] >= start + settle_frames, "settling", 300, poll=0.2)
        page.eval("Module._kestrune_web_reset_stats()")
        s0 = page.state()
        t0 = time.time()
        s = page.wait(lambda s: s["frames"] >= s0["frames"] + measure_frames, "measured frames", 300, poll=0.2)
        wall = time.time() - t0
        st = s["frameStats"]
        return {"frame_ms_mean": st["meanMs"], "frame_ms_median": st["medianMs"], "frame_ms_p90": st["p90Ms"],
                "interval_ms": 1000.0 * wall / max(1, s["frames"] - s0["frames"]), "balls": s["balls"]}
    finally:
        browser.close()


def startup(server, runs):
    cold, warm = [], []
    for _ in range(runs):
        browser = cdp.Browser()
        try:
            page = browser.page()
            page.phone(*PHONE)
            for bucket in (cold, warm):  # a fresh profile, then a reload in the same one
                page.open("about:blank")
                page.open(server.url("index.html"))
                page.wait(lambda s: s.get("scene") == 1, "the game scene", 120)
                time.sleep(0.2)
                ev = page.events()
                bucket.append({k: ev[k] for k in ("downloaded", "loading-first-frame", "game-first-frame") if k in ev})
        finally:
            browser.close()

    def median(rows, key):
        v = sorted(r[key] for r in rows if key in r)
        return v[len(v) // 2] if v else None
    keys = ("downloaded", "loading-first-frame", "game-first-frame")
    return {"cold": {k: median(cold, k) for k in keys}, "warm": {k: median(warm, k) for k in keys}, "runs": runs}


def sizes(page_dir):
    out = {}
    for name in ("kestrune.wasm", "kestrune.js", "kestrune.data", "index.html"):
        raw = open(os.path.join(page_dir, name), "rb").read()
        out[name] = {"raw": len(raw), "gzip": len(gzip.compress(raw, 9))}
    out["total"] = {k: sum(v[k] for v in out.values()) for k in ("raw", "gzip")}
    return out


def screenshots(server, folder):
    """Loading scene, start screen, play and game over at the phone's size, seeded bot play."""
    os.makedirs(folder, exist_ok=True)
    browser = cdp.Browser()
    try:
        page = browser.page()
        page.phone(*PHONE)
        # Nobody taps in the first visit, so the start screen stays up.
        page.open(server.url("index.html?seed=1"))
        page.wait(lambda s: s.get("scene") == 0 and s["frames"] >= 20, "the loading scene", 60)
        page.screenshot(os.path.join(folder, "web-loading.png"))
        page.wait(lambda s: s.get("scene") == 1 and s["targets"].get("start"), "the start screen", 60)
        time.sleep(0.5)
        page.screenshot(os.path.join(folder, "web-start.png"))
        page.open(server.url("index.html?seed=1&bot&bot-continue=no"))
        page.wait(lambda s: s.get("isGameStart") and s["balls"] >= 4, "play", 120)
        page.screenshot(os.path.join(folder, "web-play.png"))
        page.wait(lambda s: s.get("gameOver") and s["finalPanel"] and not s["adShowing"], "game over", 400, poll=0.5)
        time.sleep(0.5)
        page.screenshot(os.path.join(folder, "web-gameover.png"))
    finally:
        browser.close()


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--page", default="build/web")
    ap.add_argument("--bench", default="build/default/bench/bench_web_frame")
    ap.add_argument("--runs", type=int, default=3)
    ap.add_argument("--shots", default=None)
    ap.add_argument("--json", default=None)
    a = ap.parse_args()

    server = cdp.PageServer(os.path.abspath(a.page))
    try:
        result = {"sizes": sizes(a.page)}
        desk = desktop_frames(a.bench)
        web_start = page_frames(server, "seed=1&fixed-clock", 120, 300)
        web_balls = page_frames(server, "seed=1&fixed-clock&bench-balls=100", 600, 300)
        result["frames"] = {
            "start_screen": {"web": web_start, "desktop_headless_ms": desk[(0, 0)], "desktop_headless_drawn_ms": desk[(0, 1)],
                             "ratio_vs_headless": web_start["frame_ms_mean"] / desk[(0, 0)],
                             "ratio_vs_headless_drawn": web_start["frame_ms_mean"] / desk[(0, 1)]},
            "balls_100": {"web": web_balls, "desktop_headless_ms": desk[(100, 0)], "desktop_headless_drawn_ms": desk[(100, 1)],
                          "ratio_vs_headless": web_balls["frame_ms_mean"] / desk[(100, 0)],
                          "ratio_vs_headless_drawn": web_balls["frame_ms_mean"] / desk[(100, 1)]},
        }
        result["startup_ms"] = startup(server, a.runs)
        if a.shots:
            screenshots(server, a.shots)
    finally:
        server.close()
    text = json.dumps(result, indent=2)
    print(text)
    if a.json:
        with open(a.json, "w") as f:
            f.write(text + "\n")


if __name__ == "__main__":
    main()
