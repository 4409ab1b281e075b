#!/usr/bin/env python3
"""Splits the asset pack into the parts the page streams, by screen, in the order a child reaches them.

    make_art_parts.py RECORD ASSET_DIR SITE

RECORD is what art_record wrote while the game played its tour: the screens in the order a child
can first reach them ("reach SCREEN") and each file a screen asked for ("uses SCREEN FILE"). Part 0
holds the pictures the first screen uses: the page starts the game once it is in, so it is all a
phone downloads beside the program before the first frame. The first screen's sounds (its music)
come in part 1, right after: no sound is heard before the child's first touch, and music asked for
before its file is in starts when it comes. Each following part holds
the files of the next screen in reach order that no earlier part holds, with the rest of the
numbered families they belong to ("Lips 3_Use.png" brings every "Lips N_Use.png" of the pack: the
items a child has not tapped yet in the tour); the last part holds what no screen was seen to use.

Writes SITE/art/N-SCREEN-DIGEST.bin (the files one after the other) and SITE/glowup_art.js, the index the
page reads: each part's file and its files' places in it, and for each screen the parts it needs
(a screen the tour never reached needs them all).
"""
import hashlib
import json
import os
import re
import sys

ART = "art"


SOUNDS = (".mp3", ".wav", ".ogg")


def family(name):
    return re.sub(r"\d+", "#", name)


def pack_files(assets):
    files = []
    for folder, dirs, names in os.walk(assets):
        dirs[:] = sorted(d for d in dirs if not d.startswith("."))
        for name in sorted(names):
            if name.startswith(".") or name.endswith(".stamp"):
                continue
            files.append(os.path.relpath(os.path.join(folder, name), assets).replace(os.sep, "/"))
    return files


def main():
    if len(sys.argv) != 4:
        sys.exit(__doc__)
    record, assets, site = sys.argv[1:]
    reach, uses = [], []
    with open(record, encoding="utf-8") as f:
        for line in f:
            fields = line.rstrip("\n").split("\t")
            if fields[0] == "reach":
                reach.append(fields[1])
            elif fields[0] == "uses":
                uses.append((fields[1] or reach[0], fields[2]))
    in_pack = pack_files(assets)
    present = set(in_pack)
    families = {}
    for name in in_pack:
        families.setdefault(family(name), []).append(name)

    part_of = {}          # file -> part index
    parts = []            # [screen, [files]]
    used_by = {s: [] for s in reach}
    after_first_frame = set()  # parts of the first screen's that the game starts without
    for screen, name in uses:
        if name in present and name not in used_by.setdefault(screen, []):
            used_by[screen].append(name)
    for screen in reach:
        files = []
        for name in used_by[screen]:
            if name not in part_of:
                part_of[name] = len(parts)
                files.append(name)
        # The rest of the families this screen uses.
        for name in list(files):
            for sibling in families[family(name)]:
                if sibling not in part_of:
                    part_of[sibling] = len(parts)
                    files.append(sibling)
        if screen == reach[0]:
            sounds = [name for name in files if name.endswith(SOUNDS)]
            files = [name for name in files if name not in sounds]
            parts.append([screen, files])
            if sounds:
                after_first_frame.add(len(parts))
                for name in sounds:
                    part_of[name] = len(parts)
                parts.append([f"{screen}_sounds", sounds])
        elif files:
            parts.append([screen, files])
    rest = [name for name in in_pack if name not in part_of]
    if rest:
        for name in rest:
            part_of[name] = len(parts)
        parts.append(["rest", rest])

    os.makedirs(os.path.join(site, ART), exist_ok=True)
    for old in os.listdir(os.path.join(site, ART)):
        os.remove(os.path.join(site, ART, old))
    index = {"parts": [], "screens": {}}
    for i, (screen, files) in enumerate(parts):
        places, blob = [], bytearray()
        for name in files:
            with open(os.path.join(assets, name), "rb") as f:
                data = f.read()
            places.append([name, len(blob), len(data)])
            blob += data
        digest = hashlib.sha256(blob).hexdigest()
        # The digest in the name: a new version's parts never take an old part's place.
        rel = f"{ART}/{i}-{screen}-{digest[:12]}.bin"
        with open(os.path.join(site, rel), "wb") as out:
            out.write(blob)
        index["parts"].append({"file": rel, "screen": screen, "size": len(blob), "sha256": digest, "files": places})
    everything = list(range(len(parts)))
    for screen in reach:
        needs = {part_of[s] for name in used_by[screen] for s in families[family(name)]}
        if screen == reach[0]:
            needs -= after_first_frame
        needs = sorted(needs)
        index["screens"][screen] = needs if used_by[screen] else everything
    text = ("// The game's art in parts, by screen, in the order a child reaches them (written by the build).\n"
            "window.GlowupArt = " + json.dumps(index, indent=1, sort_keys=True) + ";\n")
    with open(os.path.join(site, "glowup_art.js.new"), "w", encoding="utf-8") as f:
        f.write(text)
    os.replace(os.path.join(site, "glowup_art.js.new"), os.path.join(site, "glowup_art.js"))
    sizes = ", ".join(f"{screen} {sum(p[2] for p in index['parts'][i]['files']) // 1024} kB" for i, (screen, _) in enumerate(parts))
    print(f"art parts: {sizes}")


if __name__ == "__main__":
    main()
