"""A small DevTools-protocol driver for the system Chromium: a loopback page server,
a headless browser with software WebGL, and a page session with touch input.

Only loopback addresses are used. Everything started here is stopped by close().
"""
import base64
import functools
import http.server
import json
import os
import shutil
import subprocess
import tempfile
import threading
import time
import urllib.request

import websocket  # Debian's python3-websocket

CHROMIUM = os.environ.get("KESTRUNE_CHROMIUM", "/usr/bin/chromium")


def _serve_module():
    import importlib.util
    here = os.path.dirname(os.path.abspath(__file__))
    spec = importlib.util.spec_from_file_location("serve", os.path.join(here, "..", "..", "web", "serve.py"))
    serve = importlib.util.module_from_spec(spec)
    spec.loader.exec_module(serve)
    return serve


def _probe_handler(base):
    """Endpoints for the HTTP probe page under /probe/: hello, missing (404), echo (the
    request's content type and body back), big (1000 bytes), slow (3 s)."""

    class Probe(base):
        def _reply(self, status, body, ctype="text/plain"):
            self.send_response(status)
            self.send_header("Content-Type", ctype)
            self.send_header("Content-Length", str(len(body)))
            self.end_headers()
            self.wfile.write(body)

        def do_GET(self):
            if self.path == "/probe/hello":
                return self._reply(200, b"hello")
            if self.path == "/probe/missing":
                return self._reply(404, b"nothing here")
            if self.path == "/probe/big":
                return self._reply(200, b"x" * 1000)
            if self.path == "/probe/slow":
                time.sleep(3)
                try:
                    return self._reply(200, b"late")
                except OSError:
                    return None
            return super().do_GET()

        def do_POST(self):
            if self.path != "/probe/echo":
                return self._reply(404, b"")
            body = self.rfile.read(int(self.headers.get("Content-Length", 0)))
            return self._reply(200, (self.headers.get("Content-Type", "") + "\n").encode() + body,
                               "application/octet-stream")
    return Probe


class PageServer:
    """Serves a folder on 127.0.0.1 with the page's MIME types (web/serve.py's handler);
    with probe=True also the HTTP probe's endpoints."""

    def __init__(self, directory, probe=False):
        serve = _serve_module()
        handler_class = _probe_handler(serve.Handler) if probe else serve.Handler
        handler = functools.partial(handler_class, directory=directory)
        self.httpd = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
        self.httpd.quiet = True
        self.port = self.httpd.server_address[1]
        self.thread = threading.Thread(target=self.httpd.serve_forever, daemon=True)
        self.thread.start()

    def url(self, path=""):
        return f"http://127.0.0.1:{self.port}/{path}"

    def close(self):
        self.httpd.shutdown()
        self.httpd.server_close()


class Browser:
    """Headless Chromium, WebGL through SwiftShader, its own fresh profile folder."""

    def __init__(self, extra_flags=(), profile=None):
        self.profile = profile or tempfile.mkdtemp(prefix="kestrune-chromium-")
        self.own_profile = profile is None
        flags = [
            CHROMIUM, "--headless=new", "--use-gl=swiftshader", "--enable-unsafe-swiftshader",
            "--remote-debugging-address=127.0.0.1", "--remote-debugging-port=0", "--remote-allow-origins=*",
            f"--user-data-dir={self.profile}", "--no-first-run", "--no-default-browser-check",
            "--disable-background-networking", "--disable-component-update", "--disable-sync",
            # The browser's real audio policy and a real output: sound must start on a
            # player's gesture, as on a phone.
            "--disable-extensions",
            # A page in a headless window is never "in the background": frames keep coming.
            "--disable-background-timer-throttling", "--disable-renderer-backgrounding",
            "--disable-backgrounding-occluded-windows", "--window-size=412,915",
        ]
        if os.geteuid() == 0:
            flags.append("--no-sandbox")  # Chromium's sandbox refuses to run as root
        flags += list(extra_flags)
        flags.append("about:blank")
        port_file = os.path.join(self.profile, "DevToolsActivePort")
        if os.path.exists(port_file):  # a profile used before: the last browser's port
            os.remove(port_file)
        self.log = open(os.path.join(self.profile, "chromium.log"), "wb")
        self.proc = subprocess.Popen(flags, stdout=self.log, stderr=subprocess.STDOUT)
        deadline = time.time() + 30
        while not os.path.exists(port_file) or os.path.getsize(port_file) == 0:
            if time.time() > deadline or self.proc.poll() is not None:
                raise RuntimeError("Chromium did not start; see " + self.log.name)
            time.sleep(0.05)
        self.port = int(open(port_file).read().split()[0])

    def page(self):
        deadline = time.time() + 20
        while True:
            with urllib.request.urlopen(f"http://127.0.0.1:{self.port}/json/list", timeout=5) as r:
                pages = [t for t in json.load(r) if t.get("type") == "page"]
            if pages:
                return Page(pages[0]["webSocketDebuggerUrl"])
            if time.time() > deadline:
                raise RuntimeError("Chromium has no page")
            time.sleep(0.1)

    def close(self):
        if self.proc.poll() is None:
            self.proc.terminate()
            try:
                self.proc.wait(10)
            except subprocess.TimeoutExpired:
                self.proc.kill()
                self.proc.wait()
        self.log.close()
        if self.own_profile:
            shutil.rmtree(self.profile, ignore_errors=True)


