#!/usr/bin/env python3
"""Writes the page's service worker into a built site folder.

    make_worker.py TEMPLATE SITE

Every file of SITE (but the worker itself and the compressed copies the server sends in a file's
place, NAME.br) is listed with its SHA-256; the version is a digest of
that list, so any change of any file makes a new version.
"""
import hashlib
import json
import os
import sys

WORKER = "service_worker.js"


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    template, site = sys.argv[1], sys.argv[2]
    files = {}
    for folder, dirs, names in os.walk(site):
        dirs[:] = sorted(d for d in dirs if not d.startswith("."))
        for name in sorted(names):
            if name.startswith(".") or name.endswith((".stamp", ".br")):
                continue
            path = os.path.join(folder, name)
            rel = os.path.relpath(path, site).replace(os.sep, "/")
            if rel == WORKER:
                continue
            with open(path, "rb") as f:
                files[rel] = hashlib.sha256(f.read()).hexdigest()
    version = hashlib.sha256(json.dumps(files, sort_keys=True).encode()).hexdigest()[:16]
    with open(template, encoding="utf-8") as f:
        text = f.read()
    text = text.replace("@VERSION@", version).replace("@FILES@", json.dumps(files, indent=2, sort_keys=True))
    out = os.path.join(site, WORKER)
    with open(out + ".new", "w", encoding="utf-8") as f:
        f.write(text)
    os.replace(out + ".new", out)
    print(f"service worker: version {version}, {len(files)} files")


if __name__ == "__main__":
    main()
