#!/usr/bin/env python3
"""Writes the brotli-compressed copy (NAME.br) beside each of the site's program, script, page and
manifest files, for the server to send to a browser that takes brotli (a third smaller than gzip on
the program, which a phone downloads before the first frame).

    make_compressed.py BROTLI SITE

BROTLI is the brotli command. A copy is written again only when its file changed since; a copy
whose file is gone is removed. The art's parts (pictures and sounds, compressed already) have none.
"""
import os
import subprocess
import sys

COMPRESSED = (".wasm", ".js", ".html", ".webmanifest", ".json")


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    brotli, site = sys.argv[1], sys.argv[2]
    written = kept = 0
    for folder, dirs, names in os.walk(site):
        dirs[:] = sorted(d for d in dirs if not d.startswith("."))
        for name in sorted(names):
            path = os.path.join(folder, name)
            if name.endswith(".br"):
                if not os.path.isfile(path[:-3]):
                    os.remove(path)
                continue
            if not name.endswith(COMPRESSED):
                continue
            copy = path + ".br"
            if os.path.isfile(copy) and os.stat(copy).st_mtime_ns >= os.stat(path).st_mtime_ns:
                kept += 1
                continue
            subprocess.run([brotli, "--force", "--quality=11", f"--output={copy}.new", path], check=True)
            os.utime(copy + ".new")  # the command gives it its file's time; it is newer
            os.replace(copy + ".new", copy)
            written += 1
    print(f"brotli copies: {written} written, {kept} kept")


if __name__ == "__main__":
    main()