class Page:
    """One page over the DevTools protocol: console lines are collected as they come."""

    def __init__(self, ws_url):
        self.ws = websocket.create_connection(ws_url, timeout=60, suppress_origin=True)
        self.next_id = 0
        self.console = []   # (level, text)
        self.exceptions = []
        self.call("Runtime.enable")
        self.call("Log.enable")
        self.call("Page.enable")

    def _handle(self, msg):
        method = msg.get("method")
        p = msg.get("params", {})
        if method == "Runtime.consoleAPICalled":
            text = " ".join(str(a.get("value", a.get("description", ""))) for a in p.get("args", []))
            self.console.append((p.get("type"), text))
        elif method == "Runtime.exceptionThrown":
            d = p.get("exceptionDetails", {})
            self.exceptions.append(d.get("exception", {}).get("description") or d.get("text"))
        elif method == "Log.entryAdded":
            e = p.get("entry", {})
            self.console.append((e.get("level"), e.get("text")))

    def call(self, method, params=None, timeout=60):
        self.next_id += 1
        my = self.next_id
        self.ws.send(json.dumps({"id": my, "method": method, "params": params or {}}))
        deadline = time.time() + timeout
        while True:
            self.ws.settimeout(max(0.1, deadline - time.time()))
            msg = json.loads(self.ws.recv())
            if msg.get("id") == my:
                if "error" in msg:
                    raise RuntimeError(f"{method}: {msg['error']}")
                return msg.get("result", {})
            self._handle(msg)
            if time.time() > deadline:
                raise TimeoutError(method)

    def eval(self, expression, timeout=60):
        r = self.call("Runtime.evaluate", {"expression": expression, "returnByValue": True, "awaitPromise": True},
                      timeout)
        if "exceptionDetails" in r:
            raise RuntimeError(f"page script failed: {expression}: {r['exceptionDetails'].get('text')}")
        return r.get("result", {}).get("value")

    def phone(self, width=412, height=915, scale=2.625):
        """A phone's screen: CSS size, device pixel ratio and touch."""
        self.call("Emulation.setDeviceMetricsOverride",
                  {"width": width, "height": height, "deviceScaleFactor": scale, "mobile": True})
        self.call("Emulation.setTouchEmulationEnabled", {"enabled": True, "maxTouchPoints": 5})

    def network(self, offline=False, latency_ms=0, mbit=0):
        """Chromium's network emulation: a phone network (mbit down, latency_ms round
        trip) or none at all; mbit=0 and latency 0 lift it."""
        self.call("Network.enable")
        rate = mbit * 1e6 / 8 if mbit else -1
        self.call("Network.emulateNetworkConditions", {"offline": offline, "latency": latency_ms,
                                                        "downloadThroughput": rate, "uploadThroughput": rate / 4 if mbit else -1})

    def before_load(self, script):
        self.call("Page.addScriptToEvaluateOnNewDocument", {"source": script})

    def open(self, url):
        self.call("Page.navigate", {"url": url})

    def reload(self):
        self.call("Page.reload", {"ignoreCache": False})

    def state(self):
        return self.eval("window.kestrune ? window.kestrune.state() : {started: false}")

    def events(self):
        return self.eval("window.kestrune ? window.kestrune.events : {}") or {}

    def wait(self, predicate, what, timeout=60, poll=0.1):
        """Polls the game's state until predicate(state) holds; returns that state."""
        deadline = time.time() + timeout
        last = None
        while time.time() < deadline:
            try:
                last = self.state()
            except RuntimeError:
                last = None
            if last and predicate(last):
                return last
            time.sleep(poll)
        raise AssertionError(f"timed out after {timeout}s waiting for {what}; last state: {json.dumps(last)[:1500]}")

    def touch(self, kind, points):
        """kind: touchStart, touchMove, touchEnd; points: {id: (x, y)}, every finger down after the event (a
        finger missing from a touchMove lifts; touchEnd lifts all)."""
        tp = [{"x": x, "y": y, "id": i, "radiusX": 4, "radiusY": 4, "force": 1} for i, (x, y) in points.items()]
        self.call("Input.dispatchTouchEvent", {"type": kind, "touchPoints": tp})

    def tap(self, point, hold=0.08):
        self.touch("touchStart", {0: point})
        time.sleep(hold)
        self.touch("touchEnd", {})

    def screenshot(self, path):
        r = self.call("Page.captureScreenshot", {"format": "png"})
        with open(path, "wb") as f:
            f.write(base64.b64decode(r["data"]))
        return path

    def errors(self):
        """Console lines at error level and uncaught exceptions."""
        return [t for lvl, t in self.console if lvl in ("error", "assert")] + [str(e) for e in self.exceptions]

    def close(self):
        try:
            self.ws.close()
        except Exception:
            pass
