#!/usr/bin/env python3
"""Packs the staged asset tree into the web build's two packages:
    python3 web/pack_assets.py STAGE_DIR FIRST_LIST SITE_DIR

game-start.data holds what the title screen opens before its first frame (the paths and globs of
FIRST_LIST, web/first_package.txt), game-rest.data everything else; the page mounts the first
before the game starts and the second after the title is up (web/packages.js). A package is
"BRISKPK1", the header's length (4 bytes, little-endian), a JSON header
{"files": [[path, size], ...], "later": [path, ...]} and the files' bytes one after the other;
the first package's "later" lists the files of the second, so that the page can say which file
the game asked for too early. Paths are under /assets. A package is rewritten only when its
bytes change, so an unchanged tree leaves the site as it was."""
import fnmatch
import json
import os
import struct
import sys

MAGIC = b"BRISKPK1"
ROOT = "/assets"


def read_list(path, tree):
    """The patterns of the list that apply to this tree: a line "zh PATTERN" only when the tree
    has the CJK font (a build that can show Chinese opens those files too)."""
    cjk = any(name.endswith(".ttc") for _, _, files in os.walk(tree) for name in files)
    patterns = []
    with open(path, encoding="utf-8") as f:
        for line in f:
            line = line.split("#", 1)[0].strip()
            if not line:
                continue
            if line.startswith("zh "):
                if not cjk:
                    continue
                line = line[3:].strip()
            patterns.append(line)
    return patterns


def tree_files(tree):
    out = []
    for folder, dirs, files in os.walk(tree):
        dirs.sort()
        for name in sorted(files):
            out.append(os.path.relpath(os.path.join(folder, name), tree).replace(os.sep, "/"))
    return out


def package(tree, names, later):
    header = {"files": [], "later": [f"{ROOT}/{n}" for n in later]}
    bodies = []
    for n in names:
        with open(os.path.join(tree, n), "rb") as f:
            body = f.read()
        header["files"].append([f"{ROOT}/{n}", len(body)])
        bodies.append(body)
    head = json.dumps(header, separators=(",", ":")).encode("utf-8")
    return MAGIC + struct.pack("<I", len(head)) + head + b"".join(bodies)


def write_if_changed(path, data):
    if os.path.exists(path):
        with open(path, "rb") as f:
            if f.read() == data:
                return False
    with open(path + ".part", "wb") as f:
        f.write(data)
    os.replace(path + ".part", path)
    return True


def main():
    if len(sys.argv) != 4:
        sys.exit(__doc__)
    tree, first_list, site = sys.argv[1:]
    patterns = read_list(first_list, tree)
    files = tree_files(tree)
    first = [f for f in files if any(fnmatch.fnmatchcase(f, p) for p in patterns)]
    # A pattern that matches nothing is a file renamed or gone: the title would fail to start.
    unmatched = [p for p in patterns if not any(fnmatch.fnmatchcase(f, p) for f in files)]
    if unmatched:
        sys.exit(f"pack_assets: {first_list} names what {tree} lacks: {', '.join(unmatched)}")
    rest = [f for f in files if f not in set(first)]
    os.makedirs(site, exist_ok=True)
    for name, names, later in (("game-start.data", first, rest), ("game-rest.data", rest, [])):
        data = package(tree, names, later)
        changed = write_if_changed(os.path.join(site, name), data)
        print(f"pack_assets: {name}: {len(names)} files, {len(data)} bytes{'' if changed else ' (unchanged)'}")


if __name__ == "__main__":
    main()
