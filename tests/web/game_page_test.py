#!/usr/bin/python3
"""Any game's browser page in a real (headless) Chromium, as a phone: the page
starts, runs the options of its address through the game's command line, plays
the given frames on the fixed clock, and ends with the counters the game's
headless run gives for the same options, without an error line on the console.

    /usr/bin/python3 tests/web/game_page_test.py --page DIR --desktop BINARY --query 'seed=3&autoplay' \
        --frames 600 --keys score,best,waves [--shot FILE]

The desktop binary runs `--headless --frames N` with the same options; the keys
named must be equal in both, and the first of them above 0.
"""
import argparse
import json
import os
import subprocess
import sys
import tempfile
import time
import urllib.parse

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import cdp  # noqa: E402


def desktop_summary(binary, query, frames):
    args = [binary, "--headless", "--frames", str(frames)]
    for key, value in urllib.parse.parse_qsl(query, keep_blank_values=True):
        args.append("--" + key)
        if value:
            args.append(value)
    with tempfile.TemporaryDirectory() as data:
        env = dict(os.environ, SDL_VIDEODRIVER="dummy", SDL_AUDIODRIVER="dummy")
        out = subprocess.run(args + ["--data-dir", data], capture_output=True, text=True, env=env, timeout=300,
                             check=True)
    return json.loads(out.stdout.strip().splitlines()[-1])


def wait_for_run_end(page, stall=90, limit=1500):
    """Waits for the page's run to end. The run counts fixed frames, so a loaded machine
    (pages and browsers side by side on two cores) only makes it slower: it fails when
    the frame count stands still for `stall` seconds, or after `limit` in all."""
    started = time.time()
    moved, frames, last = started, -1, None
    while True:
        try:
            last = page.state()
        except RuntimeError:
            last = None
        now = time.time()
        if last and last.get("started") and not last.get("running"):
            return last
        if last and last.get("frames", -1) > frames:
            frames, moved = last["frames"], now
        if now - moved > stall or now - started > limit:
            why = f"no new frame for {stall}s" if now - moved > stall else f"over {limit}s"
            raise AssertionError(f"the page's run did not end ({why}); last state: {json.dumps(last)[:1500]}")
        time.sleep(0.2)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--page", required=True)
    ap.add_argument("--desktop", required=True)
    ap.add_argument("--query", default="seed=1")
    ap.add_argument("--frames", type=int, default=600)
    ap.add_argument("--keys", required=True, help="comma-separated counters of the game's state")
    ap.add_argument("--shot", default=None)
    a = ap.parse_args()
    keys = a.keys.split(",")

    want = desktop_summary(os.path.abspath(a.desktop), a.query, a.frames)
    server = cdp.PageServer(os.path.abspath(a.page))
    browser = cdp.Browser()
    try:
        page = browser.page()
        page.phone(412, 915, 2.625)
        page.open(server.url(f"index.html?{a.query}&fixed-clock&frames={a.frames}"))
        s = wait_for_run_end(page)
        if a.shot:
            page.screenshot(a.shot)
        assert "stopped" in page.events(), page.events()
        got = {k: s.get(k) for k in keys}
        assert s["frames"] == a.frames, s
        assert got == {k: want.get(k) for k in keys}, f"page {got} against desktop {want}"
        assert got[keys[0]] > 0, got
        assert not page.errors(), page.errors()
        print(f"PASS game page {a.page}: {got}")
        return 0
    except Exception as e:
        print(f"FAIL game page {a.page}: {e}")
        return 1
    finally:
        browser.close()
        server.close()


if __name__ == "__main__":
    sys.exit(main())
