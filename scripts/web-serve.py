#!/usr/bin/env python3
"""Serves the browser build's folder on 127.0.0.1 until stopped.

    scripts/web-serve.py DIR [PORT]     PORT 0 (the default) takes a free one

Prints "serving http://127.0.0.1:PORT/" once it listens (the tests and run.sh read that line).
"""
import functools
import gzip
import http.server
import os
import subprocess
import sys

# Sent compressed to a browser that takes it, as a web server does: the program and the page's
# scripts shrink to a third or less; the art's parts (pictures and sounds already compressed) go as
# they are. Brotli where the build wrote a file's brotli copy (NAME.br, make_compressed.py) and it
# decompresses to that file (checked once for each version of the two), gzip otherwise.
COMPRESSED = (".wasm", ".js", ".html", ".webmanifest", ".json")
_compressed = {}  # (path, coding) -> (versions of the file and its copy, compressed bytes or None)


def accepts(header, coding):
    """Whether an Accept-Encoding header takes `coding` (named, or by "*", with a q-value above 0)."""
    named = star = None
    for item in (header or "").split(","):
        token, _, params = item.strip().partition(";")
        q = 1.0
        for param in params.split(";"):
            key, _, value = param.strip().partition("=")
            if key.strip().lower() == "q":
                try:
                    q = float(value)
                except ValueError:
                    q = 0.0
        token = token.strip().lower()
        if token == coding:
            named = q
        elif token == "*":
            star = q
    q = named if named is not None else star
    return q is not None and q > 0


def brotli_copy(path, data):
    """The build's brotli copy of `path` when it decompresses to that file, else None."""
    try:
        with open(path + ".br", "rb") as f:
            packed = f.read()
        plain = subprocess.run(["brotli", "--decompress", "--stdout"], input=packed, capture_output=True, check=True).stdout
    except (OSError, subprocess.CalledProcessError):
        return None
    return packed if plain == data else None


def stamp(path):
    st = os.stat(path)
    return (st.st_mtime_ns, st.st_size)


def compressed(path, coding):
    """`path` compressed with `coding` ("br" or "gzip"); None when there is no good brotli copy."""
    try:
        key = (stamp(path), stamp(path + ".br") if coding == "br" else None)
    except OSError:
        return None  # no brotli copy
    kept = _compressed.get((path, coding))
    if kept and kept[0] == key:
        return kept[1]
    with open(path, "rb") as f:
        data = f.read()
    body = brotli_copy(path, data) if coding == "br" else gzip.compress(data, compresslevel=9, mtime=0)
    _compressed[(path, coding)] = (key, body)
    return body


class Handler(http.server.SimpleHTTPRequestHandler):
    extensions_map = dict(http.server.SimpleHTTPRequestHandler.extensions_map,
                          **{".wasm": "application/wasm", ".js": "text/javascript", ".data": "application/octet-stream",
                             ".webmanifest": "application/manifest+json"})

    def send_head(self):
        self.coding, self.body = None, None
        path = self.translate_path(self.path)
        if self.command == "GET" and path.endswith(COMPRESSED) and os.path.isfile(path):
            offered = self.headers.get("Accept-Encoding", "")
            for coding in ("br", "gzip"):
                if accepts(offered, coding):
                    body = compressed(path, coding)
                    if body is not None:
                        self.coding, self.body = coding, body
                        break
        return super().send_head()

    def send_header(self, keyword, value):
        if getattr(self, "coding", None) and keyword.lower() == "content-length":
            super().send_header("Content-Encoding", self.coding)
            super().send_header("Vary", "Accept-Encoding")
            value = str(len(self.body))
        super().send_header(keyword, value)

    def copyfile(self, source, outputfile):
        body = getattr(self, "body", None)
        if body is not None:
            outputfile.write(body)
        else:
            super().copyfile(source, outputfile)

    def end_headers(self):
        # Every load is a fresh one: a rebuilt game is never mixed with a cached part of the old one.
        self.send_header("Cache-Control", "no-cache")
        super().end_headers()

    def log_message(self, fmt, *args):
        pass


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    port = int(sys.argv[2]) if len(sys.argv) > 2 else 0
    handler = functools.partial(Handler, directory=sys.argv[1])
    with http.server.ThreadingHTTPServer(("127.0.0.1", port), handler) as server:
        url = f"http://127.0.0.1:{server.server_address[1]}/"
        print(f"serving {url}", flush=True)
        print(f"the game: {url}index.html", flush=True)
        try:
            server.serve_forever()
        except KeyboardInterrupt:
            pass


if __name__ == "__main__":
    main()
