#!/usr/bin/env python3
"""Serves the browser build's folder on 127.0.0.1 until stopped.

    scripts/web-serve.py DIR [PORT]     PORT 0 (the default) takes a free one

Prints "serving http://127.0.0.1:PORT/" once it listens (the tests and run.sh read that line).
"""
import functools
import gzip
import http.server
import os
import sys

# Sent gzip-compressed to a browser that takes it, as a web server does: the program and the page's
# scripts shrink to a third or less; the art's parts (pictures and sounds already compressed) go as
# they are.
COMPRESSED = (".wasm", ".js", ".html", ".webmanifest", ".json")
_compressed = {}  # path -> (mtime, size, gzip bytes)


def compressed(path):
    st = os.stat(path)
    kept = _compressed.get(path)
    if kept and kept[:2] == (st.st_mtime_ns, st.st_size):
        return kept[2]
    with open(path, "rb") as f:
        data = gzip.compress(f.read(), compresslevel=9, mtime=0)
    _compressed[path] = (st.st_mtime_ns, st.st_size, data)
    return data


class Handler(http.server.SimpleHTTPRequestHandler):
    extensions_map = dict(http.server.SimpleHTTPRequestHandler.extensions_map,
                          **{".wasm": "application/wasm", ".js": "text/javascript", ".data": "application/octet-stream",
                             ".webmanifest": "application/manifest+json"})

    def send_head(self):
        self.compress, self.body = False, None
        path = self.translate_path(self.path)
        if (self.command == "GET" and path.endswith(COMPRESSED) and os.path.isfile(path)
                and "gzip" in self.headers.get("Accept-Encoding", "")):
            self.compress = True
        return super().send_head()

    def send_header(self, keyword, value):
        if getattr(self, "compress", False) and keyword.lower() == "content-length":
            self.body = compressed(self.translate_path(self.path))
            super().send_header("Content-Encoding", "gzip")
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
