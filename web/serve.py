#!/usr/bin/env python3
"""Serves the browser build (build/web/) over HTTP/1.1.

Loopback only unless --bind names another address: opening the game on a phone on
the same network is the user's choice (see the README). The build uses no threads,
so no cross-origin isolation headers are needed; the MIME types are the ones the
browser insists on (application/wasm for streaming compilation). A file with a
precompressed copy next to it (NAME.br, NAME.gz, made by the build) is sent as that
copy when the browser accepts its encoding, with the original's type.
"""
import argparse
import functools
import http.server
import os
import sys

ENCODINGS = (("br", ".br"), ("gzip", ".gz"))


class Handler(http.server.SimpleHTTPRequestHandler):
    extensions_map = {
        **http.server.SimpleHTTPRequestHandler.extensions_map,
        ".wasm": "application/wasm",
        ".js": "text/javascript",
        ".data": "application/octet-stream",
        ".html": "text/html; charset=utf-8",
        ".json": "application/json",
        ".webmanifest": "application/manifest+json",
        ".png": "image/png",
    }
    # Keep-alive: the page's files come over one connection, as from a real server.
    protocol_version = "HTTP/1.1"

    def accepted(self):
        header = self.headers.get("Accept-Encoding", "")
        names = set()
        for part in header.split(","):
            fields = part.strip().split(";")
            if fields[0] and not any(f.strip() in ("q=0", "q=0.0", "q=0.00", "q=0.000") for f in fields[1:]):
                names.add(fields[0].strip().lower())
        return names

    def send_head(self):
        path = self.translate_path(self.path)
        if os.path.isdir(path):
            path = os.path.join(path, "index.html")
        if not os.path.isfile(path):
            return super().send_head()
        accepted = self.accepted()
        for name, suffix in ENCODINGS:
            if name in accepted and os.path.isfile(path + suffix) \
                    and os.path.getmtime(path + suffix) >= os.path.getmtime(path):
                return self.send_file(path + suffix, self.guess_type(path), name)
        return self.send_file(path, self.guess_type(path), None)

    def copyfile(self, source, outputfile):
        try:
            super().copyfile(source, outputfile)
        except (BrokenPipeError, ConnectionResetError):
            self.close_connection = True  # the browser went away (a reload): nothing to tell

    def send_file(self, path, ctype, encoding):
        f = open(path, "rb")
        try:
            fs = os.fstat(f.fileno())
            last_modified = self.date_time_string(int(fs.st_mtime))
            if self.headers.get("If-Modified-Since") == last_modified:
                self.send_response(304)
                self.send_header("Last-Modified", last_modified)
                self.send_header("Vary", "Accept-Encoding")
                self.send_header("Content-Length", "0")
                self.end_headers()
                f.close()
                return None
            self.send_response(200)
            self.send_header("Content-Type", ctype)
            if encoding:
                self.send_header("Content-Encoding", encoding)
            self.send_header("Vary", "Accept-Encoding")
            self.send_header("Content-Length", str(fs.st_size))
            self.send_header("Last-Modified", last_modified)
            self.end_headers()
            return f
        except Exception:
            f.close()
            raise

    def end_headers(self):
        # A rebuilt page must not mix with a cached half of the old one.
        self.send_header("Cache-Control", "no-cache")
        self.send_header("X-Content-Type-Options", "nosniff")
        super().end_headers()

    def log_message(self, fmt, *args):
        if not self.server.quiet:
            super().log_message(fmt, *args)


def main():
    p = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    p.add_argument("--directory", default="build/web")
    p.add_argument("--bind", default="127.0.0.1")
    p.add_argument("--port", type=int, default=8080)
    p.add_argument("--quiet", action="store_true")
    a = p.parse_args()
    handler = functools.partial(Handler, directory=a.directory)
    with http.server.ThreadingHTTPServer((a.bind, a.port), handler) as server:
        server.quiet = a.quiet
        host, port = server.server_address[:2]
        print(f"serving {a.directory} on http://{host}:{port}/", flush=True)
        try:
            server.serve_forever()
        except KeyboardInterrupt:
            pass
    return 0


if __name__ == "__main__":
    sys.exit(main())
